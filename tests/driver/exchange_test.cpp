// The command exchange against a scripted printer: the exact bytes on the wire,
// every first-byte mapping, record lists that end early, framed answers and
// their truncations, time-outs, hang-ups and line errors.
#include <gtest/gtest.h>

#include <climits>

#include "driver/exchange.h"
#include "driver/results.h"
#include "pty.h"
#include "scripted_peer.h"

namespace kolta::driver {
namespace {

using test::Bytes;
using test::Pty;
using test::ScriptedPeer;

// Each test gets its own pseudo-terminal, serial link and scripted peer on the far end. Members
// are built in declaration order, so pty exists before the link binds to it and before the peer
// uses it.
class ExchangeTest : public ::testing::Test {
protected:
    // Binds the pty as port 1 and opens the link at 9600 baud with the given read time-out in
    // seconds. ASSERT inside a void helper only returns from the helper, so a failed open still
    // lets the calling test run on.
    void Open(uint16_t readTimeoutSec = 2) {
        ASSERT_EQ(link.OpenComm(pty.Bind(1), 9600, 2, readTimeoutSec), 0)
            << link.LastCommErrorText();
    }
    // Checks that the fixture's peer went through its whole script. Call it after the exchange
    // under test; the Failure text names the step that went wrong.
    void Done() { EXPECT_TRUE(peer.Finish()) << peer.Failure(); }

    Pty pty;
    serial::Link link;
    Exchanger ex{link};
    ScriptedPeer peer{pty};
    // 512 bytes covers the largest lengths passed here: 500 data bytes and 200 answer bytes.
    uint8_t answer[512] = {};
    uint8_t data[512] = {};
};

// With an answer length of 2, the leading 0x06 decides the result and is not stored. Only the data
// byte 0x11 lands in answer[0], which reads as 17.
TEST_F(ExchangeTest, IdentificationSendsEscFFAndStoresTheDataByte) {
    Open();
    peer.Expect({0x1B, 0xFF}).Send({0x06, 0x11}).Start();
    EXPECT_EQ(ex.RSSequence(255, 2, 0, answer, data), kOk);
    EXPECT_EQ(answer[0], 17);
    Done();
    EXPECT_EQ(peer.Received(), (Bytes{0x1B, 0xFF}));
}

struct FirstByteCase {
    uint8_t command;
    uint8_t first;
    uint8_t expected;
};

// For command 35 each first byte has its own result, and any byte not listed, such as 0x33, is
// kInvalidAnswer. Commands 148, 149 and 155 give kOk for every byte shown, including 21 and 0.
TEST_F(ExchangeTest, FirstAnswerByteDecidesTheResult) {
    Open();
    const FirstByteCase cases[] = {
        {35, 6, kOk},          {35, 21, kNak},         {35, 101, kReceiptNotOpen},
        {35, 1, kServiceJumper}, {35, 200, kPrinterError200}, {35, 0x33, kInvalidAnswer},
        {148, 0x80, kOk},      {148, 6, kOk},          {149, 21, kOk},
        {155, 0, kOk},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.command) << " answered " << int(c.first));
        // A fresh peer for each case keeps unmet steps from one case out of the next; all cases
        // share the fixture's open link.
        ScriptedPeer p(pty);
        p.Expect({0x1B, c.command}).Send({c.first}).Start();
        EXPECT_EQ(ex.RSSequence(c.command, 1, 0, answer, data), c.expected);
        // With an answer length of 1 the deciding byte is the whole answer, so it is kept in
        // answer[0] even when it is a refusal.
        EXPECT_EQ(answer[0], c.first) << "the first byte stays at index 0";
        EXPECT_TRUE(p.Finish()) << p.Failure();
    }
}

