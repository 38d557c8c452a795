// The exported port, exchange and message functions, through the shared library.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "koltadr.h"
#include "pty.h"
#include "scripted_peer.h"

namespace {

using kolta::test::Bytes;
using kolta::test::Pty;
using kolta::test::ScriptedPeer;

class ExportsTest : public ::testing::Test {
protected:
    // Closing in TearDown, even after a failed test, keeps the next test's OpenPort from getting 5
    // for a port already open.
    void TearDown() override { ClosePort(); }
    Pty pty;
    uint8_t port = pty.Bind(4);
    uint8_t answer[512] = {};
    uint8_t data[512] = {};
    char buffer_[34] = {};
};

TEST_F(ExportsTest, OpenExchangeClose) {
    ASSERT_EQ(OpenPort(port, 9600, 2, 2), 0);
    EXPECT_EQ(OpenPort(port, 9600, 2, 2), 5) << "already open";
    ScriptedPeer peer(pty);
    peer.Expect({0x1B, 0xFF}).Send({0x06, 0x11}).Start();
    EXPECT_EQ(RSSequence(255, 2, 0, answer, data), 0);
    EXPECT_EQ(answer[0], 17);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
    EXPECT_EQ(peer.Received(), (Bytes{0x1B, 0xFF}));
    EXPECT_EQ(ClosePort(), 0);
    EXPECT_EQ(ClosePort(), 0) << "closing twice is harmless";
    // Once the port is closed, an exchange fails with 20 and nothing reaches the line.
    EXPECT_EQ(RSSequence(255, 2, 0, answer, data), 20) << "no port, no exchange";
}

TEST_F(ExportsTest, MissingDeviceGives2) {
    // The environment variable points port 9 at a path. A missing device gives 2, and the variable
    // stays set for the rest of the process.
    setenv("KOLTA_COM9", "/nonexistent/kolta-port", 1);
    EXPECT_EQ(OpenPort(9, 9600, 1, 1), 2);
}

TEST_F(ExportsTest, ClosePortCutsAHungExchangeShort) {
    // Read time-out of 600 seconds. ClosePort from this thread makes the hung RSSequence return 21
    // at once, and the port can be opened again.
    ASSERT_EQ(OpenPort(port, 9600, 2, 600), 0);
    std::atomic<int32_t> result{-1};
    ScriptedPeer peer(pty);
    peer.Expect({0x1B, 0xFF}).Start(); // and then nothing: the read would wait ten minutes
    std::thread caller([&] { result = RSSequence(255, 2, 0, answer, data); });
    EXPECT_TRUE(peer.Finish());
    EXPECT_EQ(ClosePort(), 0);
    caller.join();
    EXPECT_EQ(result.load(), 21);
    // The port opens again afterwards.
    ASSERT_EQ(OpenPort(port, 9600, 2, 2), 0);
}

TEST_F(ExportsTest, AfterClosePortNoCallOpensThePortByItself) {
    // An initialisation that fails at the identification: from then on every
    // call opens the port by itself.
    ScriptedPeer init(pty);
    init.Expect({0x1B, 35}).Send({21}).Expect({0x1B, 0xFF}).Send({21}).Start();
    // Both command 35 and the identification are refused, so CommunicationInit returns 24.
    EXPECT_EQ(CommunicationInit(port, 9600, 2), 24);
    EXPECT_TRUE(init.Finish()) << init.Failure();

    // A call waits on its reopened port until ClosePort releases it.
    ScriptedPeer waiting(pty);
    waiting.Expect({0x1B, 35}).Start();
    std::atomic<int32_t> result{-1};
    int32_t numer = -1;
    std::thread caller([&] { result = ReceiptNumber(&numer); });
    EXPECT_TRUE(waiting.Finish()) << waiting.Failure();
    EXPECT_EQ(ClosePort(), 0);
    caller.join();
    EXPECT_EQ(result.load(), 21);

    // Before, the next call opened the port again and asked the printer.
    EXPECT_EQ(ReceiptNumber(&numer), 114);
    EXPECT_EQ(pDeviceName(buffer_), 114);
    EXPECT_EQ(pty.ReadFor(50), Bytes{}) << "the port stays closed";

    // Until the program opens it again.
    ScriptedPeer again(pty);
    again.Expect({0x1B, 102}).Send({6, 5, 0}).Start();
    ASSERT_EQ(OpenPort(port, 9600, 1, 1), 0);
    EXPECT_EQ(RSSequence(102, 3, 0, answer, data), 0);
    EXPECT_TRUE(again.Finish()) << again.Failure();
}

TEST_F(ExportsTest, MessagesInBothForms) {
    char buffer[622];
    std::memset(buffer, 'x', sizeof buffer);
    // Pre-filling with 'x' shows that the 621-character message is terminated inside the 622-byte
    // buffer. Code 0 gives an empty string, and a null buffer gives 225.
    EXPECT_EQ(pErrMessage(20, buffer), 0);
    EXPECT_EQ(std::strlen(buffer), 621u);
    EXPECT_EQ(pErrMessage(0, buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(pErrMessage(5, nullptr), 225);

    std::string text = "previous";
    EXPECT_EQ(ErrMessage(0, text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(ErrMessage(-1, text), 0);
    EXPECT_EQ(text, "Nieznany b\xB3\xB9" "d (prawdopodobnie systemowy)");
}

TEST_F(ExportsTest, CallsFromSeveralThreadsDoNotInterleave) {
    ASSERT_EQ(OpenPort(port, 115200, 2, 2), 0);
    constexpr int kPerThread = 25;
    ScriptedPeer peer(pty);
    for (int i = 0; i < 2 * kPerThread; ++i)
        peer.Expect({0x1B, 0xFF}).Send({0x06, 0x11});
    peer.Start();
    std::atomic<int> good{0};
    auto caller = [&] {
        uint8_t a[512], d[512] = {};
        for (int i = 0; i < kPerThread; ++i)
            if (RSSequence(255, 2, 0, a, d) == 0 && a[0] == 17)
                ++good;
    };
    std::thread t1(caller), t2(caller);
    t1.join();
    t2.join();
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
    EXPECT_EQ(good.load(), 2 * kPerThread);
}

TEST_F(ExportsTest, CommunicationEndCutsAHungInitialisationShort) {
    std::atomic<int32_t> result{-1};
    ScriptedPeer peer(pty);
    peer.Expect({0x1B, 35}).Start(); // never answered; the time-out is ten minutes
    // CommunicationEnd from this thread ends the hung initialisation with 21. Afterwards both
    // forms of DeviceName return 114 with an empty name, and a null buffer gives 225.
    std::thread caller([&] { result = CommunicationInit(port, 9600, 600); });
    EXPECT_TRUE(peer.Finish());
    EXPECT_EQ(CommunicationEnd(), 0);
    caller.join();
    EXPECT_EQ(result.load(), 21);
    std::string name = "x";
    EXPECT_EQ(DeviceName(name), 114);
    EXPECT_EQ(name, "");
    char buffer[34];
    EXPECT_EQ(pDeviceName(nullptr), 225);
    EXPECT_EQ(pDeviceName(buffer), 114);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ExportsTest, NullDataBufferIsRefused) {
    ASSERT_EQ(OpenPort(port, 9600, 1, 1), 0);
    // A null data buffer is refused with 225 even when the data length is 0, before anything is
    // sent.
    EXPECT_EQ(RSSequence(255, 2, 0, answer, nullptr), 225);
    EXPECT_EQ(pty.ReadFor(50), Bytes{});
}

} // namespace
