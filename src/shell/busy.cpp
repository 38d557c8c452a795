/*
 * Keeps printer commands from overlapping: depth_, raised by each Scope, decides whether a call
 * runs now or waits. The end of the outermost Scope calls Drain, which runs the pending calls one
 * by one and then the idle calls.
 */
#include "shell/busy.h"

namespace kolta::shell {

BusyGuard::Scope::~Scope() {
    if (--g_.depth_ == 0)
        g_.Drain();
}

void BusyGuard::RunOrDefer(std::function<void()> fn) {
    if (Busy()) {
        pending_.push_back(std::move(fn));
        return;
    }
    Scope s(*this);
    fn();
}

bool BusyGuard::RunUnlessBusy(const std::function<void()> &fn) {
    if (Busy())
        return false;
    Scope s(*this);
    fn();
    return true;
}

void BusyGuard::WhenIdle(std::function<void()> fn) {
    idle_.push_back(std::move(fn));
    if (!Busy())
        Drain();
}

void BusyGuard::Drain() {
    // Not while a modal box of a paused command is up: the command has not ended.
    if (draining_ || lifts_ > 0 || depth_ > 0)
        return;
    draining_ = true;
    while (!pending_.empty()) {
        auto fn = std::move(pending_.front());
        pending_.pop_front();
        // Raising depth_ around each call makes a RunOrDefer from inside it defer, so pending
        // calls run one after another and never nest.
        ++depth_;
        try {
            fn();
        } catch (...) {
            --depth_;
            draining_ = false;
            throw;
        }
        --depth_;
    }
    while (!idle_.empty() && pending_.empty()) {
        auto fn = std::move(idle_.front());
        idle_.pop_front();
        fn();
    }
    draining_ = false;
}

} // namespace kolta::shell
