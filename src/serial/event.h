// Manual-reset events for the serial link's worker threads.
//
// An Event stays set until it is reset, as the hand-off between the caller and
// the I/O thread expects: several waiters can see the same signal, and a signal
// given before anybody waits is not lost.
#pragma once

#include <initializer_list>

namespace kolta::serial {

class Event {
public:
    explicit Event(bool initiallySet = false);
    ~Event();
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // The OS object behind the event, for waits that also watch the device.
    int NativeHandle() const { return fd_; }

private:
    int fd_ = -1;
};

// Waits until one of the events is set and returns its index in the list, or -1
// when timeoutMs (negative: no limit) runs out first. Nothing is reset.
int WaitForAny(std::initializer_list<const Event *> events, int timeoutMs);

} // namespace kolta::serial
