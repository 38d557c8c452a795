// POSIX (Linux) backend of the serial device: termios, poll and an advisory lock.
#include "native_port.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "native_speed.h"

namespace kolta::serial {

static_assert(sizeof(termios) <= 64, "NativePort::saved_ holds a termios");

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

speed_t StandardSpeed(uint32_t baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

bool IsPseudoTerminal(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    unsigned maj = major(st.st_rdev);
    return maj >= 136 && maj <= 143;
}

// Waits for the device to become ready for `events`, or for the abort event.
// Returns 1 ready, 0 time-out, -1 aborted.
int WaitDevice(int fd, short events, int timeoutMs, const Event &abort) {
    pollfd fds[2] = {{fd, events, 0}, {abort.NativeHandle(), POLLIN, 0}};
    for (;;) {
        int rc = poll(fds, 2, timeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return 1; // let the transfer itself report what is wrong
        if (rc == 0)
            return 0;
        if (fds[1].revents & POLLIN)
            return -1;
        return 1; // ready, or hung up / in error: the next call says which
    }
}

} // namespace

NativePort::~NativePort() { Close(); }

OpenFailure NativePort::Open(const std::string &path, int &osError) {
    osError = 0;
    if (path.empty()) {
        osError = ENOENT;
        return OpenFailure::NotFound;
    }
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        osError = errno;
        switch (osError) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return OpenFailure::NotFound;
        case EACCES:
        case EPERM:
        case EBUSY:
            return OpenFailure::AccessDenied;
        default:
            return OpenFailure::Other;
        }
    }
    if (!isatty(fd)) {
        osError = ENOTTY;
        close(fd);
        return OpenFailure::NotATerminal;
    }
    // TIOCEXCL keeps other users out, but not root: the lock covers that.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        osError = errno == EWOULDBLOCK ? EBUSY : errno;
        close(fd);
        return OpenFailure::AccessDenied;
    }
    ioctl(fd, TIOCEXCL);
    fd_ = fd;
    pseudoTerminal_ = IsPseudoTerminal(fd);
    settingsSaved_ = false;
    return OpenFailure::None;
}

int NativePort::SaveSettings() {
    termios t{};
    if (tcgetattr(fd_, &t) != 0)
        return errno;
    std::memcpy(saved_, &t, sizeof t);
    settingsSaved_ = true;
    return 0;
}

int NativePort::ApplySettings(uint32_t baudRate) {
    termios want{};
    if (tcgetattr(fd_, &want) != 0)
        return errno;
    cfmakeraw(&want);
    want.c_iflag = 0; // incoming parity is not checked, no XON/XOFF
    want.c_oflag = 0;
    want.c_lflag = 0;
    // 8 data bits, even parity generated on output, one stop bit, output waits for
    // CTS; CLOCAL and no HUPCL leave DTR/RTS and carrier alone.
    want.c_cflag = CS8 | PARENB | CREAD | CLOCAL | CRTSCTS;
    // VMIN 1 makes a non-blocking read say EAGAIN when nothing is there, so
    // that end of file can only mean the line hung up.
    want.c_cc[VMIN] = 1;
    want.c_cc[VTIME] = 0;
    speed_t speed = StandardSpeed(baudRate);
    bool custom = speed == B0;
    if (custom)
        speed = B38400; // replaced below through the arbitrary-speed interface
    cfsetispeed(&want, speed);
    cfsetospeed(&want, speed);

    if (tcsetattr(fd_, TCSANOW, &want) != 0) {
        // A pseudo-terminal drops PARENB and forces CS8; glibc then reports EINVAL.
        if (!(pseudoTerminal_ && errno == EINVAL))
            return errno;
    }
    termios got{};
    if (tcgetattr(fd_, &got) != 0)
        return errno;
    tcflag_t cflagMask = ~tcflag_t{0};
    if (pseudoTerminal_)
        cflagMask &= ~(PARENB | CSIZE);
    if (custom)
        cflagMask &= ~tcflag_t{CBAUD | CIBAUD};
    if (got.c_iflag != want.c_iflag || got.c_oflag != want.c_oflag ||
        got.c_lflag != want.c_lflag || (got.c_cflag & cflagMask) != (want.c_cflag & cflagMask))
        return EINVAL;
    if (custom)
        return SetArbitrarySpeed(fd_, baudRate);
    return 0;
}

