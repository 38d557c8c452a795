// What one command exchange costs over a pseudo-terminal, with a peer (in its
// own process) that answers as fast as it can: ESC 0xFF out, ACK and one byte
// back.
//
// BM_DriverExchange goes through the driver's exchange and the serial link's
// I/O thread; BM_BareExchange moves the same bytes with write/poll/read in the
// calling thread, the least any driver could do. The CPU column is the whole
// process's (every thread of the link counts); the program ends with the
// driver's CPU per exchange over the bare loop's, measured in the same run.
// A real line adds about 1 ms per byte at 9600 bit/s.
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

// CPU microseconds per exchange of each benchmark's last (final) run.
double driverCpuUs = 0;
double bareCpuUs = 0;

void BM_DriverExchange(benchmark::State &state) {
    Pty pty;
    FastPeer peer(pty);
    kolta::serial::Link link;
    kolta::driver::Exchanger ex{link};
    if (!peer.Running() || link.OpenComm(pty.Bind(1), 115200, 2, 2) != 0) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    uint8_t answer[512], data[512] = {};
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) {
        if (ex.RSSequence(255, 2, 0, answer, data) != 0 || answer[0] != 0x11) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    driverCpuUs = (ProcessCpuSeconds() - cpu0) * 1e6 / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DriverExchange)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->MeasureProcessCPUTime();

// One byte written; false when it did not go.
bool BareWrite(int fd, uint8_t b) {
    for (;;) {
        if (write(fd, &b, 1) == 1)
            return true;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 2000) <= 0)
            return false;
    }
}

// One byte read, waiting up to 2 s; false when none came.
bool BareRead(int fd, uint8_t &b) {
    for (;;) {
        if (read(fd, &b, 1) == 1)
            return true;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            return false;
    }
}

void BM_BareExchange(benchmark::State &state) {
    Pty pty;
    FastPeer peer(pty);
    int fd = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (!peer.Running() || fd < 0) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) {
        uint8_t ack = 0, value = 0;
        if (!BareWrite(fd, 0x1B) || !BareWrite(fd, 0xFF) || !BareRead(fd, ack) ||
            !BareRead(fd, value) || ack != 0x06 || value != 0x11) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    bareCpuUs = (ProcessCpuSeconds() - cpu0) * 1e6 / static_cast<double>(state.iterations());
    close(fd);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareExchange)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (driverCpuUs > 0 && bareCpuUs > 0)
        std::printf("CPU per exchange: driver %.1f us, bare loop %.1f us, driver/bare %.2f\n",
                    driverCpuUs, bareCpuUs, driverCpuUs / bareCpuUs);
    return 0;
}
