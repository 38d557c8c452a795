/*
 * Runs a printer script on the master side of a pseudo-terminal in a background thread. Expect,
 * Skip, Send and HangUp only append steps, so the whole script must be built before Start, since
 * Run walks the list without locking. Run records every byte it reads and stops at the first
 * mismatch, short read or hang-up. Finish joins the thread and then gathers late bytes, and
 * Received and Failure read the shared record under the mutex.
 */
#include "scripted_peer.h"

namespace kolta::test {

ScriptedPeer::~ScriptedPeer() {
    // Joining here keeps Run from touching the Pty or members after destruction when a test never
    // calls Finish.
    if (thread_.joinable())
        thread_.join();
}

ScriptedPeer &ScriptedPeer::Expect(Bytes bytes) {
    steps_.push_back({Step::Expect, std::move(bytes), 0});
    return *this;
}

ScriptedPeer &ScriptedPeer::Skip(std::size_t n) {
    steps_.push_back({Step::Skip, {}, n});
    return *this;
}

ScriptedPeer &ScriptedPeer::Send(Bytes bytes) {
    steps_.push_back({Step::Send, std::move(bytes), 0});
    return *this;
}

ScriptedPeer &ScriptedPeer::HangUp() {
    steps_.push_back({Step::HangUp, {}, 0});
    return *this;
}

void ScriptedPeer::Start() { thread_ = std::thread([this] { Run(); }); }

void ScriptedPeer::Fail(std::string why) {
    std::lock_guard lock(mutex_);
    // Only the first failure is kept, so the reported cause is the step that broke first.
    if (failure_.empty())
        failure_ = std::move(why);
}

void ScriptedPeer::Run() {
    for (const Step &step : steps_) {
        switch (step.kind) {
        case Step::Expect:
        case Step::Skip: {
            std::size_t n = step.kind == Step::Expect ? step.bytes.size() : step.count;
            Bytes got = pty_.ReadExactly(n);
            {
                std::lock_guard lock(mutex_);
                // Bytes are recorded before the comparison, so Received shows the wrong traffic
                // too.
                received_.insert(received_.end(), got.begin(), got.end());
            }
            if (step.kind == Step::Expect && got != step.bytes) {
                Fail("expected " + Hex(step.bytes) + ", got " + Hex(got));
                return;
            }
            if (got.size() != n) {
                Fail("expected " + std::to_string(n) + " bytes, got " + Hex(got));
                return;
            }
            break;
        }
        case Step::Send: pty_.Write(step.bytes); break;
        case Step::HangUp:
            pty_.HangUp();
            hungUp_ = true;
            return;
        }
    }
}

bool ScriptedPeer::Finish(int graceMs) {
    if (thread_.joinable())
        thread_.join();
    // Reading is skipped after HangUp because the master is already closed; hungUp_ is safe to
    // read once the thread is joined.
    if (!hungUp_) {
        Bytes extra = pty_.ReadFor(graceMs);
        std::lock_guard lock(mutex_);
        received_.insert(received_.end(), extra.begin(), extra.end());
    }
    std::lock_guard lock(mutex_);
    return failure_.empty();
}

Bytes ScriptedPeer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::string ScriptedPeer::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

} // namespace kolta::test
