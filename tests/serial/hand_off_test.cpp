// The hand-off between an asking thread and the I/O thread on its own: no
// transfer lost or doubled, the outcome seen by the asker, aborts and stops
// whether or not the other side sleeps.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "serial/hand_off.h"

namespace kolta::serial {
namespace {

// The I/O thread's side: answers every transfer, keeping count in plain data
// that only the hand-off orders.
class Answerer {
public:
    explicit Answerer(HandOff &h) : h_(h), thread_([this] { Run(); }) {}
    ~Answerer() { Finish(); }
    // Ends the thread; returns how many transfers it took.
    int Finish() {
        if (thread_.joinable()) {
            h_.Stop();
            thread_.join();
        }
        return transfers_;
    }
    int value = 0;  // written by the asker before each request
    int answer = 0; // written here before Done

private:
    void Run() {
        for (;;) {
            Transfer t = h_.AwaitRequest();
            if (t == Transfer::None)
                return;
            ++transfers_;
            answer = t == Transfer::Write ? value + 1 : -value;
            h_.Done();
        }
    }
    HandOff &h_;
    int transfers_ = 0;
    std::thread thread_;
};

TEST(HandOffTest, EveryTransferIsTakenOnceAndItsOutcomeArrives) {
    HandOff h;
    Answerer io(h);
    constexpr int kRounds = 20000;
    for (int i = 0; i < kRounds; ++i) {
        io.value = i;
        const Transfer t = i % 3 == 0 ? Transfer::Read : Transfer::Write;
        ASSERT_TRUE(h.Request(t));
        ASSERT_TRUE(h.AwaitDone());
        ASSERT_EQ(io.answer, t == Transfer::Write ? i + 1 : -i) << "round " << i;
    }
    EXPECT_EQ(io.Finish(), kRounds);
}

TEST(HandOffTest, AbortReleasesAWaitingAskerAndRefusesUntilReset) {
    HandOff h;
    std::atomic<bool> released{false};
    bool result = true;
    ASSERT_TRUE(h.Request(Transfer::Read)); // nobody will ever take it
    std::thread asker([&] {
        result = h.AwaitDone();
        released = true;
    });
    h.Abort();
    asker.join();
    EXPECT_TRUE(released);
    EXPECT_FALSE(result);
    EXPECT_TRUE(h.Aborted());
    EXPECT_FALSE(h.Request(Transfer::Write)) << "an aborted link hands nothing over";
    EXPECT_FALSE(h.AwaitDone());

    h.Reset();
    EXPECT_FALSE(h.Aborted());
    Answerer io(h);
    EXPECT_TRUE(h.Request(Transfer::Write));
    EXPECT_TRUE(h.AwaitDone());
}

TEST(HandOffTest, StopEndsTheIoThreadAsleepOrNot) {
    for (bool sleepFirst : {false, true}) {
        SCOPED_TRACE(sleepFirst);
        HandOff h;
        if (!sleepFirst)
            h.Stop(); // before the thread even looks
        std::thread io([&] { EXPECT_EQ(h.AwaitRequest(), Transfer::None); });
        if (sleepFirst)
            h.Stop();
        io.join();
    }
}

} // namespace
} // namespace kolta::serial
