// The exchange trace: one record per exchange with the bytes in the order they
// moved, follow-up bytes gathered into one record, the operation's name, the
// line format, and where KOLTA_TRACE sends the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "driver/exchange.h"
#include "driver/results.h"
#include "driver/trace.h"
#include "pty.h"
#include "scripted_peer.h"

namespace kolta::driver {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Pty;
using test::ScriptedPeer;
using Kind = ExchangeTrace::Kind;

// ">1B 23 <06" for a record's bytes, to compare whole sequences at a glance.
std::string Moves(const ExchangeTrace &r) {
    // Each byte adds a space (except before the first), '>' for sent or '<' for received, and two
    // hex digits. A sent 0x1B then a received 0x06 gives ">1B <06". hex holds at most five
    // characters plus the terminator.
    std::string s;
    char hex[8];
    for (const auto &b : r.bytes) {
        std::snprintf(hex, sizeof hex, "%s%c%02X", s.empty() ? "" : " ", b.sent ? '>' : '<',
                      b.value);
        s += hex;
    }
    return s;
}

// Opens the link on pty port 1 at 9600 baud and installs a handler that copies every trace record
// into records, which the tests inspect after their exchanges.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(link.OpenComm(pty.Bind(1), 9600, 2, 2), 0) << link.LastCommErrorText();
        ex.SetTraceHandler([this](const ExchangeTrace &r) { records.push_back(r); });
    }

    Pty pty;
    serial::Link link;
    Exchanger ex{link};
    std::vector<ExchangeTrace> records;
    uint8_t answer[512] = {};
    // The three bytes the scripted peers expect after an ACK to command 0x20.
    uint8_t data[512] = {0xA0, 0xA1, 0xA2};
};

// The first two exchanges run inside an OperationScope named SetVAT: one is ACKed and followed by
// the three data bytes, the other is NAKed. The 0xD1 exchange runs after the scope closes, so its
// record has an empty operation name. Each record keeps its bytes in the order they moved.
TEST_F(TraceTest, OneRecordPerExchangeWithTheBytesInTheOrderTheyMoved) {
    ScriptedPeer peer(pty);
    peer.Expect({0x1B, 0x20}).Send({0x06}).Expect({0xA0, 0xA1, 0xA2})
        .Expect({0x1B, 0x20}).Send({21})
        .Expect({0x1B, 0xD1}).Send({0x06, 0x80, 0x00})
        .Start();
    {
        OperationScope op(ex, "SetVAT");
        EXPECT_EQ(ex.RSSequence(0x20, 1, 3, answer, data), kOk);
        EXPECT_EQ(ex.RSSequence(0x20, 1, 3, answer, data), kNak);
    }
    EXPECT_EQ(ex.RSSequence(0xD1, 3, 0, answer, data), kOk);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();

    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Moves(records[0]), ">1B >20 <06 >A0 >A1 >A2");
    EXPECT_EQ(records[0].result, kOk);
    EXPECT_EQ(Moves(records[1]), ">1B >20 <15") << "nothing follows a NAK";
    EXPECT_EQ(records[1].result, kNak);
    EXPECT_EQ(Moves(records[2]), ">1B >D1 <06 <80 <00");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].kind, Kind::Command);
        EXPECT_EQ(records[i].command, i < 2 ? 0x20 : 0xD1);
        EXPECT_GE(records[i].took, TraceClock::duration::zero());
    }
    EXPECT_EQ(records[0].operation, "SetVAT");
    EXPECT_EQ(records[1].operation, "SetVAT");
    EXPECT_EQ(records[2].operation, "") << "the name ends with its operation";
    EXPECT_LE(records[0].start, records[1].start);
}

