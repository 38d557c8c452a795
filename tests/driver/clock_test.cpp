// The clock, the counters and the identity: the texts made of the printer's
// digits, and every operation against a scripted printer.
#include <gtest/gtest.h>

#include <optional>

#include "driver/clock.h"
#include "driver/results.h"
#include "report_script.h"

namespace kolta::driver {
namespace {

using namespace testing_support;

// Copies a fixed-size array, as ClockFrame and ClockShiftData return, into a Bytes vector so it
// can be compared with a braced Bytes literal.
template <std::size_t N> Bytes ToBytes(const std::array<uint8_t, N> &a) {
    return Bytes(a.begin(), a.end());
}

// Each character of the view becomes one byte and no terminator is added, so B("07AB") is exactly
// four bytes.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Joins the parts in the order given. An empty list gives empty Bytes.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Twelve digits give a date and an HH:MM:SS time. Ten digits give HH:MM, and only they have the
// short text as well. A digit above 9 (10 or 0x30) or a count of nine is refused. Trace of the
// second row: 0,7 becomes year 2007, then 03, 15 and 09:45, and the short text is
// "07.03.15;09:45".
TEST(ClockDigits, Texts) {
    const struct {
        Bytes digits;
        bool ok;
        std::string data, czas, pText;
    } cases[] = {
        {{0, 7, 0, 3, 1, 5, 0, 9, 4, 5, 3, 0}, true, "2007.03.15", "09:45:30", ""},
        {{0, 7, 0, 3, 1, 5, 0, 9, 4, 5}, true, "2007.03.15", "09:45", "07.03.15;09:45"},
        {{9, 9, 1, 2, 3, 1, 2, 3, 5, 9}, true, "2099.12.31", "23:59", "99.12.31;23:59"},
        {{0, 7, 0, 3, 1, 5, 0, 9, 4, 10}, false, "", "", ""},
        {{0, 7, 0, 3, 1, 5, 0, 9, 4, 5, 3, 0x30}, false, "", "", ""},
        {{0, 7, 0, 3, 1, 5, 0, 9, 4}, false, "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Hex(c.digits));
        // The "keep" values show that a refused decode leaves every output as it was.
        std::string data = "keep", czas = "keep", p = "keep";
        EXPECT_EQ(ClockTexts(c.digits, data, czas), c.ok);
        EXPECT_EQ(data, c.ok ? c.data : "keep");
        EXPECT_EQ(czas, c.ok ? c.czas : "keep");
        // PClockText takes only the ten-digit form. For the twelve-digit row it returns false and
        // leaves p alone, even though ClockTexts succeeds.
        const bool shortForm = c.ok && c.digits.size() == 10;
        EXPECT_EQ(PClockText(c.digits, p), shortForm);
        EXPECT_EQ(p, shortForm ? c.pText : "keep");
    }
}

// ClockFrame splits each value into a tens and a units digit, seconds included: 7,3,15,9,45,0
// becomes 0,7,0,3,1,5,0,9,4,5,0,0. ClockShiftData is the direction byte, then minutes divided by
// 10, then minutes modulo 10. So 60 gives 1,6,0, and 120 gives 1,12,0, a first byte above 9.
TEST(ClockDigits, SettingAndShifting) {
    EXPECT_EQ(ToBytes(ClockFrame(7, 3, 15, 9, 45, 0)), (Bytes{0, 7, 0, 3, 1, 5, 0, 9, 4, 5, 0, 0}));
    EXPECT_EQ(ToBytes(ClockFrame(99, 12, 31, 23, 59, 58)),
              (Bytes{9, 9, 1, 2, 3, 1, 2, 3, 5, 9, 5, 8}));
    EXPECT_EQ(ToBytes(ClockShiftData(1, 60)), (Bytes{1, 6, 0}));
    EXPECT_EQ(ToBytes(ClockShiftData(1, 120)), (Bytes{1, 12, 0}));
    EXPECT_EQ(ToBytes(ClockShiftData(0, 7)), (Bytes{0, 0, 7}));
}

// The year is the two-digit rok, 0 to 99. Years 24 and 0 accept 29 February and 23 does not, so
// year 0 counts as a leap year. April 31, a month or day of 0, month 13, day 32, hour 24, minute
// or second 60 and year 100 are all refused.
TEST(ClockDigits, OnlyRealMomentsAreSet) {
    const struct {
        uint8_t rok, miesiac, dzien, godzina, minuta, sekunda;
        bool valid;
    } cases[] = {
        {7, 3, 15, 9, 45, 0, true},    {99, 12, 31, 23, 59, 59, true}, {0, 1, 1, 0, 0, 0, true},
        {24, 2, 29, 12, 0, 0, true},   {0, 2, 29, 12, 0, 0, true},     {23, 2, 29, 12, 0, 0, false},
        {23, 2, 28, 12, 0, 0, true},   {7, 4, 30, 9, 0, 0, true},      {7, 4, 31, 9, 0, 0, false},
        {7, 0, 15, 9, 45, 0, false},   {7, 13, 15, 9, 45, 0, false},   {7, 3, 0, 9, 45, 0, false},
        {7, 3, 32, 9, 45, 0, false},   {7, 3, 15, 24, 0, 0, false},    {7, 3, 15, 9, 60, 0, false},
        {7, 3, 15, 9, 45, 60, false},  {100, 3, 15, 9, 45, 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClockValuesValid(c.rok, c.miesiac, c.dzien, c.godzina, c.minuta, c.sekunda),
                  c.valid)
            << int(c.rok) << "-" << int(c.miesiac) << "-" << int(c.dzien) << " " << int(c.godzina)
            << ":" << int(c.minuta) << ":" << int(c.sekunda);
}

TEST(IdentityAnswers, RegisterNumberUniqueNumberAndDayCounters) {
    int32_t kasa = -1;
    std::string kod;
    // The first two bytes must be ASCII digits and give the register number. The rest is copied
    // into kod unchanged, a leading space included.
    EXPECT_TRUE(DecodePrinterNumber(B("07AB"), kasa, kod));
    EXPECT_EQ(kasa, 7);
    EXPECT_EQ(kod, "AB");
    EXPECT_TRUE(DecodePrinterNumber(B("99 1"), kasa, kod));
    EXPECT_EQ(kasa, 99);
    EXPECT_EQ(kod, " 1");
    // kasa is reset to -1 so the two refusals below can show they leave it untouched.
    kasa = -1;
    EXPECT_FALSE(DecodePrinterNumber(B(" 7AB"), kasa, kod)) << "not a number";
    EXPECT_FALSE(DecodePrinterNumber(Bytes{0, 7, 'A', 'B'}, kasa, kod));
    EXPECT_EQ(kasa, -1);

    // A space goes in after the first three characters, for both the 13-byte and the 11-byte form.
    EXPECT_EQ(UniqueNumberText(B("ABC1234567890")), "ABC 1234567890");
    EXPECT_EQ(UniqueNumberText(B("ABC12345678")), "ABC 12345678");

    // The first two bytes are skipped whatever they are ("LT" or "xx"), and the rest is read as a
    // signed decimal. Spaces around the number are accepted. No digits, or a letter after them, is
    // a refusal. Too many digits give INT64_MAX rather than a refusal.
    const struct {
        std::string payload;
        std::optional<int64_t> value;
    } counters[] = {
        {"LT0", 0},         {"LT12", 12},  {"xx 0 ", 0},           {"LT-3", -3},
        {"LT", std::nullopt}, {"L", std::nullopt}, {"LT1a", std::nullopt}, {"LT ", std::nullopt},
        {"LT99999999999999999999999", INT64_MAX},
    };
    for (const auto &c : counters) {
        // 42 is a marker only; after a refusal the value is not checked.
        int64_t v = 42;
        EXPECT_EQ(DayCounterValue(c.payload, v), c.value.has_value()) << c.payload;
        if (c.value) {
            EXPECT_EQ(v, *c.value) << c.payload;
        }
    }
}

// The author text must be one line shorter than 256 bytes, the buffer size callers pass.
TEST(Identity, VersionAndAuthor) {
    std::string text;
    EXPECT_EQ(DllVersion(text), kOk);
    EXPECT_EQ(text, "10.00");
    EXPECT_EQ(DllAuthor(text), kOk);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "one line";
    EXPECT_LT(text.size(), 256u) << "callers give 256 bytes";
}

class ClockTest : public DriverFixture {};

// Types 7 and 3 read the clock with 0x40, whose answer has twelve digits and seconds. Types 0 and
// 10 use 0x35, ten digits, HH:MM. Each case builds a new Printer script: the identification first,
// then the acknowledged clock command.
TEST_F(ClockTest, ReadClockLongOrShortByType) {
    const struct {
        uint8_t type;
        uint8_t command;
        Bytes answer;
        std::string czas;
    } cases[] = {
        {7, 0x40, {0, 7, 0, 3, 1, 5, 0, 9, 4, 5, 3, 0}, "09:45:30"},
        {3, 0x40, {0, 7, 0, 3, 1, 5, 0, 9, 4, 5, 3, 0}, "09:45:30"},
        {0, 0x35, {0, 7, 0, 3, 1, 5, 0, 9, 4, 5}, "09:45"},
        {10, 0x35, {0, 7, 0, 3, 1, 5, 0, 9, 4, 5}, "09:45"},
    };
    Open(9);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        Printer p(pty);
        p.Identify(c.type).Acked(c.command, c.answer).Start();
        std::string data = "old", czas = "old";
        EXPECT_EQ(ReadClock(d, data, czas), kOk);
        EXPECT_TRUE(p.Done());
        EXPECT_EQ(data, "2007.03.15");
        EXPECT_EQ(czas, c.czas);
    }
    // front() is the first progress text the driver showed during the loop.
    EXPECT_EQ(shell.progress.front(), "Odczyt zegara...");
}

// A digit of 12 makes ReadClock return kInvalidAnswer and empty both texts. The pure decoder, by
// contrast, leaves its outputs alone.
TEST_F(ClockTest, CorruptClockDigitGives23AndNoText) {
    Open(9);
    Printer p(pty);
    p.Identify(0).Acked(0x35, {0, 7, 0, 3, 1, 5, 0, 9, 4, 12}).Start();
    std::string data = "old", czas = "old";
    EXPECT_EQ(ReadClock(d, data, czas), kInvalidAnswer);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(data, "");
    EXPECT_EQ(czas, "");

    // No Identify is scripted here: PReadClock asks 0x35 straight away, and a 0xFF digit is
    // refused the same way.
    Printer q(pty);
    q.Acked(0x35, {0, 7, 0, 3, 1, 5, 0xFF, 9, 4, 5}).Start();
    std::string text = "old";
    EXPECT_EQ(PReadClock(d, text), kInvalidAnswer);
    EXPECT_TRUE(q.Done());
    EXPECT_EQ(text, "");
}

// Although Open(7) is used, only 0x35 is scripted. The short form is read without any
// identification round.
TEST_F(ClockTest, PReadClockAlwaysTheShortFormWithoutIdentifying) {
    Open(7);
    Printer p(pty);
    p.Acked(0x35, {0, 7, 0, 3, 1, 5, 0, 9, 4, 5}).Start();
    std::string text;
    EXPECT_EQ(PReadClock(d, text), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(text, "07.03.15;09:45");
}

// ReceiptNumber asks 0x66 first. A nonzero answer is read little-endian: {5,1} gives 5 + 1*256 =
// 261. Only for types 7 and 8 does a zero then lead to 0xF7, whose first two bytes give the
// number: 0x34,0x12 gives 0x1234. Type 3 keeps the zero and asks nothing more.
TEST_F(ClockTest, ReceiptNumberFallsBackOnTheSaroOnly) {
    const struct {
        uint8_t type;
        Bytes counter;
        std::optional<Bytes> second;
        int32_t numer;
    } cases[] = {
        {7, {0, 0}, Bytes{0x34, 0x12, 9, 9, 9, 9, 9}, 0x1234},
        {8, {0, 0}, Bytes{0, 0, 1, 1, 1, 1, 1}, 0},
        {3, {0, 0}, std::nullopt, 0},
        {7, {5, 1}, std::nullopt, 261},
    };
    Open(9);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        Printer p(pty);
        p.Identify(c.type).Acked(0x66, c.counter);
        if (c.second)
            p.Acked(0xF7, *c.second);
        p.Start();
        int32_t numer = -1;
        EXPECT_EQ(ReceiptNumber(d, numer), kOk);
        EXPECT_TRUE(p.Done());
        EXPECT_EQ(numer, c.numer);
    }
}

// Three questions on one script, in the order the calls are made, with no identification between
// them. 0xD9's {0x10,0x02} is little-endian 0x0210. 0xE4's {0xFF,0xFF} is read unsigned as 65535.
// 0xD8 is decoded as in DecodePrinterNumber.
TEST_F(ClockTest, CountersAndRegisterNumber) {
    Open(3);
    Printer p(pty);
    p.Acked(0xD9, {0x10, 0x02}).Acked(0xE4, {0xFF, 0xFF}).Acked(0xD8, B("07AB")).Start();
    int32_t reports = -1, records = -1, kasa = -1;
    std::string kod;
    EXPECT_EQ(DailyReportNumber(d, reports), kOk);
    EXPECT_EQ(DailyRecordCount(d, records), kOk);
    EXPECT_EQ(PrinterNumber(d, kasa, kod), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(reports, 0x210);
    EXPECT_EQ(records, 65535);
    EXPECT_EQ(kasa, 7);
    EXPECT_EQ(kod, "AB");
    EXPECT_EQ(shell.progress[0], "Odczyt numeru raportu dobowego...");
}

// ReadUniqueNumber asks 0x65 first and takes a 13-character answer with the space inserted. Any
// other first answer sends 0x71 next and uses its 11 characters: a refusal, an unknown byte 0x33,
// or a too-short "ABC12". When both are refused the result is kNak and the number is emptied.
TEST_F(ClockTest, UniqueNumberFallsBackTo0x71OnAnyFailure) {
    const struct {
        std::optional<Bytes> first; // answer to 0x65 (nullopt: silence)
        std::optional<Bytes> second;
        int32_t result;
        std::string numer;
    } cases[] = {
        {Cat({{kA}, B("ABC1234567890")}), std::nullopt, kOk, "ABC 1234567890"},
        {Bytes{kN}, Cat({{kA}, B("ABC12345678")}), kOk, "ABC 12345678"},
        {Bytes{0x33}, Cat({{kA}, B("XYZ87654321")}), kOk, "XYZ 87654321"},
        {Cat({{kA}, B("ABC12")}), Cat({{kA}, B("DEF12345678")}), kOk, "DEF 12345678"},
        {Bytes{kN}, Bytes{kN}, kNak, ""},
    };
    Open(3, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.numer);
        Printer p(pty);
        p.Expect({kE, 0x65}).Send(*c.first);
        if (c.second)
            p.Expect({kE, 0x71}).Send(*c.second);
        p.Start();
        std::string numer = "old";
        EXPECT_EQ(ReadUniqueNumber(d, numer), c.result);
        EXPECT_TRUE(p.Done());
        EXPECT_EQ(numer, c.numer);
    }
}

// Unlike ReadUniqueNumber, the raw text comes back with no space inserted.
TEST_F(ClockTest, PReadUniqueNumberAsksOnly0x71) {
    Open(3);
    Printer p(pty);
    p.Acked(0x71, B("ABC12345678")).Start();
    std::string numer;
    EXPECT_EQ(PReadUniqueNumber(d, numer), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(numer, "ABC12345678");
}

// WriteLineFeed sends 0x46 and then the count 5 as one data byte. Drawers 1, 2 and 3 send 0x57,
// 0x58 and 0x59. Any other number gives kBadDrawerNumber without sending anything, which is why
// the script ends after three drawer commands.
TEST_F(ClockTest, LineFeedAndDrawers) {
    Open(3);
    Printer p(pty);
    p.Acked(0x46).Expect({5});
    p.Acked(0x57).Acked(0x58).Acked(0x59).Start();
    EXPECT_EQ(WriteLineFeed(d, 5), kOk);
    d.ReceiptOpen = true; // the drawer opens during a receipt too
    for (int32_t drawer : {1, 2, 3})
        EXPECT_EQ(OpenDrawer(d, drawer), kOk) << drawer;
    for (int32_t drawer : {0, 4, -1, 0x101})
        EXPECT_EQ(OpenDrawer(d, drawer), kBadDrawerNumber) << drawer;
    EXPECT_TRUE(p.Done());
}

// The port check comes before the drawer-number check, so even 4 and 0 give kNoPortNumber here.
TEST_F(ClockTest, DrawerWithoutAPortIs114WhateverItsNumber) {
    d.Initialised = false; // after CommunicationEnd: no port to reopen
    d.PortNumber = 0;
    for (int32_t drawer : {2, 4, 0})
        EXPECT_EQ(OpenDrawer(d, drawer), kNoPortNumber) << drawer;
}

// A known port that is not initialised is opened on demand, and only 0x58 is sent, with no
// identification before it.
TEST_F(ClockTest, DrawerOpensOnDemandWithoutIdentifying) {
    d.Initialised = false;
    d.PortNumber = port;
    Printer p(pty);
    p.Acked(0x58).Start();
    EXPECT_EQ(OpenDrawer(d, 2), kOk);
    EXPECT_TRUE(p.Done());
}

// ClockShift identifies twice, then requires a zero receipt counter from 0x66. Only then does it
// send 0x36, followed by the ClockShiftData bytes.
TEST_F(ClockTest, ClockShiftSendsDirectionAndMinutes) {
    const struct {
        uint8_t kierunek;
        int32_t minuty;
        Bytes data;
    } cases[] = {{1, 60, {1, 6, 0}}, {1, 120, {1, 12, 0}}, {0, 5, {0, 0, 5}}};
    Open(3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minuty);
        Printer p(pty);
        p.Identify(3).Identify(3).Acked(0x66, {0, 0}).Acked(0x36).Expect(c.data).Start();
        EXPECT_EQ(ClockShift(d, c.kierunek, c.minuty), kOk);
        EXPECT_TRUE(p.Done());
    }
}

// On type 7 a zero from 0x66 is checked again with 0xF7. Its first two bytes {2,0} are nonzero, so
// the result is kNonZeroReceiptCounter and 0x36 is never sent.
TEST_F(ClockTest, ClockShiftAfterSalesGives218) {
    Open(3);
    Printer p(pty);
    p.Identify(7).Identify(7).Acked(0x66, {0, 0}).Acked(0xF7, {2, 0, 0, 0, 0, 0, 0}).Start();
    EXPECT_EQ(ClockShift(d, 1, 60), kNonZeroReceiptCounter);
    EXPECT_TRUE(p.Done());
}

// The request for one day counter: the key's bytes between the two-byte prefixes {kE,0xB0} and
// {kE,0xB3}.
Bytes CounterFrame(std::string_view key) { return Cat({{kE, 0xB0}, B(key), {kE, 0xB3}}); }

// On type 10 the day counters are read one by one in kDayCounterKeys order. Each answer frame
// carries a length byte and then the payload. The first nonzero counter stops the shift, so the
// second case scripts only two answers. A payload that does not parse gives kInvalidAnswer. Only
// when all three are zero is 0x36 sent; 30 minutes becomes 0,3,0.
TEST_F(ClockTest, ClockShiftOnTheSaroEReadsTheDayCounters) {
    const struct {
        std::vector<std::string> answers; // payloads, in key order
        int32_t result;
    } cases[] = {
        {{"LT0", "LT0", "LT0"}, kOk},
        {{"LT0", "LT2"}, kNonZeroReceiptCounter},
        {{"LT0", "LT0", "LT?"}, kInvalidAnswer},
    };
    Open(10);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answers.back());
        Printer p(pty);
        p.Identify(10).Identify(10).Acked(0x66, {0, 0});
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            const std::string &a = c.answers[i];
            p.Expect(CounterFrame(kDayCounterKeys[i]))
                .Send(Cat({{kE, 'r', 0, static_cast<uint8_t>(a.size())}, B(a)}));
        }
        if (c.result == kOk)
            p.Acked(0x36).Expect({0, 3, 0});
        p.Start();
        EXPECT_EQ(ClockShift(d, 0, 30), c.result);
        EXPECT_TRUE(p.Done());
    }
}

