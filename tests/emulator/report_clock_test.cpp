// Reports, the clock, counters, identity and the SARO E family's settings on
// the emulator, driven by the driver's own operations (DailyReport,
// MonthlyReport, ClockInit, ClockShift, WriteParameter, SendTextFrame...) over
// a pseudo-terminal, and checked on the printer's side: its journal, its
// fiscal memory and the status bytes the driver reads.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "driver/clock.h"
#include "driver/connection.h"
#include "driver/frames.h"
#include "driver/reports.h"
#include "driver/results.h"
#include "emulator/codepage.h"
#include "emulator/emulator.h"
#include "printout_lines.h"
#include "emulator/reports_clock.h"

namespace kolta::emu {
namespace {

using namespace printout;

using namespace kolta::driver;

// A printer and a driver connected to it; the printer outlives the driver's port.
struct Bench {
    // Members are initialised in declaration order, so emu exists before CommunicationInit binds
    // its port 1, and d is destroyed before emu. The result is kept, not asserted, so each test
    // can check connected itself.
    explicit Bench(const State &s) : emu(s) {
        connected = CommunicationInit(d, emu.Bind(1), 9600, 2);
    }
    explicit Bench(Model m) : Bench(State::For(m)) {}

    // Returns the newest printed document, or an empty string when the journal holds none. A check
    // against an empty journal then simply fails.
    std::string LastDocument() {
        const auto docs = emu.Journal().Documents();
        return docs.empty() ? std::string() : docs.back();
    }
    // Reads one status byte with the given command number. A failed read is recorded as a test
    // failure and yields 0, so every bit tested on it then reads as clear.
    uint8_t Status(uint8_t command) {
        uint8_t value = 0;
        EXPECT_EQ(ReadStatus(d, command, value), kOk);
        return value;
    }
    // Sends the tokens as one text frame and returns the answer payload. Refusal cases pass
    // driver::kNak as expected, and the call still returns whatever payload arrived.
    std::string Frame(std::initializer_list<std::string_view> tokens, int32_t expected = kOk) {
        std::string payload;
        EXPECT_EQ(SendTextFrame(d, tokens, payload), expected);
        return payload;
    }
    // Keeps the date and only the first five characters of the time. A comparison such as
    // "2024.05.15 09:45" then holds whether the model answers the 5- or the 8-character time, and
    // whatever the seconds are.
    std::string Time() {
        std::string data, czas;
        EXPECT_EQ(ReadClock(d, data, czas), kOk);
        return data + ' ' + czas.substr(0, 5);
    }

