// A printer that follows a script on the master side of a pseudo-terminal:
// expect these bytes, answer those, stay silent, hang up. It records every
// byte it received, so a test can check the exact traffic.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pty.h"

namespace kolta::test {

class ScriptedPeer {
public:
    explicit ScriptedPeer(Pty &pty) : pty_(pty) {}
    ~ScriptedPeer();

    // Script steps, run in order once Start is called.
    ScriptedPeer &Expect(Bytes bytes);
    // Takes n bytes whatever they are (they are recorded all the same).
    ScriptedPeer &Skip(std::size_t n);
    ScriptedPeer &Send(Bytes bytes);
    ScriptedPeer &HangUp();

    void Start();
    // Waits for the script to end, then keeps listening for graceMs to catch
    // anything sent after it. True when every step went as scripted.
    bool Finish(int graceMs = 50);

    Bytes Received() const;
    std::string Failure() const;

private:
    struct Step {
        enum Kind { Expect, Skip, Send, HangUp } kind;
        Bytes bytes;
        std::size_t count = 0;
    };
    void Run();
    void Fail(std::string why);

    Pty &pty_;
    std::vector<Step> steps_;
    std::thread thread_;
    mutable std::mutex mutex_;
    Bytes received_;
    std::string failure_;
    bool hungUp_ = false;
};

} // namespace kolta::test
