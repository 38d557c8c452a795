/*
 * Runs an emulated printer on a pseudo-terminal. The constructor installs the command handlers
 * into the engine, opens the terminal pair and starts a thread that serves the master side until
 * the engine's Serve returns. Every blocking wait in PtyLine polls the master together with an
 * eventfd, so the write Stop makes to that eventfd ends any wait. The emulator keeps its own open
 * of the slave side, so the driver closing its port does not hang up the master. Bind publishes
 * the slave path for a port number. Update, StartPrintJob and LoadPaper change the printer state
 * under its lock.
 */
#include "emulator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace kolta::emu {

namespace {

[[noreturn]] void Fail(const char *what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The master side of the pseudo-terminal, with the stop signal in every wait.
class PtyLine : public Line {
public:
    PtyLine(int master, int wake) : master_(master), wake_(wake) {}

    ReadResult Read(uint8_t &b, int timeoutMs) override {
        // Bytes left over from an earlier read of up to 256 bytes are handed out first, without
        // any system call.
        if (pos_ < len_) {
            b = buffer_[pos_++];
            return ReadResult::Byte;
        }
        using Clock = std::chrono::steady_clock;
        // A negative timeout means wait without limit: wait stays -1 and poll blocks until data
        // arrives or the stop signal comes.
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            int wait = -1;
            if (timeoutMs >= 0) {
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                // The time left is worked out again on each pass, so a retry after EINTR or EAGAIN
                // does not lengthen the total wait.
                wait = static_cast<int>(std::max<long long>(left.count(), 0));
            }
            pollfd p[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
            int rc = poll(p, 2, wait);
            if (rc < 0 && errno == EINTR)
                continue;
            // The stop signal is checked before the data, so a stop wins even when bytes are
            // waiting.
            if (rc < 0 || (p[1].revents & POLLIN))
                return ReadResult::Closed;
            if (rc == 0)
                return ReadResult::TimedOut;
            if (p[0].revents & POLLIN) {
                ssize_t n = read(master_, buffer_, sizeof buffer_);
                if (n > 0) {
                    // The first byte is returned now; bytes 1..len_-1 are kept for later calls.
                    pos_ = 1;
                    len_ = static_cast<std::size_t>(n);
                    b = buffer_[0];
                    return ReadResult::Byte;
                }
                // The master is non-blocking (set in OpenPty), so a read after poll may still find
                // nothing and simply tries again.
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
            }
            // A hang-up or an error: with our own open of the slave side this
            // only happens when the line has been torn down.
            return ReadResult::Closed;
        }
    }

    bool Write(const uint8_t *data, std::size_t n) override {
        std::size_t done = 0;
        while (done < n) {
            // A partial write only moves done on; the loop goes on until all n bytes are out.
            ssize_t w = write(master_, data + done, n - done);
            if (w > 0) {
                done += static_cast<std::size_t>(w);
                continue;
            }
            if (w < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            // The slave's input queue is full: wait for the driver to read.
            pollfd p[2] = {{master_, POLLOUT, 0}, {wake_, POLLIN, 0}};
            if (poll(p, 2, -1) < 0 && errno != EINTR)
                return false;
            // A stop signal that arrives while waiting for room ends the write as a failure.
            if (p[1].revents & POLLIN)
                return false;
        }
        return true;
    }

private:
    int master_;
    int wake_;
    uint8_t buffer_[256] = {};
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

// Setting fd to -1 lets Stop, CloseLine and the destructor run one after another without closing a
// descriptor twice.
void CloseFd(int &fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

Emulator::Emulator(Model model) : Emulator(State::For(model)) {}

// The handlers are installed and serving_ is set before the thread starts, so Serving() is already
// true when the constructor returns.
Emulator::Emulator(const State &initial) : printer_(initial) {
    InstallStandardCommands(engine_);
    InstallReportCommands(engine_);
    InstallServiceCommands(engine_);
    InstallHeaderFrame(engine_);
    OpenPty();
    serving_ = true;
    thread_ = std::thread([this] { Run(); });
}

Emulator::~Emulator() {
    Stop();
}

void Emulator::OpenPty() {
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        Fail("posix_openpt");
    char name[128];
    // grantpt and unlockpt must succeed before the slave can be opened; ptsname_r writes the
    // slave's path into a buffer the caller owns.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        CloseFd(master_);
        Fail("pseudo-terminal set-up");
    }
    slavePath_ = name;
    keeper_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // CloseLine also closes the master; it skips any descriptor that is already -1.
    if (keeper_ < 0 || wake_ < 0) {
        CloseLine();
        CloseFd(wake_);
        Fail("pseudo-terminal slave");
    }
    // Raw from the start: no echo of what the driver sends, no line editing.
    termios t{};
    // The settings are made on the slave side, which is where the terminal's line discipline sits.
    tcgetattr(keeper_, &t);
    cfmakeraw(&t);
    tcsetattr(keeper_, TCSANOW, &t);
    // Non-blocking, so read and write in PtyLine wait only inside poll.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

void Emulator::Run() {
    PtyLine line(master_, wake_);
    const Engine::End end = engine_.Serve(line);
    // Off the line from here: closing the slave side may wait a while for
    // output to drain, and whoever watches must not take the printer for alive.
    serving_ = false;
    // Only a hang-up closes the line here; after a stop, Stop closes it once the thread has been
    // joined.
    if (end == Engine::End::HangUp)
        CloseLine();
}

void Emulator::CloseLine() {
    CloseFd(master_);
    // Our own open of the slave would keep the line up: let it go as well.
    CloseFd(keeper_);
}

void Emulator::Stop() {
    if (thread_.joinable()) {
        // Writing 1 makes the eventfd readable, which wakes the poll in both Read and Write.
        const uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
        thread_.join();
    }
    // Cleared here as well, so a failed or finished thread leaves the emulator reporting not
    // serving.
    serving_ = false;
    CloseLine();
    CloseFd(wake_);
}

void Emulator::HangUp() {
    Stop();
}

bool Emulator::Serving() const {
    return serving_;
}

uint8_t Emulator::Bind(uint8_t port) const {
    // Port 3 sets KOLTA_COM3 to the slave path; an existing value is overwritten.
    const std::string var = "KOLTA_COM" + std::to_string(port);
    setenv(var.c_str(), slavePath_.c_str(), 1);
    return port;
}

void Emulator::Update(const std::function<void(State &)> &change) {
    // The lock is held for the whole change, so the serving thread never sees it half done.
    auto p = printer_.Lock();
    change(*p);
}

void Emulator::StartPrintJob(std::string_view document) {
    printer_.Lock().StartPrint(document);
}

void Emulator::LoadPaper() {
    emu::LoadPaper(*printer_.Lock());
}

void Emulator::OnLineError(std::function<void()> hook) {
    printer_.SetLineErrorHook(std::move(hook));
}

std::size_t Emulator::CountOf(uint8_t command) const {
    const auto log = Commands();
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), command));
}

void Emulator::Register(uint8_t command, Engine::Handler handler) {
    engine_.Register(command, std::move(handler));
}

void Emulator::RegisterBlock(uint8_t block, Engine::Handler handler) {
    engine_.RegisterBlock(block, std::move(handler));
}

void Emulator::RegisterFrame(std::string word, Engine::Handler handler) {
    engine_.RegisterFrame(std::move(word), std::move(handler));
}

} // namespace kolta::emu