// Types 3 and 0 set the clock with 0x34 and ten digits without seconds. Types 10 and 12 use 0x41
// and twelve digits. Before that, ClockInit reads status 148 (0x10 set) and 155. Because 155's
// 0x0B has bit 3 set, it reads 150 as well. After writing it waits for the print.
TEST_F(ClockTest, ClockInitWritesTheDigitsTheModelTakes) {
    const struct {
        uint8_t type;
        uint8_t command;
        Bytes data;
    } cases[] = {
        {3, 0x34, {0, 7, 0, 3, 1, 5, 0, 9, 4, 5}},
        {0, 0x34, {0, 7, 0, 3, 1, 5, 0, 9, 4, 5}},
        {10, 0x41, {0, 7, 0, 3, 1, 5, 0, 9, 4, 5, 0, 0}},
        {12, 0x41, {0, 7, 0, 3, 1, 5, 0, 9, 4, 5, 0, 0}},
    };
    Open(9);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        Printer p(pty);
        p.Status(148, 0x10).Status(155, 0x0B).Status(150, 0); // fiscal: 150 is read too
        p.Identify(c.type).Acked(c.command).Expect(c.data).PrintDone(9, true).Start();
        EXPECT_EQ(ClockInit(d, 7, 3, 15, 9, 45, 0), kOk);
        EXPECT_TRUE(p.Done());
    }
    EXPECT_EQ(shell.progress.front(), "Inicjowanie zegara...");
}

