// The transfer hand-off on Linux futexes.
#include "hand_off.h"

#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kolta::serial {

namespace {

constexpr uint32_t kOpMask = 0x3;     // request_: the Transfer asked for
constexpr uint32_t kStop = 0x4;       // request_: the I/O thread is to end
constexpr uint32_t kDone = 0x1;       // reply_: the transfer is over
constexpr uint32_t kAborted = 0x2;    // reply_: the link was aborted
constexpr uint32_t kSleeping = 0x100; // either word: its reader sleeps on it

uint32_t *Word(std::atomic<uint32_t> &a) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    static_assert(std::atomic<uint32_t>::is_always_lock_free);
    return reinterpret_cast<uint32_t *>(&a);
}

// Sleeps while the word holds `expected`; a change in between returns at once,
// so a wake-up between the last look and the sleep is never lost.
void FutexWait(std::atomic<uint32_t> &a, uint32_t expected) {
    syscall(SYS_futex, Word(a), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t> &a, int count) {
    syscall(SYS_futex, Word(a), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

} // namespace

bool HandOff::Request(Transfer t) {
    uint32_t r = reply_.load(std::memory_order_relaxed);
    do {
        if (r & kAborted)
            return false;
    } while (!reply_.compare_exchange_weak(r, 0, std::memory_order_relaxed));
    // Release: what the caller stored for the transfer goes with it.
    const uint32_t old = request_.fetch_or(static_cast<uint32_t>(t), std::memory_order_release);
    if (old & kSleeping)
        FutexWake(request_, 1);
    return true;
}

bool HandOff::AwaitDone() {
    uint32_t v = reply_.load(std::memory_order_acquire);
    for (;;) {
        if (v & kAborted)
            return false;
        if (v & kDone)
            return true;
        if (!(v & kSleeping)) {
            v = reply_.fetch_or(kSleeping, std::memory_order_acquire) | kSleeping;
            continue;
        }
        FutexWait(reply_, v);
        v = reply_.load(std::memory_order_acquire);
    }
}

Transfer HandOff::AwaitRequest() {
    uint32_t v = request_.load(std::memory_order_acquire);
    for (;;) {
        if (v & kStop)
            return Transfer::None;
        if (v & kOpMask) {
            // Only this thread clears a request, and no second one comes before Done.
            v = request_.fetch_and(~(kOpMask | kSleeping), std::memory_order_acquire);
            return (v & kStop) ? Transfer::None : static_cast<Transfer>(v & kOpMask);
        }
        if (!(v & kSleeping)) {
            v = request_.fetch_or(kSleeping, std::memory_order_acquire) | kSleeping;
            continue;
        }
        FutexWait(request_, v);
        v = request_.load(std::memory_order_acquire);
    }
}

void HandOff::Done() {
    // Release: the transfer's outcome goes with it.
    const uint32_t old = reply_.fetch_or(kDone, std::memory_order_release);
    if (old & kSleeping)
        FutexWake(reply_, 1);
}

void HandOff::Abort() {
    const uint32_t old = reply_.fetch_or(kAborted, std::memory_order_acq_rel);
    if (old & kSleeping)
        FutexWake(reply_, INT_MAX);
}

bool HandOff::Aborted() const { return (reply_.load(std::memory_order_acquire) & kAborted) != 0; }

void HandOff::Stop() {
    const uint32_t old = request_.fetch_or(kStop, std::memory_order_acq_rel);
    if (old & kSleeping)
        FutexWake(request_, 1);
}

void HandOff::Reset() {
    request_.store(0, std::memory_order_relaxed);
    reply_.store(0, std::memory_order_relaxed);
}

} // namespace kolta::serial
