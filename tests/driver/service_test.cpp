// Service commands: the result bytes, BCD dates, header-line blocks and
// advertising frames as pure functions, and every operation against a
// scripted printer.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "common/cp1250.h"
#include "driver/results.h"
#include "driver/service.h"
#include "report_script.h"

namespace kolta::driver {
namespace {

using namespace testing_support;
using text::Cp1250;

// Copies the characters byte for byte with no code page conversion, so it serves for ASCII and for
// text that is already in Windows-1250.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Joins the parts in order; a brace list such as {kE, 0x81} becomes a Bytes through the
// initializer list, so an expected frame can be written as a row of pieces.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Fill(std::size_t n, uint8_t b) { return Bytes(n, b); }

// Lets a result of any byte-range type, such as std::string or std::array, be compared through Hex
// with a Bytes value.
template <class C> Bytes ToBytes(const C &c) { return Bytes(c.begin(), c.end()); }

// "Łódź" in Windows-1250 and in code page 852.
const std::string kLodz = Cp1250("Łódź").str();
// The word is four bytes in both code pages, so the padding in the cases below stays the same
// after conversion: 4 + 36 = 40.
const Bytes kLodz852 = {0x9D, 0xA2, 0x64, 0xAB};

// One answer byte is judged by three separate tables: 108 gives a different code in each, 200 to
// 203 mean something only to a transfer, 204 only to an erase, and every other byte tried (1, 6,
// 255) gives kInvalidAnswer.
TEST(ServiceBytes, ResultBytes) {
    const struct {
        uint8_t byte;
        int32_t transfer, settings, erase;
    } cases[] = {
        {0, kOk, kOk, kOk},
        {108, kParameterNOutOfRange, kParameterOutOfRange, kInvalidAnswer},
        {200, kCrcError, kInvalidAnswer, kInvalidAnswer},
        {201, kOrderError, kInvalidAnswer, kInvalidAnswer},
        {202, kRepeatedData, kInvalidAnswer, kInvalidAnswer},
        {203, kPrintPreviousData, kInvalidAnswer, kInvalidAnswer},
        {204, kInvalidAnswer, kInvalidAnswer, kPrintPreviousData},
        {1, kInvalidAnswer, kInvalidAnswer, kInvalidAnswer},
        {6, kInvalidAnswer, kInvalidAnswer, kInvalidAnswer},
        {255, kInvalidAnswer, kInvalidAnswer, kInvalidAnswer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(TransferResult(c.byte), c.transfer);
        EXPECT_EQ(SettingsResult(c.byte), c.settings);
        EXPECT_EQ(EraseResult(c.byte), c.erase);
    }
}

// The tens digit goes in the high nibble, so 12 becomes 0x12 and back.
TEST(ServiceBytes, PackedBcd) {
    const std::pair<uint8_t, uint8_t> cases[] = {
        {0, 0x00}, {9, 0x09}, {10, 0x10}, {12, 0x12}, {31, 0x31}, {99, 0x99}};
    for (auto [value, bcd] : cases) {
        EXPECT_EQ(ToBcd(value), bcd) << int(value);
        // 200 is a value no valid case can yield, so the check after the call shows that FromBcd
        // wrote the output.
        uint8_t back = 200;
        EXPECT_TRUE(FromBcd(bcd, back));
        EXPECT_EQ(back, value);
    }
    // A nibble above 9 in either half (0x0A, 0xA0) is refused, and the output keeps its 200, so
    // FromBcd writes only after both nibbles pass.
    for (uint8_t bad : {0x0A, 0x1F, 0xA0, 0xFF}) {
        uint8_t v = 200;
        EXPECT_FALSE(FromBcd(bad, v)) << int(bad);
        EXPECT_EQ(v, 200) << int(bad);
    }
}

// A full line is 40 bytes, padded with spaces or cut (45 x's give 40). A short line is 20
// characters between kE 0x81 and kE 0x82, followed by 16 zero bytes, so 2 + 20 + 2 + 16 is also
// 40. kLodz shows the text is converted to code page 852 before it is padded.
TEST(ServiceBytes, HeaderLineBlocks) {
    const std::string long45(45, 'x');
    const struct {
        std::string text;
        bool shortLine;
        Bytes block;
    } cases[] = {
        {"ABC", false, Cat({B("ABC"), Fill(37, ' ')})},
        {"ABC", true, Cat({{kE, 0x81}, B("ABC"), Fill(17, ' '), {kE, 0x82}, Fill(16, 0)})},
        {kLodz, false, Cat({kLodz852, Fill(36, ' ')})},
        {kLodz, true, Cat({{kE, 0x81}, kLodz852, Fill(16, ' '), {kE, 0x82}, Fill(16, 0)})},
        {long45, false, Fill(40, 'x')},
        {long45, true, Cat({{kE, 0x81}, Fill(20, 'x'), {kE, 0x82}, Fill(16, 0)})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text + (c.shortLine ? " short" : ""));
        EXPECT_EQ(Hex(ToBytes(HeaderLineBlock(c.text, c.shortLine))), Hex(c.block));
    }
}

// The frame opens with the line number and the attribute. Attributes 1 and 3 give 20 characters
// and 0 and 2 give 40, whatever the type and version. With version 1, types 10 and 12 get one
// leading space, counted inside the width: " ABC" plus 16 blanks makes 20. Type 7 and version 2
// get no space, and a full 40-character line on type 11 version 1 is sent unchanged.
TEST(ServiceBytes, UserLineFrames) {
    const std::string full(40, 'N');
    const struct {
        uint8_t type;
        uint32_t version;
        uint8_t attribute;
        std::string text;
        Bytes frame;
    } cases[] = {
        // The first SARO E firmware: one leading space on a line under 40.
        {10, 1, 0, "ABC", Cat({{3, 0}, B(" ABC"), Fill(36, ' ')})},
        {12, 1, 2, "  AB  ", Cat({{3, 2}, B("   AB"), Fill(35, ' ')})},
        {11, 1, 0, full, Cat({{3, 0}, B(full)})},
        {10, 2, 0, "ABC", Cat({{3, 0}, B("ABC"), Fill(37, ' ')})},
        {7, 1, 0, "ABC", Cat({{3, 0}, B("ABC"), Fill(37, ' ')})},
        // A short line: its first 20 characters.
        {7, 100, 1, "ABC", Cat({{3, 1}, B("ABC"), Fill(17, ' ')})},
        {10, 1, 3, "ABC", Cat({{3, 3}, B(" ABC"), Fill(16, ' ')})},
        {3, 100, 0, kLodz, Cat({{3, 0}, kLodz852, Fill(36, ' ')})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " v" << c.version << " a"
                                        << int(c.attribute) << " " << c.text);
        EXPECT_EQ(Hex(UserLineFrame(3, c.attribute, c.text, c.type, c.version)), Hex(c.frame));
    }
}

// Each line is prefixed with 1 when it is 20 characters and with 0 when it is 40, and it is
// converted to code page 852 without being padded.
TEST(ServiceBytes, ControlPrintoutData) {
    const std::vector<std::string> lines = {std::string(20, 'A'), kLodz + std::string(36, ' ')};
    const auto data = UserDataPrintData(lines);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(Hex(*data), Hex(Cat({{1}, Fill(20, 'A'), {0}, kLodz852, Fill(36, ' ')})));

    // An empty, 30- or 41-character line anywhere makes the whole result empty, even though the
    // other line is valid.
    for (const std::string &bad : {std::string(), std::string(30, 'x'), std::string(41, 'x')}) {
        const std::vector<std::string> with = {std::string(20, 'A'), bad};
        EXPECT_FALSE(UserDataPrintData(with).has_value()) << bad.size();
    }
}

// The frame is the line number, 40 text bytes and the XOR of those 40 bytes, with the padding
// included. "A" gives 0x41 ^ 0x20 because its 39 spaces are an odd count, while "AB" with 38
// spaces gives 0x41 ^ 0x42 because equal bytes cancel in pairs. Forty spaces, or 50 Q's cut to 40,
// XOR to 0. The convert flag chooses between code page 852 and the bytes as given.
TEST(ServiceBytes, AdvertFramesEndWithTheXorOfTheText) {
    const std::string zet = Cp1250("ż").str(); // 0xBF here, 0xBE in code page 852
    const struct {
        std::string text;
        bool convert;
        Bytes textBytes;
        uint8_t x;
    } cases[] = {
        {"", true, Fill(40, ' '), 0},
        {std::string(40, ' '), false, Fill(40, ' '), 0},
        {"AB", true, Cat({B("AB"), Fill(38, ' ')}), 0x41 ^ 0x42},
        {"A", true, Cat({B("A"), Fill(39, ' ')}), 0x41 ^ 0x20},
        {zet, true, Cat({{0xBE}, Fill(39, ' ')}), 0xBE ^ 0x20},
        {zet, false, Cat({{0xBF}, Fill(39, ' ')}), 0xBF ^ 0x20},
        {std::string(50, 'Q'), true, Fill(40, 'Q'), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Hex(ToBytes(AdvertFrame(2, c.text, c.convert))),
                  Hex(Cat({{2}, c.textBytes, {c.x}})));
    }
}

class ServiceTest : public DriverFixture {
protected:
    // The answer to command 0x9D/0x9E or 0x38: a first byte, the attribute, 40 text bytes.
    static Bytes LineAnswer(uint8_t attribute, const Bytes &text) {
        Bytes a = Cat({{0, attribute}, text});
        // The answer is always 42 bytes long: shorter text is padded with blanks and longer text
        // is cut.
        a.resize(42, ' ');
        return a;
    }
};

// Only the first two characters of each argument go out after 0x43, so "07x" and "ABC" are sent as
// "07AB".
TEST_F(ServiceTest, PrinterNumberWriteSendsTwoCharactersOfEach) {
    Open(3);
    Printer p(pty);
    p.Acked(0x43).Expect(B("07AB")).Start();
    EXPECT_EQ(PrinterNumberWrite(d, "07x", "ABC"), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(shell.progress.back(),
              Cp1250("Zapis numeru drukarki i kodu obsługującego...").str());

    // Too short to take two characters from: nothing is sent.
    for (auto [kasa, kod] : {std::pair{"7", "AB"}, {"07", "A"}, {"", ""}}) {
        // An argument shorter than two characters, including an empty one, returns
        // kParameterOutOfRange before any byte is sent.
        EXPECT_EQ(PrinterNumberWrite(d, kasa, kod), kParameterOutOfRange) << kasa << "/" << kod;
        EXPECT_TRUE(NothingSent());
    }
}

// In these cases, identified types up to 6 use 0x46 and types from 7 use 0xED, and the count 5
// follows either command unchanged.
TEST_F(ServiceTest, FeedCountCommandFollowsTheIdentifiedType) {
    const std::pair<uint8_t, uint8_t> cases[] = {
        {0, 0x46}, {3, 0x46}, {6, 0x46}, {7, 0xED}, {8, 0xED}, {10, 0xED}, {12, 0xED}};
    Open(9);
    for (auto [type, command] : cases) {
        SCOPED_TRACE(int(type));
        Printer p(pty);
        p.Identify(type).Acked(command).Expect({5}).Start();
        EXPECT_EQ(FeedCountWrite(d, 5), kOk);
        EXPECT_TRUE(p.Done());
    }
    EXPECT_EQ(shell.progress.front(), Cp1250("Zapis ilosci wysuwów...").str());
}

// Write mode 2 goes as the ASCII digit '2'. A read takes the byte that comes with the
// acknowledgement of 0xD2 as the mode, and a refused read returns kNak and leaves the mode at its
// earlier 3.
TEST_F(ServiceTest, RoundingModeGoesAsItsDigit) {
    Open(3);
    Printer p(pty);
    p.Acked(0x74).Expect({'2'}).Acked(0xD2, {3}).Refused(0xD2).Start();
    EXPECT_EQ(RoundingWrite(d, 2), kOk);
    uint8_t mode = 0;
    EXPECT_EQ(RoundingRead(d, mode), kOk);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(RoundingRead(d, mode), kNak);
    EXPECT_EQ(mode, 3);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(shell.progress[0], Cp1250("Zapis typu zaokrąglenia...").str());
    EXPECT_EQ(shell.progress[1], Cp1250("Odczyt sposobu zaokrąglenia...").str());

    // 10 has no single digit, so it is refused before anything goes out.
    EXPECT_EQ(RoundingWrite(d, 10), kParameterOutOfRange) << "no digit for it";
    EXPECT_TRUE(NothingSent());
}

// Each of these returns kReceiptOpen as soon as d.ReceiptOpen is set, before any byte is written.
TEST_F(ServiceTest, OperationsWithTheReceiptCheckSendNothingWhileAReceiptIsOpen) {
    const std::pair<const char *, std::function<int32_t()>> operations[] = {
        {"PrinterNumberWrite", [&] { return PrinterNumberWrite(d, "01", "AA"); }},
        {"FeedCountWrite", [&] { return FeedCountWrite(d, 1); }},
        {"RoundingWrite", [&] { return RoundingWrite(d, 1); }},
        {"RoundingRead", [&] { uint8_t m; return RoundingRead(d, m); }},
        {"SettingsByteRead", [&] { uint8_t v; return SettingsByteRead(d, v); }},
    };
    Open(3);
    d.ReceiptOpen = true;
    for (const auto &[name, run] : operations) {
        EXPECT_EQ(run(), kReceiptOpen) << name;
        EXPECT_TRUE(NothingSent()) << name;
    }
}

// With Initialised false and PortNumber set, the function opens the port itself and sends 0xEE
// with no identify exchange first, and it returns the byte that comes with the acknowledgement.
TEST_F(ServiceTest, SettingsByteOpensThePortWithoutIdentifying) {
    d.Initialised = false;
    d.PortNumber = port;
    Printer p(pty);
    p.Acked(0xEE, {17}).Start();
    uint8_t value = 0;
    EXPECT_EQ(SettingsByteRead(d, value), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(value, 17);
}

// A read sends the block number after 0xDF. A first answer byte of 0 is followed by three data
// bytes, and any other first byte is judged by SettingsResult (108 gives kParameterOutOfRange, 200
// gives kInvalidAnswer) and leaves the array at 9, 9, 9. A write sends the block number and three
// bytes after 0xDE and judges its single answer byte the same way.
TEST_F(ServiceTest, SettingsBlocksAndTheirResultBytes) {
    Open(7);
    d.ReceiptOpen = true; // not looked at
    const struct {
        Bytes answer; // after the block number
        int32_t result;
        std::array<uint8_t, 3> bytes;
    } reads[] = {
        {{0, 0x12, 0x34, 0x56}, kOk, {0x12, 0x34, 0x56}},
        {{108}, kParameterOutOfRange, {9, 9, 9}},
        {{200}, kInvalidAnswer, {9, 9, 9}},
    };
    for (const auto &c : reads) {
        SCOPED_TRACE(Hex(c.answer));
        Printer p(pty);
        p.Acked(0xDF).Expect({4}).Send(c.answer).Start();
        std::array<uint8_t, 3> bytes = {9, 9, 9};
        EXPECT_EQ(SettingsRecordRead(d, 4, bytes), c.result);
        EXPECT_TRUE(p.Done());
        EXPECT_EQ(bytes, c.bytes);
    }
    const std::pair<uint8_t, int32_t> writes[] = {
        {0, kOk}, {108, kParameterOutOfRange}, {5, kInvalidAnswer}};
    for (auto [answer, result] : writes) {
        Printer p(pty);
        p.Acked(0xDE).Expect({2, 0xA1, 0x00, 0xFF}).Send({answer}).Start();
        EXPECT_EQ(SettingsRecordWrite(d, 2, {0xA1, 0x00, 0xFF}), result) << int(answer);
        EXPECT_TRUE(p.Done());
    }
}

// Only three of the four answer bytes arrive, so the read ends in kReadTimeout and the array keeps
// its old values.
TEST_F(ServiceTest, SettingsBlockCutShortGives21) {
    Open(7, 1);
    Printer p(pty);
    p.Acked(0xDF).Expect({0}).Send({0, 1, 2}).Start();
    std::array<uint8_t, 3> bytes = {9, 9, 9};
    EXPECT_EQ(SettingsRecordRead(d, 0, bytes), kReadTimeout);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(bytes, (std::array<uint8_t, 3>{9, 9, 9}));
}

// The first answer byte must be 0, and the three fields that follow are packed BCD, so 0x15 0x06
// 0x10 becomes 15, 6, 10. A nonzero first byte, or any field that is not BCD such as 0x0A, gives
// kInvalidAnswer with all fields still 1, 1, 1, so nothing is written until all three decode. Two
// bytes end in kReadTimeout.
TEST_F(ServiceTest, DateRecordsTravelInPackedBcd) {
    Open(7, 1);
    d.ReceiptOpen = true; // not looked at
    const struct {
        Bytes answer;
        int32_t result;
        std::array<uint8_t, 3> fields;
    } reads[] = {
        {{0x00, 0x15, 0x06, 0x10}, kOk, {15, 6, 10}},
        {{0x00, 0x00, 0x00, 0x00}, kOk, {0, 0, 0}},
        {{0x01, 0x15, 0x06, 0x10}, kInvalidAnswer, {1, 1, 1}},
        {{0x00, 0x15, 0x0A, 0x10}, kInvalidAnswer, {1, 1, 1}},
        {{0x00, 0x15}, kReadTimeout, {1, 1, 1}},
    };
    for (const auto &c : reads) {
        SCOPED_TRACE(Hex(c.answer));
        Printer p(pty);
        p.Acked(0xFA).Expect({1}).Send(c.answer).Start();
        std::array<uint8_t, 3> fields = {1, 1, 1};
        EXPECT_EQ(DateRecordRead(d, 1, fields), c.result);
        EXPECT_TRUE(p.Done());
        EXPECT_EQ(fields, c.fields);
    }

    // A refusal is a value out of range, not a package parameter.
    for (auto [answer, result] : {std::pair<uint8_t, int32_t>{0, kOk}, {1, kParameterOutOfRange},
                                  {108, kParameterOutOfRange}}) {
        Printer p(pty);
        // The date 31, 12, 9 goes out as 0x31, 0x12, 0x09 after the record number; 1 and 108 both
        // give kParameterOutOfRange.
        p.Acked(0xF9).Expect({0, 0x31, 0x12, 0x09}).Send({answer}).Start();
        EXPECT_EQ(DateRecordWrite(d, 0, {31, 12, 9}), result) << int(answer);
        EXPECT_TRUE(p.Done());
    }
    // 100 has no two-digit BCD form, so it is refused before sending.
    EXPECT_EQ(DateRecordWrite(d, 1, {100, 1, 1}), kParameterOutOfRange) << "no BCD for it";
    EXPECT_TRUE(NothingSent());
}

// The status byte at 0x94 is read first, whatever its value, and only then is the receipt flag
// checked.
TEST_F(ServiceTest, DisplayTestAsksStatusThenChecksTheReceipt) {
    Open(7);
    Printer p(pty);
    p.Status(0x94, 0x90).Acked(0x32).Expect({3}).Start(); // the status value is not judged
    EXPECT_EQ(DisplayTest(d, 3), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(shell.progress.back(), Cp1250("Test wyswietlacza...").str());

    d.ReceiptOpen = true;
    Printer q(pty);
    q.Status(0x94, 0).Start();
    // With a receipt open, the status exchange still happens, and kReceiptOpen comes back without
    // 0x32 being sent.
    EXPECT_EQ(DisplayTest(d, 3), kReceiptOpen);
    EXPECT_TRUE(q.Done());
}

// In status byte 148 (0x94), bit 4 (0x10) gives kCmosErased and bit 7 (0x80) gives
// kNoControllerLink. With both set (0x90) kCmosErased wins, so bit 4 is tested first. 0x6F sets
// only other bits and passes.
TEST_F(ServiceTest, StatusGuardStopsPriceBufferClear) {
    const struct {
        uint8_t s148;
        int32_t result;
    } cases[] = {
        {0x00, kOk}, {0x6F, kOk}, {0x10, kCmosErased}, {0x80, kNoControllerLink},
        {0x90, kCmosErased},
    };
    Open(8);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.s148));
        Printer p(pty);
        p.Status(0x94, c.s148);
        if (c.result == kOk)
            p.Acked(0x77);
        p.Start();
        EXPECT_EQ(PriceBufferClear(d), c.result);
        EXPECT_TRUE(p.Done());
    }
    EXPECT_EQ(shell.progress.front(), Cp1250("Kasowanie bufora wycen...").str());

    d.ReceiptOpen = true; // looked at after the status
    Printer p(pty);
    p.Status(0x94, 0).Start();
    // Unlike the earlier guard operations, the status exchange takes place before the receipt
    // check stops the call.
    EXPECT_EQ(PriceBufferClear(d), kReceiptOpen);
    EXPECT_TRUE(p.Done());
}

// The order is status, a print-done exchange, 0x27, then a second print-done exchange; a refused
// 0x27 returns kNak with no second exchange.
TEST_F(ServiceTest, PromTestChecksPrintsAndWaits) {
    Open(7);
    Printer p(pty);
    p.Status(0x94, 0).PrintDone(7, false).Acked(0x27).PrintDone(7, true).Start();
    EXPECT_EQ(PromTest(d), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(shell.progress.front(), Cp1250("Test pamięci EPROM...").str());

    Printer q(pty);
    q.Status(0x94, 0).PrintDone(7, false).Refused(0x27).Start();
    EXPECT_EQ(PromTest(d), kNak);
    EXPECT_TRUE(q.Done());
}

// Switch-off sends 0xFD followed by "00000". The status read at 0x60 (96) fills s96 and the one at
// 0x5E (94) fills s94, so ReadLockState reads its outputs in the reverse order of its parameters.
TEST_F(ServiceTest, SwitchOffStatusF3AndLockState) {
    Open(10);
    d.ReceiptOpen = true; // none of them looks at it
    Printer p(pty);
    p.Acked(0xFD).Expect(B("00000"));
    p.Acked(0xF3, {0x04});
    p.Status(0x60, 0x21).Status(0x5E, 0x80).Start();
    EXPECT_EQ(RemoteSwitchOff(d), kOk);
    uint8_t s243 = 0, s94 = 0, s96 = 0;
    EXPECT_EQ(StatusByteF3Read(d, s243), kOk);
    EXPECT_EQ(ReadLockState(d, s94, s96), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(s243, 0x04);
    EXPECT_EQ(s96, 0x21);
    EXPECT_EQ(s94, 0x80);
    EXPECT_EQ(shell.progress[0], Cp1250("Wyłączenie drukarki...").str());
    EXPECT_EQ(shell.progress[1], Cp1250("Odczyt bajtów statusu...").str());
}

TEST_F(ServiceTest, SdPrintStartLengthensTheReadTimeOut) {
    Open(10);
    // It neither opens the port nor looks at the receipt.
    d.Initialised = false;
    d.PortNumber = 0;
    d.ReceiptOpen = true;
    Printer p(pty);
    p.Refused(0x5B).Start();
    EXPECT_EQ(SdPrintStart(d), kNak);
    EXPECT_TRUE(p.Done());
    // A refused start leaves the link with the read time-out it was opened with.
    EXPECT_EQ(d.link.LastOpen().readTimeoutSec, 2) << "not started: time-outs kept";

    Printer q(pty);
    q.Acked(0x5B).Expect({0}).Start();
    EXPECT_EQ(SdPrintStart(d), kOk);
    EXPECT_TRUE(q.Done());
    EXPECT_TRUE(d.link.IsOpen());
    // The reopened link uses the open port even though d.PortNumber is 0, with a write time-out of
    // 3 and a read time-out of 65535.
    EXPECT_EQ(d.link.LastOpen().port, port);
    EXPECT_EQ(d.link.LastOpen().writeTimeoutSec, 3);
    EXPECT_EQ(d.link.LastOpen().readTimeoutSec, 65535);
    EXPECT_TRUE(shell.progress.empty());

    // SetPortTimeouts brings the read time-out back to 10, and a later start goes over the same
    // line again.
    EXPECT_EQ(SetPortTimeouts(d, 10, 10), kOk);
    EXPECT_EQ(d.link.LastOpen().readTimeoutSec, 10);
    Printer r(pty); // still the same line
    r.Acked(0x5B).Expect({0}).Start();
    EXPECT_EQ(SdPrintStart(d), kOk);
    EXPECT_TRUE(r.Done());
}

TEST_F(ServiceTest, UserDataReadTextsAndFlags) {
    Open(9);
    d.ReceiptOpen = true; // not looked at
    Printer p(pty);
    p.Status(0x94, 0).Status(0x9B, 0x02).Identify(7);
    p.Acked(0x9D).Expect({1}).Send(LineAnswer(0x02, Cat({kLodz852, Fill(36, ' ')})));
    p.Acked(0x9D).Expect({2}).Send(LineAnswer(0x01, Cat({B("SHORT"), Fill(15, ' '), B("junk")})));
    p.Acked(0x9D).Expect({3}).Send(LineAnswer(0x03, Fill(40, 'x')));
    p.Start();
    UserDataLines data;
    data.Lines[5] = "old";
    EXPECT_EQ(UserDataRead(d, 3, data), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(data.Flags, 5);
    EXPECT_EQ(data.Lines[0], kLodz + std::string(36, ' '));
    EXPECT_EQ(data.Lines[1], "SHORT" + std::string(15, ' ')) << "20 characters";
    EXPECT_EQ(data.Lines[2], std::string(20, 'x')) << "short as well";
    EXPECT_EQ(data.Lines[3], "");
    EXPECT_EQ(data.Lines[5], "");
    EXPECT_EQ(shell.progress.front(), Cp1250("Odczyt danych użytkownika...").str());
}

// Types 0, 1, 4, 5 and 9 stop after the identify exchange with kNotForThisDevice and leave the
// line empty. Among the rest, 6, 8 and 12 use 0x9E and the others use 0x9D.
TEST_F(ServiceTest, UserDataReadCommandAndRefusalsByType) {
    const struct {
        uint8_t type;
        int32_t result;
        uint8_t command; // 0: none
    } cases[] = {
        {2, kOk, 0x9D},  {3, kOk, 0x9D},  {6, kOk, 0x9E},  {7, kOk, 0x9D},
        {8, kOk, 0x9E},  {10, kOk, 0x9D}, {11, kOk, 0x9D}, {12, kOk, 0x9E},
        {0, kNotForThisDevice, 0}, {1, kNotForThisDevice, 0}, {4, kNotForThisDevice, 0},
        {5, kNotForThisDevice, 0}, {9, kNotForThisDevice, 0},
    };
    Open(9);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        Printer p(pty);
        p.Status(0x94, 0).Status(0x9B, 0x02).Identify(c.type);
        if (c.command != 0)
            p.Acked(c.command).Expect({1}).Send(LineAnswer(0, Fill(40, 'a')));
        p.Start();
        UserDataLines data;
        EXPECT_EQ(UserDataRead(d, 1, data), c.result);
        EXPECT_TRUE(p.Done());
        EXPECT_EQ(data.Lines[0], c.result == kOk ? std::string(40, 'a') : "");
    }
}

// Bit 4 of byte 148 stops the read before byte 155 is asked for. Values 0x0D and 0x00 of byte 155
// give kNoUserData, while 0x02 passes in the tests above.
TEST_F(ServiceTest, UserDataReadStatusRefusals) {
    Open(7);
    const struct {
        uint8_t s148, s155;
        int32_t result;
    } cases[] = {
        {0x10, 0x02, kCmosErased},
        {0x00, 0x0D, kNoUserData},
        {0x80, 0x00, kNoUserData}, // bit 7 of 148 is not judged here
    };
    for (const auto &c : cases) {
        Printer p(pty);
        p.Status(0x94, c.s148);
        if (c.s148 != 0x10)
            p.Status(0x9B, c.s155);
        p.Start();
        UserDataLines data;
        EXPECT_EQ(UserDataRead(d, 4, data), c.result) << int(c.s148) << "/" << int(c.s155);
        EXPECT_TRUE(p.Done());
    }
    UserDataLines data;
    // Counts of 7 and -1 are refused before any status exchange.
    EXPECT_EQ(UserDataRead(d, 7, data), kParameterOutOfRange);
    EXPECT_EQ(UserDataRead(d, -1, data), kParameterOutOfRange);
    EXPECT_TRUE(NothingSent());
}

// Four valid lines go out after 0x33 in the form UserDataPrintData builds, between two print-done
// exchanges.
TEST_F(ServiceTest, ControlPrintoutSendsFourLinesOrPrintsTheHeldOnes) {
    const std::vector<std::string> four = {std::string(20, 'A'), std::string(40, 'B'),
                                           kLodz + std::string(36, ' '), std::string(20, 'D')};
    Open(3);
    Printer p(pty);
    p.PrintDone(3, false).Status(0x94, 0).Acked(0x33);
    p.Expect(Cat({{1}, Fill(20, 'A'), {0}, Fill(40, 'B'), {0}, kLodz852, Fill(36, ' '), {1},
                  Fill(20, 'D')}));
    p.PrintDone(3, true).Start();
    EXPECT_EQ(UserDataPrint(d, four), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(shell.progress.front(), Cp1250("Wydruk kontrolny danych użytkownika...").str());

    const std::vector<std::string> six(6, std::string(40, 'x'));
    Printer q(pty);
    // Six lines send 0xF1 alone, with no line data.
    q.PrintDone(3, false).Status(0x94, 0).Acked(0xF1).PrintDone(3, true).Start();
    EXPECT_EQ(UserDataPrint(d, six), kOk);
    EXPECT_TRUE(q.Done());

    Printer r(pty); // the status guard stops it before anything prints
    r.PrintDone(3, false).Status(0x94, 0x80).Start();
    EXPECT_EQ(UserDataPrint(d, four), kNoControllerLink);
    EXPECT_TRUE(r.Done());

    std::vector<std::string> uneven = four;
    // A 30-character line or a seventh line is refused before the print-done exchange, so nothing
    // goes out.
    uneven[2] = "30 characters are not a width";
    EXPECT_EQ(UserDataPrint(d, uneven), kParameterOutOfRange);
    EXPECT_EQ(UserDataPrint(d, std::vector<std::string>(7, std::string(40, 'x'))),
              kParameterOutOfRange);
    EXPECT_TRUE(NothingSent());
}

// These types send 0x9C, the line number, the attribute and the text built as UserLineFrame builds
// it, then read a single answer byte; a nonzero byte such as 7 gives kUserDataNotWritten.
TEST_F(ServiceTest, UserLineOnTheNewerPrintersWithItsResultByte) {
    Open(9);
    d.ReceiptOpen = true; // not looked at
    const struct {
        uint8_t type;
        uint32_t version;
        uint8_t attribute;
        uint8_t answer;
        Bytes text;
        int32_t result;
    } cases[] = {
        {7, 100, 2, 0, Cat({B("ABC"), Fill(37, ' ')}), kOk},
        {3, 100, 1, 0, Cat({B("ABC"), Fill(17, ' ')}), kOk},
        {10, 1, 0, 0, Cat({B(" ABC"), Fill(36, ' ')}), kOk},
        {12, 2, 0, 7, Cat({B("ABC"), Fill(37, ' ')}), kUserDataNotWritten},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        Printer p(pty);
        p.Status(0x94, 0).Acked(0x9C).Expect(Cat({{5, c.attribute}, c.text})).Send({c.answer});
        p.Start();
        EXPECT_EQ(UserDataLineWrite(d, 5, c.attribute, "ABC", c.type, c.version), c.result);
        EXPECT_TRUE(p.Done());
    }
    Printer q(pty);
    // Bit 4 of byte 148 stops the write before 0x9C.
    q.Status(0x94, 0x10).Start();
    EXPECT_EQ(UserDataLineWrite(d, 1, 0, "ABC", 7, 100), kCmosErased);
    EXPECT_TRUE(q.Done());
}

TEST_F(ServiceTest, UserLineOnTheOlderPrintersInTheCommandByte) {
    Open(1);
    Printer p(pty);
    p.Acked(0x3B).Expect(Cat({B("ABC"), Fill(37, ' ')}));
    p.Acked(0x3E).Expect(Cat({{kE, 0x81}, B("ABC"), Fill(17, ' '), {kE, 0x82}, Fill(16, 0)}));
    p.Start();
    EXPECT_EQ(UserDataLineWrite(d, 1, 2, "ABC", 1, 1), kOk);
    EXPECT_EQ(UserDataLineWrite(d, 4, 1, "ABC", 2, 1), kOk);
    EXPECT_TRUE(p.Done());

    // 0x3A is the advertising erase, 0x3F the names-and-rates printout.
    for (uint8_t line : {0, 5, 200}) {
        EXPECT_EQ(UserDataLineWrite(d, line, 0, "ABC", 5, 1), kParameterOutOfRange) << int(line);
        EXPECT_TRUE(NothingSent());
    }
}

// The three blocks go back to back after 0xD7, where the value 1 for the second line makes its
// block short, and 0x68 follows only when 0xD7 is acknowledged; 0x68 is also what
// UserDataSelect(d, 2) sends.
TEST_F(ServiceTest, ThreeHeaderLinesThenTheSecondAddress) {
    const Bytes blocks = Cat({B("ONE"), Fill(37, ' '),
                              {kE, 0x81}, B("TWO"), Fill(17, ' '), {kE, 0x82}, Fill(16, 0),
                              kLodz852, Fill(36, ' ')});
    Open(2);
    d.ReceiptOpen = true; // not looked at
    Printer p(pty);
    p.Status(0x94, 0).Acked(0xD7).Expect(blocks).Acked(0x68).Start();
    EXPECT_EQ(UserDataWrite(d, {0, 1, 2}, {"ONE", "TWO", kLodz}), kOk);
    EXPECT_TRUE(p.Done());

    Printer q(pty); // refused lines: no switch
    q.Status(0x94, 0).Refused(0xD7).Start();
    EXPECT_EQ(UserDataWrite(d, {0, 1, 2}, {"ONE", "TWO", kLodz}), kNak);
    EXPECT_TRUE(q.Done());
}

// 2 sends 0x68, while 1 and 0 both send 0x69; a refusal gives kNak.
TEST_F(ServiceTest, UserAddressSwitch) {
    Open(5);
    // Neither opens the port nor looks at the receipt.
    d.Initialised = false;
    d.PortNumber = 0;
    d.ReceiptOpen = true;
    Printer p(pty);
    p.Acked(0x68).Acked(0x69).Refused(0x69).Start();
    EXPECT_EQ(UserDataSelect(d, 2), kOk);
    EXPECT_EQ(UserDataSelect(d, 1), kOk);
    EXPECT_EQ(UserDataSelect(d, 0), kNak);
    EXPECT_TRUE(p.Done());
}

// The first byte of the 0xC3 answer decides the text form: with bit 3 (0x08) set, the Windows-1250
// bytes go as they are, and 0xF7, which has every other bit set, still converts. The byte after
// the frame is judged by TransferResult.
TEST_F(ServiceTest, AdvertLineWriteConvertsUnlessThePrinterTakesItsText) {
    const std::string text = Cp1250("Zażółć").str();
    const Bytes converted = {'Z', 'a', 0xBE, 0xA2, 0x88, 0x86};
    const Bytes raw = B(text);
    const struct {
        uint8_t config;
        Bytes textBytes;
        uint8_t answer;
        int32_t result;
    } cases[] = {
        {0x00, converted, 0, kOk},
        {0xF7, converted, 0, kOk},
        {0x08, raw, 0, kOk},
        {0x00, converted, 202, kRepeatedData},
        {0x00, converted, 108, kParameterNOutOfRange},
        {0x00, converted, 9, kInvalidAnswer},
    };
    Open(7);
    d.ReceiptOpen = true; // not looked at
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.config) << "/" << int(c.answer));
        // Six text bytes and 34 spaces make the 40, and the XOR from index 1 skips the line
        // number, as AdvertFrame does.
        Bytes frame = Cat({{1}, c.textBytes, Fill(34, ' ')});
        uint8_t x = 0;
        for (std::size_t i = 1; i < frame.size(); ++i)
            x ^= frame[i];
        frame.push_back(x);
        Printer p(pty);
        p.Status(0x94, 0).Acked(0xC3, {c.config, 0, 0}).Acked(0x2E).Expect(frame);
        p.Send({c.answer}).Start();
        EXPECT_EQ(AdvertLineWrite(d, 1, text), c.result);
        EXPECT_TRUE(p.Done());
    }
}

// The same bit 3 decides the read: with 0x08 the stored bytes come back as they are, and without
// it they are converted from code page 852 to Windows-1250. The attribute is the second answer
// byte.
TEST_F(ServiceTest, AdvertLineReadReturnsTextAndAttribute) {
    const Bytes stored = Cat({{'Z', 'a', 0xBE}, Fill(37, ' ')});
    const struct {
        uint8_t config;
        uint8_t attribute;
        std::string text;
    } cases[] = {
        {0x00, 0x01, Cp1250("Zaż").str() + std::string(37, ' ')},
        {0x08, 0x00, std::string("Za\xBE") + std::string(37, ' ')},
    };
    Open(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.config));
        Printer p(pty);
        p.Status(0x94, 0).Acked(0xC3, {c.config, 0, 0}).Acked(0x38).Expect({2});
        p.Send(LineAnswer(c.attribute, stored)).Start();
        std::string text;
        uint8_t attribute = 0xFF;
        EXPECT_EQ(AdvertLineRead(d, 2, text, attribute), kOk);
        EXPECT_TRUE(p.Done());
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(attribute, c.attribute);
    }
    Printer q(pty);
    // Bit 7 of byte 148 stops the read before the configuration exchange, and the text keeps
    // "old".
    q.Status(0x94, 0x80).Start();
    std::string text = "old";
    uint8_t attribute = 0;
    EXPECT_EQ(AdvertLineRead(d, 0, text, attribute), kNoControllerLink);
    EXPECT_TRUE(q.Done());
    EXPECT_EQ(text, "old");
}

TEST_F(ServiceTest, AdvertLineNumbersAndTheFirstByteOfARead) {
    Open(7);
    std::string text = "old";
    uint8_t attribute = 7;
    for (uint8_t line : {3, 255}) {
        EXPECT_EQ(AdvertLineRead(d, line, text, attribute), kParameterOutOfRange) << int(line);
        EXPECT_EQ(AdvertLineWrite(d, line, "Promocja"), kParameterOutOfRange) << int(line);
    }
    EXPECT_TRUE(NothingSent());
    // A line the printer says it does not have is not a line of blanks.
    const struct {
        uint8_t first;
        int32_t result;
    } answers[] = {{108, kParameterNOutOfRange}, {9, kInvalidAnswer}};
    // A first answer byte of 108 gives kParameterNOutOfRange and 9 gives kInvalidAnswer, and
    // neither changes the text or the attribute, even though 40 blanks follow.
    for (const auto &c : answers) {
        SCOPED_TRACE(int(c.first));
        Bytes answer = LineAnswer(0x01, Fill(40, ' '));
        answer[0] = c.first;
        Printer p(pty);
        p.Status(0x94, 0).Acked(0xC3, {0, 0, 0}).Acked(0x38).Expect({1}).Send(answer).Start();
        EXPECT_EQ(AdvertLineRead(d, 1, text, attribute), c.result);
        EXPECT_TRUE(p.Done());
        EXPECT_EQ(text, "old");
        EXPECT_EQ(attribute, 7);
    }
}

// The erase goes as kE 0x3A with no status or configuration exchange. kA plus a byte is judged by
// EraseResult, and kN alone gives kNak.
TEST_F(ServiceTest, AdvertEraseAnswer) {
    const std::pair<Bytes, int32_t> cases[] = {
        {{kA, 0}, kOk}, {{kA, 204}, kPrintPreviousData}, {{kA, 3}, kInvalidAnswer}, {{kN}, kNak}};
    Open(7);
    d.ReceiptOpen = true; // not looked at
    for (const auto &[answer, result] : cases) {
        SCOPED_TRACE(Hex(answer));
        Printer p(pty);
        p.Expect({kE, 0x3A}).Send(answer).Start();
        EXPECT_EQ(AdvertErase(d), result);
        EXPECT_TRUE(p.Done());
    }
}

} // namespace
} // namespace kolta::driver