// Without 0x10 in status 148 the result is kCmosNotErased, and nothing else is asked.
TEST_F(ClockTest, ClockInitOnlyAfterTheCmosWasErased) {
    Open(3);
    Printer p(pty);
    p.Status(148, 0x00).Start();
    EXPECT_EQ(ClockInit(d, 7, 3, 15, 9, 45, 0), kCmosNotErased);
    EXPECT_TRUE(p.Done());

    // 155 = 0x03 has bit 3 clear, so status 150 is skipped. The refused 0x34 then gives kNak.
    Printer q(pty); // training mode: status 150 is not asked
    q.Status(148, 0x10).Status(155, 0x03).Identify(3).Refused(0x34).Start();
    EXPECT_EQ(ClockInit(d, 7, 3, 15, 9, 45, 0), kNak);
    EXPECT_TRUE(q.Done());
}

// ClockInitDirect reads no statuses before 0x41. After the digits, the answer scripted here drives
// the progress callbacks: one show, three steps and one hide, then the print wait.
TEST_F(ClockTest, SaroReportsItsProgressThenFinishes) {
    Open(7);
    Printer p(pty);
    p.Identify(7).Acked(0x41).Expect({0, 7, 0, 3, 1, 5, 0, 9, 4, 5, 0, 0});
    p.Send({1, 1, 5, 0}).PrintDone(7, true).Start();
    int shown = 0, steps = 0, hidden = 0;
    ClockProgress bar{[&] { ++shown; }, [&] { ++steps; }, [&] { ++hidden; }};
    EXPECT_EQ(ClockInitDirect(d, 7, 3, 15, 9, 45, 0, bar), kOk);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(hidden, 1);
}

