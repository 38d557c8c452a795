/*
 * Gives tests a pseudo-terminal: the test reads and writes the non-blocking master end, and Bind
 * publishes the slave path in KOLTA_COM<port>. A slave descriptor kept open in raw mode holds the
 * line settings and lets the test count the bytes waiting on the slave side. HangUp closes both
 * ends so the far side sees the line drop. Writes retry until all bytes go or an error occurs, and
 * the two reads differ in how they stop.
 */
#include "pty.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace kolta::test {

// The slave is put in raw mode so bytes pass unchanged, with no echo or line editing. The master
// is made non-blocking, so the read and write loops wait in poll instead.
Pty::Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("cannot create a pseudo-terminal");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0)
        throw std::runtime_error("ptsname");
    slavePath_ = name;
    slaveKeeper_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveKeeper_ < 0)
        throw std::runtime_error("cannot open the slave side");
    termios t{};
    tcgetattr(slaveKeeper_, &t);
    cfmakeraw(&t);
    tcsetattr(slaveKeeper_, TCSANOW, &t);
    int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

Pty::~Pty() {
    HangUp();
    if (slaveKeeper_ >= 0)
        close(slaveKeeper_);
}

// For port 1 this sets KOLTA_COM1 to the slave path, replacing any earlier value.
uint8_t Pty::Bind(uint8_t port) const {
    std::string var = "KOLTA_COM" + std::to_string(port);
    setenv(var.c_str(), slavePath_.c_str(), 1);
    return port;
}

// FIONREAD on the slave counts bytes written to the master and not yet read from the slave. The
// limit counts 1 ms polls, so it is approximate. After HangUp this always returns false.
bool Pty::WaitUntilSlaveHolds(int n, int timeoutMs) const {
    for (int waited = 0; waited <= timeoutMs; waited += 1) {
        int queued = 0;
        if (slaveKeeper_ >= 0 && ioctl(slaveKeeper_, FIONREAD, &queued) == 0 && queued >= n)
            return true;
        poll(nullptr, 0, 1);
    }
    return false;
}

void Pty::HangUp() {
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
    // The keeper would hold the line up: let it go too, so the hang-up shows.
    if (slaveKeeper_ >= 0) {
        close(slaveKeeper_);
        slaveKeeper_ = -1;
    }
}

// On EAGAIN or EINTR it waits up to 100 ms to become writable and tries again. On any other error
// it returns quietly, so part of the bytes may be unsent.
void Pty::Write(const Bytes &bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

// Each poll waits up to timeoutMs, so reading ends at the first quiet gap that long, or once max
// bytes have been read. The total time can exceed timeoutMs while data keeps arriving.
Bytes Pty::ReadFor(int timeoutMs, std::size_t max) const {
    Bytes out;
    while (out.size() < max) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
            break;
        uint8_t buf[512];
        ssize_t n = read(master_, buf, std::min(sizeof buf, max - out.size()));
        if (n <= 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// The timeout applies to each poll, not to the whole read. EIO, which a master read gives while no
// slave is open, is retried like EAGAIN.
Bytes Pty::ReadExactly(std::size_t n, int timeoutMs) const {
    Bytes out;
    while (out.size() < n) {
        pollfd p{master_, POLLIN, 0};
        int rc = poll(&p, 1, timeoutMs);
        if (rc <= 0)
            break;
        if (!(p.revents & POLLIN)) {
            // The slave side is closed for a moment (between opens): wait a little.
            poll(nullptr, 0, 5);
            continue;
        }
        uint8_t buf[512];
        ssize_t r = read(master_, buf, std::min(sizeof buf, n - out.size()));
        if (r > 0)
            out.insert(out.end(), buf, buf + r);
        else if (r < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
            break;
    }
    return out;
}

// For bytes {0x01, 0xAB} this gives "01 AB". The trailing space is dropped, and b holds two
// digits, a space and the terminator.
std::string Hex(const Bytes &bytes) {
    std::string s;
    char b[4];
    for (uint8_t x : bytes) {
        std::snprintf(b, sizeof b, "%02X ", x);
        s += b;
    }
    if (!s.empty())
        s.pop_back();
    return s;
}

} // namespace kolta::test
