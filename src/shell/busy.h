// The busy guard: while a command talks to the printer, nothing else may start
// an exchange. Every way in (menu items, dialog buttons, timers, the main
// window's activation and its closing) goes through it:
//
//   tool.Guard().RunOrDefer(fn);     // user commands: run now, or after the running one
//   tool.Guard().RunUnlessBusy(fn);  // timer ticks: skipped while a command runs
//   tool.Guard().WhenIdle(fn);       // after every command has ended (closing the window)
//
// A modal box or window that a command shows lifts the guard while it waits
// for the user (nothing talks to the printer then), so that its own buttons
// work; what was deferred still waits for the command's end.
#pragma once

#include <deque>
#include <functional>

namespace kolta::shell {

class BusyGuard {
public:
    bool Busy() const { return depth_ > 0; }
    // A modal box or window of a paused command is up.
    bool Lifted() const { return lifts_ > 0; }

    void RunOrDefer(std::function<void()> fn);
    // False when skipped.
    bool RunUnlessBusy(const std::function<void()> &fn);
    void WhenIdle(std::function<void()> fn);

    // Marks a stretch that talks to the printer outside RunOrDefer.
    class Scope {
    public:
        explicit Scope(BusyGuard &g) : g_(g) { ++g_.depth_; }
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        BusyGuard &g_;
    };

    // Lifts the guard while a modal box or window waits for the user.
    class Lift {
    public:
        explicit Lift(BusyGuard &g) : g_(g), saved_(g.depth_) {
            g_.depth_ = 0;
            ++g_.lifts_;
        }
        ~Lift() {
            g_.depth_ = saved_;
            --g_.lifts_;
        }
        Lift(const Lift &) = delete;
        Lift &operator=(const Lift &) = delete;

    private:
        BusyGuard &g_;
        int saved_;
    };

    // How many calls wait for the running command to end.
    std::size_t Deferred() const { return pending_.size() + idle_.size(); }

private:
    void Drain();

    int depth_ = 0;
    int lifts_ = 0;
    bool draining_ = false;
    std::deque<std::function<void()>> pending_;
    std::deque<std::function<void()>> idle_;
};

} // namespace kolta::shell