// The progress answer stops after two bytes, so the result is kReadTimeout. The hide callback
// still runs once, and the null show and step callbacks are allowed.
TEST_F(ClockTest, SaroProgressThatStopsGives21) {
    Open(7, 1);
    Printer p(pty);
    p.Identify(8).Acked(0x41).Expect({0, 7, 0, 3, 1, 5, 0, 9, 4, 5, 0, 0}).Send({1, 1}).Start();
    int hidden = 0;
    EXPECT_EQ(ClockInitDirect(d, 7, 3, 15, 9, 45, 0, {nullptr, nullptr, [&] { ++hidden; }}),
              kReadTimeout);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(hidden, 1);
}

// The same refusal byte means different things by type. For type 8, 2 is kBadSignature; for type
// 10 it is kInvalidAnswer. Type 3 is refused on 0x34, where 1 means kServiceJumper. An unlisted
// byte such as 4 gives kInvalidAnswer.
TEST_F(ClockTest, SaroRefusalsHaveTheirOwnCodes) {
    const struct {
        uint8_t type;
        uint8_t answer;
        int32_t result;
    } cases[] = {
        {7, 1, kClockAlreadySet},   {8, 2, kBadSignature}, {7, 3, kFiscalMemoryMismatch},
        {7, 4, kInvalidAnswer},     {7, kN, kNak},         {3, 1, kServiceJumper},
        {10, 2, kInvalidAnswer},
    };
    Open(9);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << "/" << int(c.answer));
        Printer p(pty);
        p.Identify(c.type).Refused(c.type == 3 ? 0x34 : 0x41, c.answer).Start();
        EXPECT_EQ(ClockInitDirect(d, 7, 3, 15, 9, 45, 0), c.result);
        EXPECT_TRUE(p.Done());
    }
}

