// What one command exchange costs over a pseudo-terminal, with a peer (in its
// own process) that answers as fast as it can: ESC 0xFF out, ACK and one byte
// back.
//
// BM_DriverExchange goes through the driver's exchange and the serial link's
// I/O thread; BM_BareExchange moves the same bytes with write/poll/read in the
// calling thread, the least any driver could do. The CPU column is the whole
// process's (every thread of the link counts). BM_DriverOverBare runs both in
// turns and the program ends with the driver's CPU per exchange over the bare
// loop's. A real line adds about 1 ms per byte at 9600 bit/s.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "driver/exchange.h"
#include "pty.h"

namespace {

using kolta::test::Pty;

// Answers every ESC 0xFF with ACK and one byte until its pipe closes. A child
// process, so that its CPU time is not the driver's.
class FastPeer {
public:
    explicit FastPeer(const Pty &pty) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[1]);
            Run(pty.Master(), fds[0]);
            _exit(0);
        }
        close(fds[0]);
        stop_ = fds[1];
    }
    ~FastPeer() {
        if (stop_ >= 0)
            close(stop_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    bool Running() const { return pid_ > 0; }

private:
    static void Run(int master, int stop) {
        uint8_t last = 0;
        for (;;) {
            pollfd p[2] = {{master, POLLIN, 0}, {stop, POLLIN, 0}};
            if (poll(p, 2, -1) <= 0)
                continue;
            if (p[1].revents != 0)
                return;
            uint8_t buf[64];
            ssize_t n = read(master, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                if (last == 0x1B && buf[i] == 0xFF) {
                    static const uint8_t answer[2] = {0x06, 0x11};
                    if (write(master, answer, sizeof answer) != 2)
                        return;
                }
                last = buf[i];
            }
        }
    }
    pid_t pid_ = -1;
    int stop_ = -1;
};

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The driver's side: the exchange through the serial link's I/O thread.
class DriverSide {
public:
    explicit DriverSide(uint8_t port) : peer_(pty_) {
        ok_ = peer_.Running() && link_.OpenComm(pty_.Bind(port), 115200, 2, 2) == 0;
    }
    bool Ready() const { return ok_; }
    bool Exchange() {
        return ex_.RSSequence(255, 2, 0, answer_, data_) == 0 && answer_[0] == 0x11;
    }

private:
    Pty pty_;
    FastPeer peer_;
    kolta::serial::Link link_;
    kolta::driver::Exchanger ex_{link_};
    uint8_t answer_[512] = {};
    uint8_t data_[512] = {};
    bool ok_ = false;
};

// The bare loop: the same bytes one by one with write, poll and read in the
// calling thread, the least any driver could do.
class BareSide {
public:
    BareSide() : peer_(pty_) {
        fd_ = open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            return;
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~BareSide() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Ready() const { return fd_ >= 0 && peer_.Running(); }
    bool Exchange() {
        uint8_t ack = 0, value = 0;
        return Write(0x1B) && Write(0xFF) && Read(ack) && Read(value) && ack == 0x06 &&
               value == 0x11;
    }

private:
    bool Write(uint8_t b) {
        for (;;) {
            if (write(fd_, &b, 1) == 1)
                return true;
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, 2000) <= 0)
                return false;
        }
    }
    bool Read(uint8_t &b) {
        for (;;) {
            if (read(fd_, &b, 1) == 1)
                return true;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0)
                return false;
        }
    }
    Pty pty_;
    FastPeer peer_;
    int fd_ = -1;
};

template <typename Side> void RunExchanges(benchmark::State &state, Side &side) {
    if (!side.Ready()) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    for (auto _ : state) {
        if (!side.Exchange()) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DriverExchange(benchmark::State &state) {
    DriverSide side(1);
    RunExchanges(state, side);
}
BENCHMARK(BM_DriverExchange)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->MeasureProcessCPUTime();

void BM_BareExchange(benchmark::State &state) {
    BareSide side;
    RunExchanges(state, side);
}
BENCHMARK(BM_BareExchange)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->MeasureProcessCPUTime();

// CPU microseconds per exchange, driver and bare, of the last run of BM_DriverOverBare.
double driverCpuUs = 0;
double bareCpuUs = 0;

// Both in turns of 50 exchanges, each turn's process CPU time added to its
// side, so that a machine whose load changes during the run weighs on both alike.
void BM_DriverOverBare(benchmark::State &state) {
    DriverSide driver(2);
    BareSide bare;
    if (!driver.Ready() || !bare.Ready()) {
        state.SkipWithError("cannot open the pseudo-terminals");
        return;
    }
    constexpr int kTurn = 50;
    double driverCpu = 0, bareCpu = 0;
    for (auto _ : state) {
        bool ok = true;
        const double t0 = ProcessCpuSeconds();
        for (int i = 0; ok && i < kTurn; ++i)
            ok = driver.Exchange();
        const double t1 = ProcessCpuSeconds();
        for (int i = 0; ok && i < kTurn; ++i)
            ok = bare.Exchange();
        const double t2 = ProcessCpuSeconds();
        if (!ok) {
            state.SkipWithError("exchange failed");
            break;
        }
        driverCpu += t1 - t0;
        bareCpu += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations()) * kTurn;
    driverCpuUs = driverCpu * 1e6 / n;
    bareCpuUs = bareCpu * 1e6 / n;
    state.counters["driver_cpu_us"] = driverCpuUs;
    state.counters["bare_cpu_us"] = bareCpuUs;
    state.counters["driver/bare"] = bareCpuUs > 0 ? driverCpuUs / bareCpuUs : 0;
}
BENCHMARK(BM_DriverOverBare)->Unit(benchmark::kMillisecond)->MinTime(3.0)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (driverCpuUs > 0 && bareCpuUs > 0)
        std::printf("CPU per exchange, in turns: driver %.1f us, bare loop %.1f us, "
                    "driver/bare %.2f\n",
                    driverCpuUs, bareCpuUs, driverCpuUs / bareCpuUs);
    return 0;
}