TEST_F(ExchangeTest, DataFollowsTheAcknowledgementAndNothingFollowsARefusal) {
    Open();
    for (int i = 0; i < 3; ++i)
        data[i] = static_cast<uint8_t>(0xA0 + i);
    // The three data bytes 0xA0 to 0xA2 are written only after the peer's 0x06 acknowledges the
    // command.
    peer.Expect({0x1B, 0x20}).Send({0x06}).Expect({0xA0, 0xA1, 0xA2}).Start();
    EXPECT_EQ(ex.RSSequence(0x20, 1, 3, answer, data), kOk);
    Done();

    ScriptedPeer nak(pty);
    nak.Expect({0x1B, 0x20}).Send({21}).Start();
    // A 21 ends the exchange with kNak. Received then shows that none of the three data bytes went
    // out.
    EXPECT_EQ(ex.RSSequence(0x20, 1, 3, answer, data), kNak);
    EXPECT_TRUE(nak.Finish(200)) << nak.Failure();
    EXPECT_EQ(nak.Received(), (Bytes{0x1B, 0x20})) << "no data after a NAK";
}

TEST_F(ExchangeTest, SecondAnswerComesAfterTheData) {
    Open();
    // SendBuffer is zeroed first so bytes left from earlier use cannot pass the peer's check on
    // the five data bytes.
    ex.SendBuffer = {};
    for (int i = 0; i < 5; ++i)
        ex.SendBuffer[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i + 1);
    peer.Expect({0x1B, 0x31}).Send({0x06}).Expect({1, 2, 3, 4, 5}).Send({0x42}).Start();
    // ExchangeEx reports through LastResult and AnswerBuffer rather than a return value. The 0x42
    // sent after the data lands at AnswerBuffer[0], so the earlier 0x06 is not kept there.
    ex.ExchangeEx(0x31, 1, 1, 5);
    EXPECT_EQ(ex.LastResult, kOk);
    EXPECT_EQ(ex.AnswerBuffer[0], 0x42);
    Done();
}

TEST_F(ExchangeTest, RecordListEndsAtAMarkOnARecordsFirstByte) {
    Open();
    // The peer sends 0x06, then 20 bytes with 0xFF at index 5, then a closing 0xFF at index 20.
    // The call returns kOk with 21 bytes stored, far below the 200 allowed, so it ends at the mark
    // and does not wait for a time-out.
    Bytes answerBytes{0x06};
    for (int i = 0; i < 20; ++i)
        answerBytes.push_back(static_cast<uint8_t>(i == 5 ? 0xFF : i)); // 0xFF inside a record
    answerBytes.push_back(0xFF);                                          // end of the list
    peer.Expect({0x1B, 233}).Send(answerBytes).Start();
    EXPECT_EQ(ex.RSSequence(233, 200, 0, answer, data), kOk);
    EXPECT_EQ(answer[5], 0xFF);
    EXPECT_EQ(answer[20], 0xFF);
    Done();

    // The exchange stopped after 21 data bytes: the next one starts cleanly.
    ScriptedPeer next(pty);
    // If bytes were left unread on the line, this command 148 would pick them up instead of its
    // own 0x00.
    next.Expect({0x1B, 148}).Send({0x00}).Start();
    EXPECT_EQ(ex.RSSequence(148, 1, 0, answer, data), kOk);
    EXPECT_TRUE(next.Finish()) << next.Failure();
}

TEST_F(ExchangeTest, EmptyRecordListEndsAtOnce) {
    Open();
    // The 0xFF straight after the acknowledgement ends the answer and is stored at answer[0].
    peer.Expect({0x1B, 231}).Send({0x06, 0xFF}).Start();
    EXPECT_EQ(ex.RSSequence(231, 100, 0, answer, data), kOk);
    EXPECT_EQ(answer[0], 0xFF);
    Done();
}

TEST_F(ExchangeTest, AnswerLenZeroLeavesTheCallersBufferAlone) {
    Open();
    // The buffer is filled with 0xEE and the peer sends nothing back. The loop below then proves
    // that no answer byte was written.
    std::fill(std::begin(answer), std::end(answer), 0xEE);
    peer.Expect({0x1B, 0x2A}).Start();
    EXPECT_EQ(ex.RSSequence(0x2A, 0, 0, answer, data), kOk);
    Done();
    for (uint8_t b : answer)
        ASSERT_EQ(b, 0xEE);
}