// Range checks run before any port traffic. Refused are year 100, second 255, month 13, hour 24,
// 30 February and minute 60. ClockShift takes only direction 0 or 1 and minutes 0 to 120.
TEST_F(ClockTest, RefusalsSendNothing) {
    Open(3);
    EXPECT_EQ(ClockInit(d, 100, 3, 15, 9, 45, 0), kParameterOutOfRange);
    EXPECT_EQ(ClockInitDirect(d, 7, 3, 15, 9, 45, 255), kParameterOutOfRange);
    EXPECT_EQ(ClockInit(d, 7, 13, 15, 9, 45, 0), kParameterOutOfRange);
    EXPECT_EQ(ClockInit(d, 7, 3, 15, 24, 0, 0), kParameterOutOfRange);
    EXPECT_EQ(ClockInitDirect(d, 7, 2, 30, 9, 45, 0), kParameterOutOfRange);
    EXPECT_EQ(ClockInitDirect(d, 7, 3, 15, 9, 60, 0), kParameterOutOfRange);
    EXPECT_EQ(ClockShift(d, 2, 60), kParameterOutOfRange);
    EXPECT_EQ(ClockShift(d, 1, 121), kParameterOutOfRange);
    EXPECT_EQ(ClockShift(d, 0, -1), kParameterOutOfRange);

    // With a receipt open, every operation returns kReceiptOpen. Text outputs are emptied, n is
    // left at -1, and NothingSent confirms that no byte went out.
    d.ReceiptOpen = true;
    std::string text = "old", czas = "old", kod = "old";
    int32_t n = -1;
    EXPECT_EQ(ReadClock(d, text, czas), kReceiptOpen);
    EXPECT_EQ(text + czas, "");
    EXPECT_EQ(PReadClock(d, text), kReceiptOpen);
    EXPECT_EQ(ClockShift(d, 1, 60), kReceiptOpen);
    EXPECT_EQ(ClockInit(d, 7, 3, 15, 9, 45, 0), kReceiptOpen);
    EXPECT_EQ(ClockInitDirect(d, 7, 3, 15, 9, 45, 0), kReceiptOpen);
    EXPECT_EQ(ReceiptNumber(d, n), kReceiptOpen);
    EXPECT_EQ(PrinterNumber(d, n, kod), kReceiptOpen);
    EXPECT_EQ(kod, "");
    EXPECT_EQ(DailyReportNumber(d, n), kReceiptOpen);
    EXPECT_EQ(DailyRecordCount(d, n), kReceiptOpen);
    EXPECT_EQ(ReadUniqueNumber(d, text), kReceiptOpen);
    EXPECT_EQ(PReadUniqueNumber(d, text), kReceiptOpen);
    EXPECT_EQ(WriteLineFeed(d, 3), kReceiptOpen);
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(NothingSent());
}

} // namespace
} // namespace kolta::driver