// After ACKing 0x31, the peer sends three more bytes, which ReceiveByte reads; they make no record
// until the 0x95 exchange first hands them on as a More record. That yields 0x31, More, 0x95 and
// 0x32 as four records. The 0x44 read last stays pending until the scope ends and makes the fifth.
TEST_F(TraceTest, FollowUpBytesMakeOneRecordThatTheNextExchangeOrTheOperationsEndHandsOn) {
    ScriptedPeer peer(pty);
    peer.Expect({0x1B, 0x31}).Send({0x06}).Send({0x11, 0x22, 0x33})
        .Expect({0x1B, 0x95}).Send({0x00})
        .Expect({0x1B, 0x32}).Send({0x06, 0x44})
        .Start();
    {
        OperationScope op(ex, "PeriodReport");
        ASSERT_EQ(ex.RSSequence(0x31, 1, 0, answer, data), kOk);
        uint8_t b = 0;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(ex.ReceiveByte(b));
        EXPECT_EQ(records.size(), 1u) << "follow-up bytes wait for the next exchange";
        ASSERT_EQ(ex.RSSequence(0x95, 1, 0, answer, data), kOk);
        ASSERT_EQ(ex.RSSequence(0x32, 1, 0, answer, data), kOk);
        ASSERT_TRUE(ex.ReceiveByte(b));
        EXPECT_EQ(records.size(), 4u);
    }
    EXPECT_TRUE(peer.Finish()) << peer.Failure();

    ASSERT_EQ(records.size(), 5u) << "the operation's end hands on its last bytes";
    EXPECT_EQ(Moves(records[1]), "<11 <22 <33");
    EXPECT_EQ(records[1].kind, Kind::More);
    EXPECT_EQ(records[1].command, 0x31) << "follow-ups name the command they follow";
    EXPECT_EQ(records[1].result, kOk);
    EXPECT_EQ(Moves(records[2]), ">1B >95 <00");
    EXPECT_EQ(Moves(records[4]), "<44");
    EXPECT_EQ(records[4].operation, "PeriodReport");
}

// The peer ACKs 0x40, then hangs up once 0x41 arrives. The 0x41 record holds only its two sent
// bytes and kReadTimeout, and the failed ReceiveByte still adds an empty More record that carries
// the same timeout.
TEST_F(TraceTest, FailuresCarryTheirCodeAndWhatMovedBeforeThem) {
    ScriptedPeer peer(pty);
    peer.Expect({0x1B, 0x40}).Send({0x06}).Expect({0x1B, 0x41}).HangUp().Start();
    ASSERT_EQ(ex.RSSequence(0x40, 1, 0, answer, data), kOk);
    uint8_t b = 0;
    EXPECT_EQ(ex.RSSequence(0x41, 2, 0, answer, data), kReadTimeout);
    EXPECT_FALSE(ex.ReceiveByte(b));
    EXPECT_TRUE(peer.Finish()) << peer.Failure();

    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Moves(records[1]), ">1B >41");
    EXPECT_EQ(records[1].result, kReadTimeout);
    EXPECT_EQ(records[2].kind, Kind::More);
    EXPECT_EQ(Moves(records[2]), "") << "a follow-up that got nothing still shows";
    EXPECT_EQ(records[2].result, kReadTimeout);
}

// ReadBlock sends three bytes and takes back a six-byte frame. The whole exchange becomes one
// Frame record named after its 0xA0 byte.
TEST_F(TraceTest, FramesAreTracedWithTheirCommandByte) {
    ScriptedPeer peer(pty);
    peer.Expect({0x1B, 0xA0, 0x02}).Send({0x1B, 'r', 0x00, 0x02, 0x41, 0x42}).Start();
    uint8_t payload[kMaxFramePayload];
    uint16_t payloadLen = 0;
    EXPECT_EQ(ex.ReadBlock(2, payload, payloadLen), kOk);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();

    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, Kind::Frame);
    EXPECT_EQ(records[0].command, 0xA0);
    EXPECT_EQ(Moves(records[0]), ">1B >A0 >02 <1B <72 <00 <02 <41 <42");
}

