/*
 * Implements Event on a Linux eventfd: a nonzero counter means set, Set adds one, Reset reads the
 * counter back to zero, and every wait is a poll for readability. Since only Reset ever reads the
 * descriptor, a signal stays visible to every waiter until it is reset.
 */
#include "event.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace kolta::serial {

Event::Event(bool initiallySet) : fd_(eventfd(initiallySet ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0)
        throw std::runtime_error("eventfd");
}

Event::~Event() {
    if (fd_ >= 0)
        close(fd_);
}

void Event::Set() {
    uint64_t one = 1;
    // The counter only saturates after 2^64 - 2 signals; EAGAIN then still means "set".
    ssize_t n = write(fd_, &one, sizeof one);
    (void)n;
}

void Event::Reset() {
    uint64_t value = 0;
    // The descriptor is non-blocking, so resetting an event that is not set fails with EAGAIN and
    // returns at once; only EINTR retries.
    while (read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool Event::IsSet() const { return WaitForAny({this}, 0) == 0; }

int WaitForAny(std::initializer_list<const Event *> events, int timeoutMs) {
    pollfd fds[8];
    int n = 0;
    for (const Event *e : events) {
        // At most eight events are watched; any after the eighth are ignored.
        if (n == 8)
            break;
        fds[n++] = pollfd{e->NativeHandle(), POLLIN, 0};
    }
    for (;;) {
        int rc = poll(fds, static_cast<nfds_t>(n), timeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return -1;
        // When several are set, the lowest index wins.
        for (int i = 0; i < n; ++i)
            if (fds[i].revents & POLLIN)
                return i;
        return -1;
    }
}

} // namespace kolta::serial