    Emulator emu;
    Driver d;
    int32_t connected = -1;
};

// A printer of this model whose clock shows this time (seconds 0: a test has
// a minute before the clock moves on).
State At(Model m, Date date, int hour, int minute) {
    // All other fields keep State::For's defaults for the model; callers change them on the
    // returned copy before building a Bench.
    State s = State::For(m);
    SetPrinterTime(s, {date, hour, minute, 0});
    return s;
}

// One fiscal-memory day with sales only in letter A (totals[0]). The rates are in hundredths of a
// percent, so 2300 is printed as 23,00 %. E and F are unused and G is exempt.
DailyRecord Day(uint16_t number, Date date, uint64_t salesA, uint16_t receipts) {
    DailyRecord r;
    r.number = number;
    r.date = date;
    r.totals[0] = salesA;
    r.rates = {2300, 800, 500, 0, kRateUnused, kRateUnused, kRateExempt};
    r.receipts = receipts;
    return r;
}

// Three days in the fiscal memory: the last of April and two of May 2024.
State WithThreeDays(Model m, Date today) {
    // Noon on the given day. The three records, numbered 1 to 3 in date order, carry 10,00, 20,00
    // and 40,00 of sales with 1, 2 and 4 receipts. For example, May alone sums to 60,00 and 6
    // receipts.
    State s = At(m, today, 12, 0);
    s.reportsClock.dailyRecords = {Day(1, {2024, 4, 30}, 1000, 1), Day(2, {2024, 5, 2}, 2000, 2),
                                   Day(3, {2024, 5, 20}, 4000, 4)};
    return s;
}

// ------------------------------------------------------------ daily report

TEST(DailyReportFlow, ClosesTheDayIntoTheFiscalMemoryAndPrintsIt) {
    // One earlier record makes this report number 2. A holds 123,00 gross, whose 23 % tax is
    // 123,00 × 23 / 123 = 23,00; with 5,00 exempt in G, SUMA is 128,00.
    State s = At({10, 1}, {2024, 5, 15}, 20, 0);
    s.receiptNumber = 3;
    s.totals[0] = 12300; // A 23 %
    s.totals[6] = 500;   // G exempt
    s.reportsClock.receiptsCancelled = 1;
    s.reportsClock.dailyRecords = {Day(1, {2024, 5, 14}, 100, 1)};
    Bench b(s);
    ASSERT_EQ(b.connected, kOk);

    // Argument 0 asks for a report only if there were sales; the calls at the end of the test show
    // the other case.
    ASSERT_EQ(DailyReport(b.d, 0), kOk);
    const std::string doc = b.LastDocument();
    EXPECT_TRUE(HasLineIgnoringIndent(doc, "RAPORT DOBOWY FISKALNY")) << doc;
    EXPECT_TRUE(HasRow(doc, "RAPORT DOBOWY NR 2", "2024-05-15")) << doc;
    EXPECT_TRUE(HasRow(doc, "SPRZEDAŻ OPODATK. A", "123,00")) << doc;
    EXPECT_TRUE(HasRow(doc, "PTU A 23,00 %", "23,00")) << doc;
    EXPECT_TRUE(HasRow(doc, "SPRZEDAŻ ZWOLNIONA G", "5,00")) << doc;
    EXPECT_TRUE(HasRow(doc, "SUMA PLN", "128,00")) << doc;
    EXPECT_TRUE(HasRow(doc, "LICZBA PARAGONÓW", "3")) << doc;
    EXPECT_TRUE(HasRow(doc, "PARAGONY ANULOWANE", "1")) << doc;

    // The day is closed: the counters start again, the number goes on.
    int32_t n = -1;
    // After the report the receipt counter is back at 0, while the daily report number and the
    // fiscal-memory record count both went from 1 to 2.
    EXPECT_EQ(ReceiptNumber(b.d, n), kOk);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(DailyReportNumber(b.d, n), kOk);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(DailyRecordCount(b.d, n), kOk);
    EXPECT_EQ(n, 2);
    // The cancelled-receipt counter, 1 before the report, is cleared too, as read through the text
    // frame's own counter name.
    EXPECT_EQ(b.Frame({"LTday_n.rcpt_canc"}), "LT0");
    // The printer's state afterwards shows every letter total cleared and a second record appended
    // with the day's date, A 12300 and 3 receipts.
    const State after = b.emu.Snapshot();
    EXPECT_EQ(after.totals, LetterTotals{});
    ASSERT_EQ(after.reportsClock.dailyRecords.size(), 2u);
    const DailyRecord &record = after.reportsClock.dailyRecords.back();
    EXPECT_EQ(record.date, (Date{2024, 5, 15}));
    EXPECT_EQ(record.totals[0], 12300u);
    EXPECT_EQ(record.receipts, 3);

    // Without sales only a report the caller asks for as such.
    EXPECT_EQ(DailyReport(b.d, 0), kZeroReceiptCounter);
    // With the counter at 0, argument 0 was refused with kZeroReceiptCounter and printed nothing.
    // Argument 1 forces a zero report, number 3, showing 0 receipts.
    EXPECT_EQ(DailyReport(b.d, 1), kOk);
    EXPECT_TRUE(HasRow(b.LastDocument(), "RAPORT DOBOWY NR 3", "2024-05-15"));
    EXPECT_TRUE(HasRow(b.LastDocument(), "LICZBA PARAGONÓW", "0"));
}

TEST(DailyReportFlow, ThePrinterRefusesOrKeepsTheDayOutOfTheFiscalMemory) {
    const struct {
        const char *name;
        std::function<void(State &)> setUp;
        int32_t result;
        uint16_t number;   // daily report number afterwards
        const char *title; // of the document printed; null: nothing printed
    } cases[] = {
        {"CMOS erased", [](State &s) { s.cmosErased = true; }, driver::kNak, 1, nullptr},
        {"read-only module", [](State &s) { s.readOnly = true; }, driver::kNak, 1, nullptr},
        {"day before the last report",
         [](State &s) {
             // Dating the last record 2024-05-16 puts the printer's date, 2024-05-15, before it,
             // and the printer answers NAK.
             s.reportsClock.dailyRecords.back().date = {2024, 5, 16};
         },
         driver::kNak, 1, nullptr},
        {"training mode", [](State &s) { s.fiscal = false; }, kOk, 1, "RAPORT DOBOWY NIEFISKALNY"},
        {"fiscal", [](State &) {}, kOk, 2, "RAPORT DOBOWY FISKALNY"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from 2024-05-15 20:00 with one receipt and a record dated 2024-05-14,
        // and setUp changes a single field. A refused report must leave report number 1, receipt
        // counter 1 and an empty journal.
        State s = At({10, 1}, {2024, 5, 15}, 20, 0);
        s.receiptNumber = 1;
        s.reportsClock.dailyRecords = {Day(1, {2024, 5, 14}, 100, 1)};
        c.setUp(s);
        Bench b(s);
        EXPECT_EQ(DailyReport(b.d, 0), c.result);
        EXPECT_EQ(LastDailyReportNumber(b.emu.Snapshot()), c.number);
        // Any report that is taken resets the receipt counter. In training mode the report number
        // still stays 1, because nothing enters the fiscal memory.
        EXPECT_EQ(b.emu.Snapshot().receiptNumber, c.result == kOk ? 0 : 1);
        if (c.title)
            EXPECT_TRUE(HasLineIgnoringIndent(b.LastDocument(), c.title)) << b.LastDocument();
        else
            EXPECT_EQ(b.emu.Journal().Count(), 0u);
    }
}

TEST(DailyReportFlow, AFullFiscalMemoryLeavesTheModuleReadOnly) {
    State s = At({10, 1}, {2024, 5, 15}, 20, 0);
    // A limit of 2 with one record stored leaves one free record. The forced report fills it,
    // status byte 155 then has bit 0x04 set, and the next report gets NAK.
    s.reportsClock.parameters["daily.records.limit"] = "2";
    s.reportsClock.dailyRecords = {Day(1, {2024, 5, 14}, 100, 1)};
    Bench b(s);
    EXPECT_EQ(DailyReport(b.d, 1), kOk);
    EXPECT_NE(b.Status(155) & 0x04, 0) << "read-only";
    EXPECT_EQ(DailyReport(b.d, 1), driver::kNak);
}

// --------------------------------------------------------- periodic reports

TEST(PeriodicReportFlow, ByDatesInTheOlderFormPrintsTheDaysInRange) {
    // 2024-06-10 lies after all three records and in a month that has none.
    Bench b(WithThreeDays({10, 1}, {2024, 6, 10}));
    // A first argument of 1 gives the detailed form and 0 (below) the short one. Start and end
    // follow as two-digit year, month and day.
    ASSERT_EQ(PeriodReport(b.d, 1, 24, 5, 1, 24, 5, 31), kOk);
    std::string doc = b.LastDocument();
    EXPECT_TRUE(HasLineIgnoringIndent(doc, "RAPORT OKRESOWY SZCZEGÓŁOWY")) << doc;
    EXPECT_TRUE(HasRow(doc, "OKRES", "2024-05-01 - 2024-05-31")) << doc;
    EXPECT_TRUE(HasRow(doc, "RAPORT DOBOWY NR 2", "2024-05-02")) << doc;
    EXPECT_TRUE(HasRow(doc, "RAPORT DOBOWY NR 3", "2024-05-20")) << doc;
    // The trailing blank makes "NR 1 " match only report 1 (2024-04-30), which lies outside May.
    EXPECT_EQ(doc.find("NR 1 "), std::string::npos) << doc;
    // 20,00 + 40,00 from reports 2 and 3 gives 60,00; receipts are 2 + 4 = 6.
    EXPECT_TRUE(HasRow(doc, "SPRZEDAŻ OPODATK. A", "60,00")) << doc;
    EXPECT_TRUE(HasRow(doc, "LICZBA RAPORTÓW DOBOWYCH", "2")) << doc;
    EXPECT_TRUE(HasRow(doc, "LICZBA PARAGONÓW", "6")) << doc;

    // 2024-04-01 to 2024-05-10 covers reports 1 and 2. The short form counts both but lists
    // neither.
    ASSERT_EQ(PeriodReport(b.d, 0, 24, 4, 1, 24, 5, 10), kOk);
    doc = b.LastDocument();
    EXPECT_TRUE(HasLineIgnoringIndent(doc, "RAPORT OKRESOWY SKRÓCONY")) << doc;
    EXPECT_EQ(doc.find("RAPORT DOBOWY NR"), std::string::npos) << "short: totals only";
    EXPECT_TRUE(HasRow(doc, "LICZBA RAPORTÓW DOBOWYCH", "2")) << doc;

    // The older form has no answer after its data: a range without days
    // prints nothing, and the printer says why in its refusal block.
    const std::size_t printed = b.emu.Journal().Count();
    // June has no record. The call still returns kOk, because this form reads no answer; the
    // journal count stays the same and only lastRefusal carries the reason.
    ASSERT_EQ(PeriodReport(b.d, 1, 24, 6, 1, 24, 6, 30), kOk);
    EXPECT_EQ(b.emu.Journal().Count(), printed);
    EXPECT_EQ(b.emu.Snapshot().lastRefusal, "Brak raportów w podanym okresie.");
}

TEST(PeriodicReportFlow, Command31AnswersEachResultByte) {
    const struct {
        const char *name;
        std::function<int32_t(Driver &)> report;
        int32_t result;
        const char *title; // null: nothing printed
        const char *range;
    } cases[] = {
        {"month", [](Driver &d) { return MonthlyReport(d, 1, 24, 5); }, kOk,
         "RAPORT MIESIĘCZNY SZCZEGÓŁOWY", "2024-05"},
        {"short month", [](Driver &d) { return MonthlyReport(d, 0, 24, 4); }, kOk,
         "RAPORT MIESIĘCZNY SKRÓCONY", "2024-04"},
        {"numbers", [](Driver &d) { return NumberReport(d, 0, 2, 3); }, kOk,
         "RAPORT OKRESOWY SKRÓCONY", "2 - 3"},
        {"dates",
         [](Driver &d) { return PeriodicReportByMode(d, 0, DateBlock(24, 4, 30, 24, 5, 2)); }, kOk,
         "RAPORT OKRESOWY SZCZEGÓŁOWY", "2024-04-30 - 2024-05-02"},
        // MonthlyReport refuses it before sending; the dialogs' raw block does not.
        {"month 13", [](Driver &d) { return PeriodicReportByMode(d, 5, MonthBlock(24, 13)); },
         kBadReportDates, nullptr, nullptr},
        {"dates the wrong way round",
         [](Driver &d) { return PeriodicReportByMode(d, 3, DateBlock(24, 5, 31, 24, 5, 1)); },
         kBadReportDates, nullptr, nullptr},
        {"month without days", [](Driver &d) { return MonthlyReport(d, 1, 24, 3); },
         kNoReportsInPeriod, nullptr, nullptr},
        {"numbers beyond the last", [](Driver &d) { return NumberReport(d, 1, 4, 9); },
         kNoReportsInPeriod, nullptr, nullptr},
        {"numbers the wrong way round", [](Driver &d) { return NumberReport(d, 1, 300, 1); },
         kBadReportNumbers, nullptr, nullptr},
        {"number 0", [](Driver &d) { return NumberReport(d, 0, 0, 2); }, kBadReportNumbers, nullptr,
         nullptr},
        {"this month", [](Driver &d) { return MonthlyReport(d, 0, 24, 6); }, kMonthNotFinished,
         nullptr, nullptr},
        {"a later month", [](Driver &d) { return MonthlyReport(d, 0, 25, 1); }, kMonthNotFinished,
         nullptr, nullptr},
        {"no digit",
         [](Driver &d) {
             // The raw block reaches the printer as it stands, and with mode 5 the printer answers
             // kParameterNOutOfRange.
             const uint8_t block[] = {2, 4, 0, 12};
             return PeriodicReportByMode(d, 5, block);
         },
         kParameterNOutOfRange, nullptr, nullptr},
    };
    // A single printer of model {7,1} on 2024-06-10, holding the three records, serves every case
    // in turn.
    Bench b(WithThreeDays({7, 1}, {2024, 6, 10}));
    ASSERT_EQ(b.connected, kOk);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Because the journal grows across cases, each case counts it just before its call, and a
        // refused report must leave that count unchanged.
        const std::size_t printed = b.emu.Journal().Count();
        EXPECT_EQ(c.report(b.d), c.result);
        if (!c.title) {
            EXPECT_EQ(b.emu.Journal().Count(), printed);
            continue;
        }
        const std::string doc = b.LastDocument();
        EXPECT_TRUE(HasLineIgnoringIndent(doc, c.title)) << doc;
        // The OKRES row shows the range in the case's form: a month as yyyy-mm, numbers as "from -
        // to", dates as two yyyy-mm-dd.
        EXPECT_TRUE(HasRow(doc, "OKRES", c.range)) << doc;
    }
}

TEST(PeriodicReportFlow, OnlyThePrintersThatKnowCommand31TakeIt) {
    // Model {3,3} takes the number report.
    Bench b(WithThreeDays({3, 3}, {2024, 6, 10}));
    EXPECT_EQ(NumberReport(b.d, 1, 1, 3), kOk);
    // Update changes only the model of the running printer, keeping the connection and records.
    // The same range, now sent as a raw block with mode 1, is refused with NAK.
    b.emu.Update([](State &s) { s.model = {10, 1}; });
    const uint8_t block[] = {1, 0, 3, 0};
    EXPECT_EQ(PeriodicReportByMode(b.d, 1, block), driver::kNak);
}

// ----------------------------------------------------- the other reports

TEST(OtherReports, EachPrintsItsDocumentAndTheFinancialOneLeavesTheDayOpen) {
    const struct {
        const char *name;
        Model model;
        std::function<int32_t(Driver &)> report;
        int32_t result;
        const char *line; // a line of the document; null: nothing printed
    } cases[] = {
        {"locked articles", {3, 3}, LockedArticlesReport, kOk, "BRAK TOWARÓW ZABLOKOWANYCH"},
        {"printer status", {10, 1}, PrinterStatusReport, kOk, "RAPORT STANU DRUKARKI"},
        {"fixed descriptions", {7, 1}, FixedDescriptionsReport, kOk, "RAPORT OPISÓW STAŁYCH"},
        {"financial", {7, 1}, FinancialTaxReport, kOk, "RAPORT FINANSOWY"},
        {"financial on an ORVIK", {3, 3}, FinancialTaxReport, driver::kNak, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with 4 receipts and B 10,80. No report here may reset the receipt
        // counter, and a refused one must print nothing.
        State s = At(c.model, {2024, 5, 15}, 12, 0);
        s.receiptNumber = 4;
        s.totals[1] = 1080; // B 8 %
        Bench b(s);
        EXPECT_EQ(c.report(b.d), c.result);
        EXPECT_EQ(b.emu.Snapshot().receiptNumber, 4);
        if (!c.line) {
            EXPECT_EQ(b.emu.Journal().Count(), 0u);
            continue;
        }
        EXPECT_TRUE(HasLineIgnoringIndent(b.LastDocument(), c.line)) << b.LastDocument();
    }
    // Checks the financial report's tax figure. B 10,80 gross at 8 % gives 10,80 × 8 / 108 = 0,80,
    // and the B total stays 1080 afterwards because the day is not closed.
    State s = At({7, 1}, {2024, 5, 15}, 12, 0);
    s.totals[1] = 1080;
    Bench b(s);
    ASSERT_EQ(FinancialTaxReport(b.d), kOk);
    EXPECT_TRUE(HasRow(b.LastDocument(), "PTU B 8,00 %", "0,80")) << b.LastDocument();
    EXPECT_EQ(b.emu.Snapshot().totals[1], 1080u);
}

TEST(OtherReports, NamesAndRatesListEndsWithItsPrintCommand) {
    Bench b(At({3, 3}, {2024, 5, 15}, 12, 0));
    // After Begin, records are only collected, and the journal stays empty. NamesRatesPrint prints
    // each name with its letter's rate, E showing REZERWA on this model.
    ASSERT_EQ(NamesRatesBegin(b.d), kOk);
    EXPECT_EQ(NamesRatesRecord(b.d, "Chleb razowy", 'A'), kOk);
    EXPECT_EQ(NamesRatesRecord(b.d, "Mleko 2% tluste", 'B'), kOk);
    EXPECT_EQ(NamesRatesRecord(b.d, "Guma do zucia", 'E'), kOk);
    EXPECT_EQ(b.emu.Journal().Count(), 0u);
    ASSERT_EQ(NamesRatesPrint(b.d), kOk);
    const std::string doc = b.LastDocument();
    EXPECT_TRUE(HasLineIgnoringIndent(doc, "KONTROLA NAZW I STAWEK")) << doc;
    EXPECT_TRUE(HasRow(doc, "Chleb razowy", "A 23,00 %")) << doc;
    EXPECT_TRUE(HasRow(doc, "Mleko 2% tluste", "B 8,00 %")) << doc;
    EXPECT_TRUE(HasRow(doc, "Guma do zucia", "E REZERWA")) << doc;
    // The printer is back to commands.
    int32_t n = -1;
    // An ordinary command answered after the print shows the printer has left the list.
    EXPECT_EQ(DailyReportNumber(b.d, n), kOk);
}

// -------------------------------------------------------------------- clock

TEST(ClockFlow, ReadInTheLongFormOnTheModelsThatKnowIt) {
    const struct {
        Model model;
        std::size_t timeLength;
    } cases[] = {{{7, 1}, 8}, {{3, 3}, 8}, {{0, 0}, 5}, {{10, 1}, 5}};
    // Models {7,1} and {3,3} answer an 8-character time, the others 5 characters. PReadClock gives
    // the same moment as one "yy.mm.dd;hh:mm" string on all four.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.model.type));
        Bench b(At(c.model, {2007, 3, 15}, 9, 45));
        std::string data, czas, text;
        ASSERT_EQ(ReadClock(b.d, data, czas), kOk);
        EXPECT_EQ(data, "2007.03.15");
        EXPECT_EQ(czas.substr(0, 5), "09:45");
        EXPECT_EQ(czas.size(), c.timeLength);
        ASSERT_EQ(PReadClock(b.d, text), kOk);
        EXPECT_EQ(text, "07.03.15;09:45");
    }
}

TEST(ClockFlow, InitialisedOnlyAfterACmosErase) {
    const struct {
        Model model;
        uint8_t command;
        int steps; // progress bytes before the closing 0
    } cases[] = {{{3, 3}, 0x34, 0}, {{10, 1}, 0x41, 0}, {{7, 1}, 0x41, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.model.type));
        State s = State::For(c.model);
        s.cmosErased = true;
        Bench b(s);
        int steps = 0;
        // The middle member of ClockProgress runs once per progress byte before the closing 0.
        // Only model {7,1} sends any: three.
        ClockProgress progress{{}, [&] { ++steps; }, {}};
        // Two-digit year, month, day, hour, minute, second, read back below as 2024.05.15 09:45.
        ASSERT_EQ(ClockInit(b.d, 24, 5, 15, 9, 45, 0, progress), kOk);
        // CountOf counts frames the printer took with that command byte. Model {3,3} is
        // initialised with 0x34, the others with 0x41, each exactly once.
        EXPECT_EQ(b.emu.CountOf(c.command), 1u);
        EXPECT_EQ(steps, c.steps);
        // Bit 0x10 of status byte 148 is the erased-CMOS flag, and a successful initialisation
        // clears it.
        EXPECT_EQ(b.Status(148) & 0x10, 0) << "CMOS no longer erased";
        EXPECT_EQ(b.Time(), "2024.05.15 09:45");
        EXPECT_TRUE(HasLineIgnoringIndent(b.LastDocument(), "INICJOWANIE ZEGARA"));
        int32_t records = -1;
        EXPECT_EQ(DailyRecordCount(b.d, records), kOk);
        EXPECT_EQ(records, 1) << "the initialisation is written to the fiscal memory";
        // The flag is gone, so a second ClockInit stops at its status check with kCmosNotErased.
        EXPECT_EQ(ClockInit(b.d, 24, 5, 15, 9, 45, 0), kCmosNotErased);
    }
}

TEST(ClockFlow, InitialisationRefusals) {
    const struct {
        const char *name;
        Model model;
        std::function<void(State &)> setUp;
        bool direct; // ClockInitDirect, without the status checks
        int32_t result;
        bool erasedAfter;
    } cases[] = {
        {"SARO, already set", {7, 1}, [](State &) {}, true, kClockAlreadySet, false},
        {"SARO E, already set", {10, 1}, [](State &) {}, true, driver::kNak, false},
        {"ORVIK, already set", {3, 3}, [](State &) {}, true, driver::kNak, false},
        {"service jumper on", {7, 1}, [](State &s) { s.serviceJumper = true; }, true, kOk, false},
        {"bad signature",
         {7, 1},
         [](State &s) {
             // clockInitRefusal picks the printer's refusal, 2 for kBadSignature and 3 (below) for
             // kFiscalMemoryMismatch, as the expected results show. Either way the CMOS stays
             // erased.
             s.cmosErased = true;
             s.reportsClock.clockInitRefusal = 2;
         },
         false,
         kBadSignature,
         true},
        {"fiscal memory mismatch",
         {8, 1},
         [](State &s) {
             s.cmosErased = true;
             s.reportsClock.clockInitRefusal = 3;
         },
         false,
         kFiscalMemoryMismatch,
         true},
        // Taken, but a date before the last daily report leaves the clock unset.
        {"before the last daily report",
         {10, 1},
         [](State &s) {
             // The last record is dated 2024-06-01, after the requested 2024-05-15. The printer
             // returns kOk yet keeps the CMOS erased.
             s.cmosErased = true;
             s.reportsClock.dailyRecords = {Day(1, {2024, 6, 1}, 100, 1)};
         },
         false,
         kOk,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        State s = State::For(c.model);
        c.setUp(s);
        Bench b(s);
        // ClockInitDirect skips the driver's status checks, so the set-clock cases show the
        // printer's own answer. Model {7,1} gives kClockAlreadySet, the other two NAK, and {7,1}
        // with the service jumper takes the new time.
        const int32_t r = c.direct ? ClockInitDirect(b.d, 24, 5, 15, 9, 45, 0)
                                   : ClockInit(b.d, 24, 5, 15, 9, 45, 0);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(b.emu.Snapshot().cmosErased, c.erasedAfter);
        // The clock shows 09:45 only when the call succeeded and the CMOS flag is clear. The
        // "before the last daily report" case returns kOk with the flag still set, so its time
        // must differ.
        const bool set = r == kOk && !c.erasedAfter;
        EXPECT_EQ(b.Time() == "2024.05.15 09:45", set);
    }
}

TEST(ClockFlow, ShiftOnceADayByAtMostTwoHoursWithinTheDay) {
    const struct {
        const char *name;
        Model model;
        int hour, minute;
        std::function<void(State &)> setUp;
        uint8_t kierunek;
        int32_t minuty;
        int32_t result;
        const char *after; // the clock afterwards
    } cases[] = {
        {"forward", {3, 3}, 10, 0, [](State &) {}, 1, 60, kOk, "11:00"},
        {"back two hours", {10, 1}, 10, 0, [](State &) {}, 0, 120, kOk, "08:00"},
        {"past midnight", {7, 1}, 23, 30, [](State &) {}, 1, 60, kOk, "23:30"},
        {"moved today already",
         {7, 1},
         10,
         0,
         [](State &s) {
             // A lastShift equal to today makes the printer answer kOk but leave the clock at
             // 10:00.
             s.reportsClock.lastShift = Date{2024, 5, 15};
         },
         1,
         30,
         kOk,
         "10:00"},
        {"moved yesterday",
         {7, 1},
         10,
         0,
         [](State &s) {
             // A lastShift dated yesterday does not block today's move, so 10:00 + 30 becomes
             // 10:30.
             s.reportsClock.lastShift = Date{2024, 5, 14};
         },
         1,
         30,
         kOk,
         "10:30"},
        {"receipts since the report",
         {3, 3},
         10,
         0,
         [](State &s) { s.receiptNumber = 1; },
         1,
         30,
         kNonZeroReceiptCounter,
         "10:00"},
        {"a receipt cancelled today",
         {10, 1},
         10,
         0,
         [](State &s) { s.reportsClock.receiptsCancelled = 2; },
         1,
         30,
         kNonZeroReceiptCounter,
         "10:00"},
        {"an invoice today",
         {11, 1},
         10,
         0,
         [](State &s) { s.reportsClock.invoicesClosed = 1; },
         1,
         30,
         kNonZeroReceiptCounter,
         "10:00"},
    };
    // Per the cases, kierunek 1 moves the clock forward and 0 back, by minuty minutes. For
    // example, 10:00 − 120 gives 08:00. 23:30 + 60 would cross midnight, so 23:30 stays though the
    // result is kOk. A non-zero receipt, cancelled-receipt or closed-invoice counter gets
    // kNonZeroReceiptCounter.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        State s = At(c.model, {2024, 5, 15}, c.hour, c.minute);
        c.setUp(s);
        Bench b(s);
        EXPECT_EQ(ClockShift(b.d, c.kierunek, c.minuty), c.result);
        EXPECT_EQ(b.Time(), std::string("2024.05.15 ") + c.after);
    }

    // The second move of the day is taken and left undone.
    Bench b(At({3, 3}, {2024, 5, 15}, 10, 0));
    // The first move sets the day's shift. The second, 15 minutes back, is answered kOk but not
    // carried out; the clock stays 10:15 and the reason is kept in lastRefusal.
    ASSERT_EQ(ClockShift(b.d, 1, 15), kOk);
    ASSERT_EQ(ClockShift(b.d, 0, 15), kOk);
    EXPECT_EQ(b.Time(), "2024.05.15 10:15");
    EXPECT_EQ(b.emu.Snapshot().lastRefusal, "Zegar przestawiono już tego dnia.");
}

// ---------------------------------------------------- counters and identity

TEST(IdentityFlow, RegisterNumberUniqueNumberAndDrawers) {
    State saroE = State::For({10, 1});
    saroE.reportsClock.registerNumber = 7;
    saroE.reportsClock.operatorCode = "AB";
    Bench b(saroE);
    int32_t kasa = -1;
    std::string text;
    // PrinterNumber returns the state's register number, 7, and operator code "AB".
    ASSERT_EQ(PrinterNumber(b.d, kasa, text), kOk);
    EXPECT_EQ(kasa, 7);
    EXPECT_EQ(text, "AB");
    // On this model ReadUniqueNumber gives the number with a blank and ten digits.
    // PReadUniqueNumber gives it without the blank and with eight digits.
    ASSERT_EQ(ReadUniqueNumber(b.d, text), kOk);
    EXPECT_EQ(text, "KLT 0012345678");
    ASSERT_EQ(PReadUniqueNumber(b.d, text), kOk);
    EXPECT_EQ(text, "KLT12345678");

    // Each pass first marks the drawer closed, so opening drawer 1, 2 or 3 shows as bit 0x08 of
    // status byte 150 going from set to clear, and lastDrawer records which one.
    for (int32_t drawer = 1; drawer <= 3; ++drawer) {
        b.emu.Update([](State &s) { s.drawerOpen = false; });
        EXPECT_NE(b.Status(150) & 0x08, 0) << "closed";
        ASSERT_EQ(OpenDrawer(b.d, drawer), kOk);
        EXPECT_EQ(b.Status(150) & 0x08, 0) << "open";
        EXPECT_EQ(b.emu.Snapshot().reportsClock.lastDrawer, drawer);
    }

    // The printers of the 8-digit number refuse command 0x65; the first
    // generation has no drawer.
    Bench saro(Model{7, 1});
    ASSERT_EQ(ReadUniqueNumber(saro.d, text), kOk);
    EXPECT_EQ(text, "KLT 12345678");
    // Model {7,1} takes exactly one 0x65 frame, and the driver still returns kOk with the
    // eight-digit form.
    EXPECT_EQ(saro.emu.CountOf(0x65), 1u);
    Bench first(Model{0, 0});
    EXPECT_EQ(OpenDrawer(first.d, 1), driver::kNak);
}

// --------------------------------------------------- SARO E family settings

TEST(SettingsFlow, NamedParametersRoundTripAndRefusals) {
    const struct {
        const char *name;
        Model model;
        bool write;
        const char *key;
        const char *value; // written, or read back
        int32_t result;
    } cases[] = {
        {"colour", {10, 2}, true, "tft.background.color", "2016", kOk},
        {"unknown name", {10, 2}, true, "tft.border.color", "1", kParameterNOutOfRange},
        {"no number", {10, 2}, true, "tft.font.color", "red", kParameterNOutOfRange},
        {"too large", {10, 2}, true, "tft.font.color", "65536", kParameterNOutOfRange},
        {"code page", {11, 2}, true, "code_page", "19", kOk},
        {"no TFT display", {10, 1}, true, "tft.font.color", "0", kParameterNOutOfRange},
        {"limit is read-only", {12, 1}, true, "daily.records.limit", "3000", kPrintPreviousData},
        {"limit", {12, 1}, false, "daily.records.limit", "2100", kOk},
        {"colour read", {11, 2}, false, "tft.font.total.color", "63488", kOk},
        {"unknown read", {10, 2}, false, "nothing", "", kParameterNOutOfRange},
        {"SARO", {7, 1}, false, "daily.records.limit", "", driver::kNak},
    };
    // Each case gets a fresh printer. Read cases start from "old", so a refused read must leave
    // the value empty. An accepted write is read back and must equal exactly what was written.
    // 65536, one past the largest 16-bit value, is refused, while 63488 reads back.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model);
        std::string value = "old";
        if (!c.write) {
            EXPECT_EQ(ReadParameter(b.d, c.key, value), c.result);
            EXPECT_EQ(value, c.value);
            continue;
        }
        // The refused writes include an unknown name, a non-number, a TFT colour on model {10,1}
        // and the read-only limit on {12,1}, which gets kPrintPreviousData.
        EXPECT_EQ(WriteParameter(b.d, c.key, c.value), c.result);
        if (c.result == kOk) {
            ASSERT_EQ(ReadParameter(b.d, c.key, value), kOk);
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(SettingsFlow, OptionFramesTakeEffectOnCommit) {
    Bench b(Model{11, 1});
    // %r reads an option, and %s stages one as key, LF, value. Staged values apply only after %c
    // with "s"; until then %r answers the old 9600.
    EXPECT_EQ(b.Frame({"%r", "MFB1", "ser.a.speed"}), "9600");
    b.Frame({"%s", "MFB1", "ser.a.speed", "LF", "19200"});
    EXPECT_EQ(b.Frame({"%r", "MFB1", "ser.a.speed"}), "9600") << "not yet committed";
    b.Frame({"%s", "MFB1", "service.date", "LF", "05-03-2027"});
    b.Frame({"%s", "MFB1", "invoice.copy_count", "LF", "2"});
    b.Frame({"%c", "MFB1", "s"});
    EXPECT_EQ(b.Frame({"%r", "MFB1", "ser.a.speed"}), "19200");
    EXPECT_EQ(b.Frame({"%r", "MFB1", "service.date"}), "05-03-2027");
    EXPECT_EQ(b.Frame({"%r", "MFB1", "invoice.copy_count"}), "2");

    const struct {
        const char *key;
        const char *value;
    } refused[] = {
        {"ser.a.speed", "1234"},
        {"cutter.option_pff", "2"},
        {"service.date", "31-02-2027"},
        {"no.such.option", "1"},
        {"service.phone", "012345678901234567890"},
    };
    // Each refusal is answered with NAK: a speed of 1234, cutter value 2, the nonexistent
    // 31-02-2027, an unknown key and a 21-character phone number.
    for (const auto &c : refused)
        b.Frame({"%s", "MFB1", c.key, "LF", c.value}, driver::kNak);
    // Committing with "x" and reading an unknown option are refused too.
    b.Frame({"%c", "MFB1", "x"}, driver::kNak);
    b.Frame({"%r", "MFB1", "no.such.option"}, driver::kNak);

    // The SARO E and SARO F E issue no invoices; the SARO knows no frames.
    Bench saroE(Model{10, 1});
    // Model {10,1} refuses the invoice option, and model {7,1} refuses frames altogether.
    saroE.Frame({"%s", "MFB1", "invoice.copy_count", "LF", "2"}, driver::kNak);
    Bench saro(Model{7, 1});
    saro.Frame({"%r", "MFB1", "ser.a.speed"}, driver::kNak);
}

TEST(SettingsFlow, CodesUserLineAndDayCounters) {
    State s = State::For({12, 1});
    // The line is stored in UTF-8. LR answers it in code page 852 with a trailing newline, hence
    // the Utf8ToCp852 conversion in the expected payload.
    s.reportsClock.extraUserLine = "Dziękujemy";
    s.reportsClock.invoicesCancelled = 12;
    Bench b(s);
    // "J" carries the operator code first, a blank, then the terminal code;
    // "Lo" answers them in the same order.
    b.Frame({"J", "AB1", "SP", "T42"});
    EXPECT_EQ(b.emu.Snapshot().reportsClock.frameOperator, "AB1");
    EXPECT_EQ(b.emu.Snapshot().reportsClock.frameTerminal, "T42");
    EXPECT_EQ(b.Frame({"Lo"}), "AB1\nT42");
    // A one-letter operator code and the swapped order (below) are both refused, and frameOperator
    // keeps AB1.
    b.Frame({"J", "A", "SP", "T42"}, driver::kNak);
    b.Frame({"J", "TERM0042", "SP", "AB1"}, driver::kNak); // a terminal code is no operator code
    EXPECT_EQ(b.emu.Snapshot().reportsClock.frameOperator, "AB1");
    const Bytes line = Utf8ToCp852("Dziękujemy");
    EXPECT_EQ(b.Frame({"LR"}), std::string(line.begin(), line.end()) + '\n');
    EXPECT_EQ(b.Frame({"LTday_n.rcpt_canc"}), "LT0");
    // The 12 cancelled invoices read back as LT12. Because that counter is not zero, the clock
    // shift is refused.
    EXPECT_EQ(b.Frame({"LTday_n.inv_canc"}), "LT12");
    EXPECT_EQ(ClockShift(b.d, 1, 10), kNonZeroReceiptCounter);
}

TEST(SettingsFlow, SdJournalPrintoutsByDatesAndNumbers) {
    const struct {
        std::vector<std::string_view> tokens;
        int32_t result;
        const char *title; // null: nothing printed
        const char *range;
    } cases[] = {
        {{"pSd01-05-24", "MFB1", "31-05-24"}, kOk, "RAPORT EJ SHA", "2024-05-01 - 2024-05-31"},
        {{"pCd30-04-24", "MFB1", "02-05-24"}, kOk, "RAPORT NOŚNIKA EJ", "2024-04-30 - 2024-05-02"},
        {{"pSn2", "MFB1", "3"}, kOk, "RAPORT EJ SHA", "2 - 3"},
        {{"pSd01-06-24", "MFB1", "30-06-24"}, driver::kNak, nullptr, nullptr},
        {{"pSn3", "MFB1", "2"}, driver::kNak, nullptr, nullptr},
        {{"pSd1-5-24", "MFB1", "31-05-24"}, driver::kNak, nullptr, nullptr},
    };
    // Model {10,1} on 2024-06-10 with the three records; each case builds its own frame on the
    // same printer.
    Bench b(WithThreeDays({10, 1}, {2024, 6, 10}));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tokens.front()));
        // MFB opens the frame and the case's tokens follow. Only adding MFE sends the frame, and
        // that call returns the printer's verdict.
        TextFrame f;
        AddFrameToken(b.d, f, "MFB");
        for (std::string_view t : c.tokens)
            AddFrameToken(b.d, f, t);
        // Dates are dd-mm-yy and numbers are from and to. A range without records, numbers 3 to 2
        // and one-digit day or month fields are all answered NAK with nothing printed.
        const std::size_t printed = b.emu.Journal().Count();
        EXPECT_EQ(AddFrameToken(b.d, f, "MFE"), c.result);
        if (!c.title) {
            EXPECT_EQ(b.emu.Journal().Count(), printed);
            continue;
        }
        EXPECT_TRUE(HasLineIgnoringIndent(b.LastDocument(), c.title)) << b.LastDocument();
        EXPECT_TRUE(HasRow(b.LastDocument(), "OKRES", c.range)) << b.LastDocument();
    }
    // With sdState 1 even a valid number range (1 to 3) is refused.
    b.emu.Update([](State &s) { s.sdState = 1; }); // no card
    b.Frame({"pSn1", "MFB1", "3"}, driver::kNak);
}

} // namespace
} // namespace kolta::emu