IoStatus NativePort::WriteAll(const uint8_t *buf, std::size_t n, std::size_t &sent,
                              int timeoutMs, const Event &abort, int &osError) {
    osError = 0;
    sent = 0;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (sent < n) {
        ssize_t k = write(fd_, buf + sent, n - sent);
        if (k > 0) {
            sent += static_cast<std::size_t>(k);
            // The time-out is for each byte: every byte taken starts it again.
            deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
            continue;
        }
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0 && errno != EAGAIN) {
            osError = errno;
            return errno == EIO ? IoStatus::Gone : IoStatus::Failed;
        }
        int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
        if (timeoutMs >= 0 && wait == 0)
            return IoStatus::TimedOut;
        int ready = WaitDevice(fd_, POLLOUT, wait, abort);
        if (ready < 0)
            return IoStatus::Aborted;
        if (ready == 0)
            return IoStatus::TimedOut;
    }
    return IoStatus::Done;
}

IoStatus NativePort::ReadSome(uint8_t *buf, std::size_t max, std::size_t &got, int timeoutMs,
                              const Event &abort, int &osError, bool waitFirst) {
    osError = 0;
    got = 0;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // Without a time-out there is no waiting: only what is there counts.
    for (bool tryRead = !waitFirst || timeoutMs == 0;; tryRead = true) {
        if (tryRead) {
            ssize_t n = read(fd_, buf, max);
            if (n > 0) {
                got = static_cast<std::size_t>(n);
                return IoStatus::Done;
            }
            if (n == 0) {
                osError = EIO; // hung up
                return IoStatus::Gone;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN) {
                osError = errno;
                return errno == EIO ? IoStatus::Gone : IoStatus::Failed;
            }
        }
        int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
        if (timeoutMs >= 0 && wait == 0)
            return IoStatus::TimedOut;
        int ready = WaitDevice(fd_, POLLIN, wait, abort);
        if (ready < 0)
            return IoStatus::Aborted;
        if (ready == 0)
            return IoStatus::TimedOut;
    }
}

bool NativePort::DrainOutput(int timeoutMs, const Event *abort) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int queued = 0;
        if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return true;
        int wait = timeoutMs < 0 ? 2 : std::min(2, RemainingMs(deadline));
        if (timeoutMs >= 0 && wait == 0)
            return false;
        if (abort != nullptr) {
            if (WaitForAny({abort}, wait) == 0)
                return false;
        } else {
            poll(nullptr, 0, wait);
        }
    }
}

int NativePort::FlushInput() { return tcflush(fd_, TCIFLUSH) == 0 ? 0 : errno; }

void NativePort::DiscardOutput() { tcflush(fd_, TCOFLUSH); }

bool NativePort::ReadLineCounters(LineCounters &counters) const {
    serial_icounter_struct icount{};
    if (fd_ < 0 || ioctl(fd_, TIOCGICOUNT, &icount) != 0)
        return false;
    counters.frame = static_cast<uint32_t>(icount.frame);
    counters.overrun = static_cast<uint32_t>(icount.overrun);
    counters.parity = static_cast<uint32_t>(icount.parity);
    counters.brk = static_cast<uint32_t>(icount.brk);
    counters.bufOverrun = static_cast<uint32_t>(icount.buf_overrun);
    return true;
}

void NativePort::Close() {
    if (fd_ < 0)
        return;
    if (settingsSaved_) {
        termios t{};
        std::memcpy(&t, saved_, sizeof t);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ioctl(fd_, TIOCNXCL);
    close(fd_);
    fd_ = -1;
    settingsSaved_ = false;
}

bool NativePort::Exists(const std::string &path) {
    if (path.empty())
        return false;
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = isatty(fd) != 0;
    // The kernel creates /dev/ttyS* nodes for UARTs that are not there; only a
    // port whose type is known has hardware behind it.
    if (ok && path.rfind("/dev/ttyS", 0) == 0) {
        serial_struct info{};
        ok = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    }
    close(fd);
    return ok;
}

void NativePort::RaiseThreadPriority(int level) {
    // Best effort: an unprivileged process may not raise its priority, and that is fine.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -level);
}

} // namespace kolta::serial
