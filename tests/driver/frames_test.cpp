// Text frames and named parameters: the frame bytes token by token, the
// parameter records, and both against a scripted printer.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/frames.h"
#include "driver/results.h"
#include "report_script.h"

namespace kolta::driver {
namespace {

using namespace testing_support;

// Copies only the first Len bytes of the fixed Frame buffer, so each comparison covers just the
// part that was built.
Bytes Built(const TextFrame &f) { return Bytes(f.Frame.begin(), f.Frame.begin() + f.Len); }

// Joins the byte pieces in order, so expected frames can be spelled as marker pairs plus text.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Gives the characters of s as bytes, with no terminating zero.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Each case opens a frame with "MFB" and adds its tokens. The expected bytes show the mapping:
// "MFB" becomes kE,0xB0, "MFB1" becomes kE,0xB1, "LF" becomes byte 10 and "SP" becomes a blank.
// Any other token is copied as text, with the outer blanks and control bytes removed and the inner
// blank of "x y" kept. Blank or empty tokens add nothing.
TEST(TextFrame, TokensBuildTheFrame) {
    const struct {
        std::vector<std::string_view> tokens;
        Bytes frame;
    } cases[] = {
        {{"%r", "MFB1", "service.name"}, Cat({{kE, 0xB0}, B("%r"), {kE, 0xB1}, B("service.name")})},
        {{"%s", "MFB1", "ser.a.speed", "LF", "9600"},
         Cat({{kE, 0xB0}, B("%s"), {kE, 0xB1}, B("ser.a.speed"), {10}, B("9600")})},
        {{"J", "12", "SP", "0345"}, Cat({{kE, 0xB0}, B("J12 0345")})},
        {{" abc "}, Cat({{kE, 0xB0}, B("abc")})},
        {{"\t\r\nx y\x01"}, Cat({{kE, 0xB0}, B("x y")})},
        // Token names are compared exactly: these are text.
        {{"mfb1", " MFB1", "lf"}, Cat({{kE, 0xB0}, B("mfb1MFB1lf")})},
        {{"   ", ""}, {kE, 0xB0}},
        // A new frame forgets the old one.
        {{"%c", "MFB", "LR"}, Cat({{kE, 0xB0}, B("LR")})},
    };
    Driver d;
    for (const auto &c : cases) {
        TextFrame f;
        // Dirties the whole buffer first, so the check after the tokens proves that "MFB" zeroes
        // the buffer itself.
        f.Frame.fill(0xEE);
        // Every case starts from an opened frame, so the case's first token is added after
        // kE,0xB0.
        ASSERT_EQ(AddFrameToken(d, f, "MFB"), kOk);
        for (std::string_view t : c.tokens)
            EXPECT_EQ(AddFrameToken(d, f, t), kOk) << t;
        EXPECT_EQ(Hex(Built(f)), Hex(c.frame)) << c.tokens.front();
        auto zero = [](uint8_t b) { return b == 0; };
        // Everything past Len must be zero, including bytes an earlier, longer case had written.
        EXPECT_TRUE(std::all_of(f.Frame.begin() + f.Len, f.Frame.end(), zero))
            << "a new frame starts from zeros";
    }
}

// Length arithmetic: "MFB" gives 2 bytes and 509 x's bring Len to 511, leaving one free byte of
// the 512. Each refused token would need at least 2 bytes: "ab" and "MFB1" each take 2, and the
// end mark kE,0xB3 also takes 2.
TEST(TextFrame, FrameNeverGrowsPast512Bytes) {
    Driver d; // no port: nothing may be sent
    TextFrame f;
    AddFrameToken(d, f, "MFB");
    const std::string fill(509, 'x');
    ASSERT_EQ(AddFrameToken(d, f, fill), kOk);
    ASSERT_EQ(f.Len, 511);
    EXPECT_EQ(AddFrameToken(d, f, "ab"), kParameterOutOfRange);
    EXPECT_EQ(AddFrameToken(d, f, "MFB1"), kParameterOutOfRange);
    EXPECT_EQ(AddFrameToken(d, f, "MFE"), kParameterOutOfRange) << "no room for the end mark";
    EXPECT_EQ(f.Len, 511) << "a refused token leaves the frame as it was";
    // A one-byte token fits exactly and fills the buffer to 512.
    EXPECT_EQ(AddFrameToken(d, f, "SP"), kOk);
    EXPECT_EQ(f.Len, 512);
    EXPECT_EQ(f.Frame[511], ' ');
    // With the buffer full, even the single byte of "LF" is refused.
    EXPECT_EQ(AddFrameToken(d, f, "LF"), kParameterOutOfRange);
}

// A write record is byte 1, the name padded with blanks to 40 and the value padded to 40, giving
// 81 bytes ("code_page" 9+31, "19" 2+38). A read record is byte 2 and the padded name, 41 bytes.
// Forty-character fields get no padding.
TEST(ParameterRecord, NameAndValueArePaddedWithBlanks) {
    const auto w = ParameterWriteRecord("code_page", "19");
    EXPECT_EQ(Hex(Bytes(w.begin(), w.end())),
              Hex(Cat({{1}, B("code_page"), Bytes(31, ' '), B("19"), Bytes(38, ' ')})));
    const std::string forty(40, 'n');
    const auto full = ParameterWriteRecord(forty, std::string(40, 'v'));
    EXPECT_EQ(Hex(Bytes(full.begin(), full.end())), Hex(Cat({{1}, B(forty), Bytes(40, 'v')})));
    const auto r = ParameterReadRecord("tft.font.color");
    EXPECT_EQ(Hex(Bytes(r.begin(), r.end())), Hex(Cat({{2}, B("tft.font.color"), Bytes(26, ' ')})));
}

// Six status values map to named results; the other values tried here, including 1, 6 and 255, all
// give kInvalidAnswer.
TEST(ParameterRecord, StatusByteResults) {
    const std::pair<uint8_t, int32_t> cases[] = {
        {0, kOk},
        {201, kOrderError},
        {202, kRepeatedData},
        {203, kPrintPreviousData},
        {108, kParameterNOutOfRange},
        {200, kCrcError},
        {1, kInvalidAnswer},
        {6, kInvalidAnswer},
        {255, kInvalidAnswer},
    };
    for (auto [status, result] : cases)
        EXPECT_EQ(ParameterStatusResult(status), result) << int(status);
}

class FramesTest : public DriverFixture {};

// The frame is 2+2+2+12+2 = 20 bytes and goes out only at "MFE". The answer decides the result.
// kE,'r' followed by the two bytes 0,3 (the payload length, high byte first) and three payload
// bytes gives kOk and "abc". A lone kA is kOk with no payload, kN gives kNak, and an echo with
// another letter or any stray byte gives kInvalidAnswer.
TEST_F(FramesTest, ReadOptionFrameAndItsAnswers) {
    Open();
    const Bytes frame = Cat({{kE, 0xB0, '%', 'r', kE, 0xB1}, B("service.name"), {kE, 0xB3}});
    ASSERT_EQ(frame.size(), 20u);
    const struct {
        Bytes answer;
        int32_t result;
        std::string payload;
    } cases[] = {
        {{kE, 'r', 0, 3, 'a', 'b', 'c'}, kOk, "abc"},
        {{kA}, kOk, ""},
        {{kN}, kNak, ""},
        {{kE, 'x', 0, 0}, kInvalidAnswer, ""},
        {{0x33}, kInvalidAnswer, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Hex(c.answer));
        // A fresh printer per case expects exactly this one frame; Done shows the script ran to
        // its end.
        Printer p(pty);
        p.Expect(frame).Send(c.answer).Start();
        TextFrame f;
        // These tokens must succeed without sending anything, or the printer would see bytes
        // before the full frame.
        for (std::string_view t : {"MFB", "%r", "MFB1", "service.name"})
            ASSERT_EQ(AddFrameToken(d, f, t), kOk);
        EXPECT_EQ(AddFrameToken(d, f, "MFE"), c.result);
        EXPECT_TRUE(p.Done());
        // Only the kE,'r' answer leaves a payload; the other answers leave it empty.
        EXPECT_EQ(f.Payload(), c.payload);
    }
}

// SendTextFrame adds the MFB and MFE marks around the given tokens itself. It replaces "old" with
// the four payload bytes whose length 0,4 precedes them.
TEST_F(FramesTest, WholeFrameInOneCall) {
    Open();
    Printer p(pty);
    p.Expect(Cat({{kE, 0xB0}, B("LTday_n.inv_canc"), {kE, 0xB3}}))
        .Send({kE, 'r', 0, 4, 'L', 'T', '1', '2'})
        .Start();
    std::string payload = "old";
    EXPECT_EQ(SendTextFrame(d, {"LTday_n.inv_canc"}, payload), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(payload, "LT12");
}

// Each write waits for the printer to acknowledge command 207, then sends the 81-byte record
// (20+20 name, 3+37 value). The single status byte that follows is turned into the result as
// ParameterStatusResult does.
TEST_F(FramesTest, WriteParameterSendsTheRecordAfterTheAcknowledgement) {
    Open(10);
    const struct {
        uint8_t status;
        int32_t result;
    } cases[] = {{0, kOk}, {108, kParameterNOutOfRange}, {203, kPrintPreviousData}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.status));
        Printer p(pty);
        p.Acked(207).Expect(Cat({{1}, B("tft.background.color"), Bytes(20, ' '), B("255"),
                                 Bytes(37, ' ')}));
        p.Send({c.status}).Start();
        EXPECT_EQ(WriteParameter(d, "tft.background.color", "255"), c.result);
        EXPECT_TRUE(p.Done());
    }
    // Checks the last progress text reported through the fixture's shell after the writes.
    EXPECT_EQ(shell.progress.back(), "Zapis kolor\xF3w");
}

// After status 0 come 40 value bytes: "19" followed by zeros and a 7 at index 20. Only "19"
// survives, replacing "old".
TEST_F(FramesTest, ReadParameterDropsThePadding) {
    Open(10);
    Printer p(pty);
    Bytes value = B("19");
    value.resize(40, 0);
    value[20] = 7; // any byte below a blank is padding
    p.Acked(207).Expect(Cat({{2}, B("code_page"), Bytes(31, ' ')})).Send({0}).Send(value).Start();
    std::string read = "old";
    EXPECT_EQ(ReadParameter(d, "code_page", read), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(read, "19");
}

// A refusing status ends the exchange before any value bytes, and the output is cleared rather
// than left as "old".
TEST_F(FramesTest, ReadParameterRefusedByStatusReadsNoValue) {
    Open(10);
    Printer p(pty);
    p.Acked(207).Expect(Cat({{2}, B("daily.records.limit"), Bytes(21, ' ')})).Send({201}).Start();
    std::string read = "old";
    EXPECT_EQ(ReadParameter(d, "daily.records.limit", read), kOrderError);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(read, "");
}

// The status is 0 but only two of the 40 value bytes arrive, so the read times out. The partial
// "19" is discarded and the output is empty.
TEST_F(FramesTest, ValueCutShortGives21) {
    Open(10, 1);
    Printer p(pty);
    p.Acked(207).Expect(Cat({{2}, B("code_page"), Bytes(31, ' ')})).Send({0, '1', '9'}).Start();
    std::string read = "old";
    EXPECT_EQ(ReadParameter(d, "code_page", read), kReadTimeout);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(read, "");
}

// The record is taken but no status byte comes back, so the write ends in kReadTimeout.
TEST_F(FramesTest, MissingStatusGives21) {
    Open(10, 1);
    Printer p(pty);
    p.Acked(207).Expect(Cat({{1}, B("code_page"), Bytes(31, ' '), B("19"), Bytes(38, ' ')}));
    p.Start();
    EXPECT_EQ(WriteParameter(d, "code_page", "19"), kReadTimeout);
    EXPECT_TRUE(p.Done());
}

TEST_F(FramesTest, RefusalsSendNothing) {
    // Not initialised and no port known: the open would answer 114, so 215
    // shows the length is judged before anything else.
    d.Initialised = false;
    // One character over the 40-byte field of either record.
    const std::string long41(41, 'x');
    std::string value = "old";
    EXPECT_EQ(WriteParameter(d, long41, "1"), kParameterOutOfRange);
    EXPECT_EQ(WriteParameter(d, "code_page", long41), kParameterOutOfRange);
    EXPECT_EQ(ReadParameter(d, long41, value), kParameterOutOfRange);
    // A refused read still clears its output.
    EXPECT_EQ(value, "");
    // Valid lengths pass the length check and reach the port check.
    EXPECT_EQ(WriteParameter(d, "code_page", "19"), kNoPortNumber);

    d.Initialised = true;
    Open(10);
    // Set after Open so that the port is open and only the receipt state can refuse.
    d.ReceiptOpen = true;
    EXPECT_EQ(WriteParameter(d, "code_page", "19"), kReceiptOpen);
    EXPECT_EQ(ReadParameter(d, "code_page", value), kReceiptOpen);
    // Both kReceiptOpen refusals happen before any byte is written to the port.
    EXPECT_TRUE(NothingSent());
}

} // namespace
} // namespace kolta::driver