// Each line holds the seconds since t0 with six decimals, the operation padded or '-' when empty,
// the kind with its command, '= result', the duration in ms with three decimals, then the bytes. A
// '>' or '<' is written only where the direction changes: 4211us gives 0.004211 and 412us gives
// 0.412 ms. A More record shows no command, and an empty record shows "(nothing moved)".
TEST(TraceFormat, LinesReadAsTimeOperationCommandResultDurationAndBytes) {
    const TraceClock::time_point t0{};
    struct Case {
        ExchangeTrace record;
        const char *line;
    };
    const Case cases[] = {
        {{t0 + 4211us, 412us, "ReceiptBegin", Kind::Command, 33,
          {{true, 0x1B}, {true, 0x21}, {false, 0x06}}, 0},
         "kolta    0.004211 ReceiptBegin         cmd 33    = 0        0.412 ms > 1B 21 < 06"},
        {{t0 + 2s, 1500us, "SetVAT", Kind::Command, 213,
          {{true, 0x1B}, {true, 0xD5}, {false, 0x06}, {true, 0x08}, {true, 0xFC}}, 0},
         "kolta    2.000000 SetVAT               cmd 213   = 0        1.500 ms > 1B D5 < 06 > 08 FC"},
        {{t0 + 1s, 5s, "", Kind::Command, 35, {{true, 0x1B}, {true, 0x23}}, 21},
         "kolta    1.000000 -                    cmd 35    = 21    5000.000 ms > 1B 23"},
        {{t0, 200ms, "ReadUniqueNumber", Kind::Frame, 160, {{true, 0x1B}, {false, 0x15}}, 24},
         "kolta    0.000000 ReadUniqueNumber     frame 160 = 24     200.000 ms > 1B < 15"},
        {{t0 + 3s, 0us, "DailyReport", Kind::More, 37, {}, 21},
         "kolta    3.000000 DailyReport          more      = 21       0.000 ms (nothing moved)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatTrace(c.record, t0), c.line);
}

// Unset, empty and "0" all give an empty handler and leave error empty.
TEST(TraceSetting, OffUnlessAskedFor) {
    std::string error;
    for (const char *off : {static_cast<const char *>(nullptr), "", "0"}) {
        EXPECT_FALSE(TraceHandlerFor(off, error)) << (off ? off : "unset");
        EXPECT_EQ(error, "");
    }
}

// "1" gives a handler that writes each record to standard error as exactly one newline-terminated
// line.
TEST(TraceSetting, OneWritesLinesToStandardError) {
    std::string error;
    ExchangeTraceHandler h = TraceHandlerFor("1", error);
    ASSERT_TRUE(h);
    testing::internal::CaptureStderr();
    h(ExchangeTrace{TraceClock::now(), 0us, "ReadVAT", Kind::Command, 209, {{true, 0x1B}}, 0});
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("ReadVAT"), std::string::npos) << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

// A file name gives a handler that appends: the line written beforehand survives, followed by one
// line per record. The file is read back only after the handler has gone out of scope.
TEST(TraceSetting, AFileNameAppendsLinesToThatFile) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("kolta-trace-" + std::to_string(::getpid()) + ".txt");
    { std::ofstream(path) << "earlier line\n"; }
    std::string error;
    {
        ExchangeTraceHandler h = TraceHandlerFor(path.c_str(), error);
        ASSERT_TRUE(h) << error;
        h(ExchangeTrace{TraceClock::now(), 0us, "ReceiptBegin", Kind::Command, 33, {}, 0});
        h(ExchangeTrace{TraceClock::now(), 0us, "ReceiptEnd", Kind::Command, 36, {}, 0});
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_NE(lines[1].find("ReceiptBegin"), std::string::npos);
    EXPECT_NE(lines[2].find("ReceiptEnd"), std::string::npos);

    // A path inside a missing directory gives no handler, and the error text names that path.
    const std::string missing = "/nonexistent-kolta-dir/trace.txt";
    EXPECT_FALSE(TraceHandlerFor(missing.c_str(), error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

} // namespace
} // namespace kolta::driver
