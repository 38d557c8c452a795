// The hand-off of one transfer between the thread that asks for it and the
// link's I/O thread.
//
// Two words, one for each direction. A side that has to wait sleeps on the
// word the other side writes, and marks it so; the other side makes the
// wake-up call only when it finds that mark. A side never waits for what it
// already knows, so a transfer costs at most two wake-ups and often fewer.
// Nobody spins: measured on two cores, spinning cost more CPU than it saved.
#pragma once

#include <atomic>
#include <cstdint>

namespace kolta::serial {

// WriteRead: a write and, when it went, a read, in one hand-off.
enum class Transfer : uint32_t { None = 0, Write = 1, Read = 2, WriteRead = 3 };

class HandOff {
public:
    HandOff() = default;
    HandOff(const HandOff &) = delete;
    HandOff &operator=(const HandOff &) = delete;

    // ---- the asking thread (one transfer at a time)
    // Hands a transfer to the I/O thread; false (nothing handed) once aborted.
    bool Request(Transfer t);
    // Waits until the transfer is over (true) or the link is aborted (false).
    bool AwaitDone();

    // ---- the I/O thread
    // Waits for the next transfer; None when the thread is to end.
    Transfer AwaitRequest();
    // The transfer is over and its outcome is in place.
    void Done();

    // ---- any thread
    // Releases a waiting caller at once and refuses transfers until Reset.
    void Abort();
    bool Aborted() const;
    // Ends the I/O thread's wait for a transfer.
    void Stop();
    // Back to the start (no transfer, not aborted, not stopped), for a new I/O
    // thread; the old one must have ended.
    void Reset();

private:
    // The transfer asked for, kStop, and kSleeping while the I/O thread sleeps.
    std::atomic<uint32_t> request_{0};
    // kDone, kAborted, and kSleeping while the asking thread sleeps.
    std::atomic<uint32_t> reply_{0};
};

} // namespace kolta::serial