TEST_F(ExchangeTest, NullBuffersAndOversizedDataAreRefusedBeforeSending) {
    Open();
    EXPECT_EQ(ex.RSSequence(255, 2, 0, answer, nullptr), kNullBuffer);
    EXPECT_EQ(ex.RSSequence(255, 2, 0, nullptr, data), kNullBuffer);
    // Lengths that do not fit are refused, never cut to their low bits.
    for (int32_t dataLen : {513, 65536, 65537, -1, INT32_MIN})
        EXPECT_EQ(ex.RSSequence(255, 0, dataLen, answer, data), kParameterOutOfRange) << dataLen;
    for (int32_t answerLen : {256, 258, -1, -255})
        EXPECT_EQ(ex.RSSequence(255, answerLen, 0, answer, data), kParameterOutOfRange)
            << answerLen;
    // Every refusal above comes before anything is written, so the line stays empty.
    EXPECT_EQ(pty.ReadFor(50), Bytes{});
}

TEST_F(ExchangeTest, SilentPrinterGives21AndTheNextExchangeStillWorks) {
    // Read time-out of 1 second. The peer takes the command and never answers; the next exchange
    // still gets its own answer, so the failed one left nothing behind.
    Open(1);
    peer.Expect({0x1B, 0xFF}).Start();
    EXPECT_EQ(ex.RSSequence(255, 2, 0, answer, data), kReadTimeout);
    Done();
    ScriptedPeer again(pty);
    again.Expect({0x1B, 0xFF}).Send({0x06, 0x02}).Start();
    EXPECT_EQ(ex.RSSequence(255, 2, 0, answer, data), kOk);
    EXPECT_EQ(answer[0], 2);
    EXPECT_TRUE(again.Finish()) << again.Failure();
}

TEST_F(ExchangeTest, AnswerCutShortGives21) {
    Open(1);
    // Only two of the four answer bytes arrive. The result is kReadTimeout, yet the 0x82 already
    // read stays in answer[0].
    peer.Expect({0x1B, 254}).Send({0x06, 0x82}).Start();
    EXPECT_EQ(ex.RSSequence(254, 4, 0, answer, data), kReadTimeout);
    EXPECT_EQ(answer[0], 0x82) << "what came is kept";
    Done();
}

TEST_F(ExchangeTest, HangUpMidAnswerGives21ThenEveryExchangeFailsWith20) {
    Open(30);
    // The peer hangs up after two answer bytes, and the call returns kReadTimeout. From then on,
    // writing the next command fails with kWriteTimeout.
    peer.Expect({0x1B, 254}).Send({0x06, 0x82}).HangUp().Start();
    EXPECT_EQ(ex.RSSequence(254, 4, 0, answer, data), kReadTimeout);
    peer.Finish();
    EXPECT_EQ(ex.RSSequence(255, 2, 0, answer, data), kWriteTimeout);
}

TEST_F(ExchangeTest, RecordedLineErrorFailsTheFirstByteWith20) {
    Open();
    // The injected frame error makes the exchange stop after writing 0x1B, with kWriteTimeout.
    // Closing and reopening the link clears it.
    ASSERT_TRUE(link.InjectLineError(serial::CE_FRAME));
    EXPECT_EQ(ex.RSSequence(255, 2, 0, answer, data), kWriteTimeout);
    EXPECT_EQ(pty.ReadFor(100), (Bytes{0x1B})) << "stopped after the first byte";
    link.CloseComm();
    Open();
    peer.Expect({0x1B, 0xFF}).Send({0x06, 0x11}).Start();
    EXPECT_EQ(ex.RSSequence(255, 2, 0, answer, data), kOk) << "reopening clears the error";
    Done();
}

TEST_F(ExchangeTest, LongDataFrameIsNotLostToTheNextExchangesPurge) {
    Open();
    Bytes frame(500);
    for (std::size_t i = 0; i < frame.size(); ++i)
        data[i] = frame[i] = static_cast<uint8_t>(i * 7);
    // The printer acknowledges the command, takes the data and answers nothing
    // more; the next exchange follows at once.
    peer.Expect({0x1B, 0x40}).Send({0x06}).Expect(frame).Expect({0x1B, 148}).Send({0x00}).Start();
    EXPECT_EQ(ex.RSSequence(0x40, 1, 500, answer, data), kOk);
    // This exchange starts as soon as the 500-byte one returns. The peer expects the whole frame
    // before ESC 148, so if that frame were dropped the script would fail.
    EXPECT_EQ(ex.RSSequence(148, 1, 0, answer, data), kOk);
    Done();
}

// ------------------------------------------------------------ framed answers

class BlockExchangeTest : public ExchangeTest {
protected:
    uint8_t Run(const Bytes &answerBytes) {
        ScriptedPeer p(pty);
        p.Expect({0x1B, 0xA0, 101}).Send(answerBytes).Start();
        // payloadLen is preset to 0xFFFF, so each check sees what ReadBlock itself stored.
        payloadLen = 0xFFFF;
        uint8_t r = ex.ReadBlock(101, payload, payloadLen);
        EXPECT_TRUE(p.Finish()) << p.Failure();
        return r;
    }
    uint8_t payload[512] = {};
    uint16_t payloadLen = 0;
};

TEST_F(BlockExchangeTest, AnswersAndTheirResults) {
    Open();
    // A frame is ESC 'r', a two-byte length with the high byte first, then the payload. A lone
    // 0x06 is kOk with length 0, 21 is kNak, and any other letter or first byte is kInvalidAnswer.
    EXPECT_EQ(Run({0x1B, 'r', 0, 3, 'a', 'b', 'c'}), kOk);
    EXPECT_EQ(payloadLen, 3);
    EXPECT_EQ(Bytes(payload, payload + 3), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(Run({0x06}), kOk);
    EXPECT_EQ(payloadLen, 0);
    EXPECT_EQ(Run({21}), kNak);
    EXPECT_EQ(Run({0x1B, 'x', 0, 0}), kInvalidAnswer);
    EXPECT_EQ(Run({0x1B, 'r', 0, 0}), kOk);
    EXPECT_EQ(payloadLen, 0);
    EXPECT_EQ(Run({0x44}), kInvalidAnswer);
}

TEST_F(BlockExchangeTest, LargestFrameFitsAndALargerOneIsRefused) {
    Open();
    // 0x01, 0xFC is 1 * 256 + 252 = 508. The 0x01, 0xFD header that follows means 509 and is
    // refused from the header alone, before any payload is sent.
    Bytes full{0x1B, 'r', 0x01, 0xFC}; // 508 bytes of payload
    for (int i = 0; i < 508; ++i)
        full.push_back(static_cast<uint8_t>(i));
    EXPECT_EQ(Run(full), kOk);
    EXPECT_EQ(payloadLen, 508);
    EXPECT_EQ(payload[507], static_cast<uint8_t>(507));

    ScriptedPeer p(pty);
    p.Expect({0x1B, 0xA0, 101}).Send({0x1B, 'r', 0x01, 0xFD}).Start();
    EXPECT_EQ(ex.ReadBlock(101, payload, payloadLen), kInvalidAnswer);
    EXPECT_TRUE(p.Finish()) << p.Failure();
}

TEST_F(BlockExchangeTest, SilentPrinterGives20) {
    Open(1);
    peer.Expect({0x1B, 0xA0, 111}).Start();
    // When the printer never answers, ReadBlock gives kWriteTimeout, where RSSequence gives
    // kReadTimeout.
    EXPECT_EQ(ex.ReadBlock(111, payload, payloadLen), kWriteTimeout);
    Done();
}

TEST(BlockExchangeTruncation, EveryCutOfAValidFrameGivesACleanError) {
    const Bytes valid{0x1B, 'r', 0, 3, 'a', 'b', 'c'};
    // Cuts 0 to 6 send from no bytes up to all but the last payload byte, then hang up. Each cut
    // gets a new pty, link and exchanger, so an earlier hang-up cannot affect it.
    for (std::size_t cut = 0; cut < valid.size(); ++cut) {
        SCOPED_TRACE(cut);
        Pty pty;
        serial::Link link;
        Exchanger ex{link};
        ASSERT_EQ(link.OpenComm(pty.Bind(1), 9600, 1, 30), 0);
        ScriptedPeer p(pty);
        p.Expect({0x1B, 0xA0, 102}).Send(Bytes(valid.begin(), valid.begin() + cut)).HangUp().Start();
        uint8_t payload[512];
        uint16_t len = 0;
        EXPECT_EQ(ex.ReadBlock(102, payload, len), kWriteTimeout);
        p.Finish();
    }
}

} // namespace
} // namespace kolta::driver
