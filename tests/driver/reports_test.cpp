// Reports: the blocks of the periodic reports, the result byte of command
// 0x31, the port settings of the long time-out, and every report against a
// scripted printer, including the reopening of the port around the periodic
// ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "driver/connection.h"
#include "driver/reports.h"
#include "driver/results.h"
#include "report_script.h"

namespace kolta::driver {
namespace {

using namespace testing_support;

// Copies a fixed-size block into a Bytes vector, so EXPECT_EQ can compare it with a Bytes literal
// and print both sides on failure.
template <std::size_t N> Bytes ToBytes(const std::array<uint8_t, N> &a) {
    return Bytes(a.begin(), a.end());
}

// Joins the parts in the order given; for example, Cat({{3}, block}) gives the mode byte 3
// followed by the twelve date digits.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// DateBlock and MonthBlock write each number as two decimal digits, tens first, so 31 gives 3,1
// and 5 gives 0,5. NumberBlock writes two 16-bit numbers low byte first: 300 = 0x012C gives
// 0x2C,0x01, and 1200 = 0x04B0 gives 0xB0,0x04.
TEST(PeriodicBlocks, DigitsAndNumbers) {
    EXPECT_EQ(ToBytes(DateBlock(5, 1, 31, 5, 2, 28)), (Bytes{0, 5, 0, 1, 3, 1, 0, 5, 0, 2, 2, 8}));
    EXPECT_EQ(ToBytes(DateBlock(26, 1, 5, 26, 1, 31)), (Bytes{2, 6, 0, 1, 0, 5, 2, 6, 0, 1, 3, 1}));
    EXPECT_EQ(ToBytes(DateBlock(99, 12, 31, 0, 1, 1)), (Bytes{9, 9, 1, 2, 3, 1, 0, 0, 0, 1, 0, 1}));
    EXPECT_EQ(ToBytes(MonthBlock(7, 11)), (Bytes{0, 7, 1, 1}));
    EXPECT_EQ(ToBytes(MonthBlock(50, 1)), (Bytes{5, 0, 0, 1}));
    EXPECT_EQ(ToBytes(NumberBlock(300, 1)), (Bytes{0x2C, 0x01, 0x01, 0x00}));
    EXPECT_EQ(ToBytes(NumberBlock(300, 1200)), (Bytes{0x2C, 0x01, 0xB0, 0x04}));
    // 0x12345 keeps only 0x2345, and -1 wraps to 0xFFFF.
    EXPECT_EQ(ToBytes(NumberBlock(0x12345, -1)), (Bytes{0x45, 0x23, 0xFF, 0xFF})) << "low 16 bits";
}

// Modes 0 and 3 carry a 12-byte date block, and modes 1, 2, 4 and 5 carry a 4-byte block. Modes 6
// and 7, and 255, report length 0, which PeriodicReportByMode treats as out of range. Result bytes
// 1 to 5 each map to their own error, while 0, 6 and 255 all count as kOk.
TEST(PeriodicBlocks, ModesAndResultBytes) {
    const std::size_t lengths[] = {12, 4, 4, 12, 4, 4, 0, 0};
    for (uint8_t mode = 0; mode < 8; ++mode)
        EXPECT_EQ(PeriodicPayloadLength(mode), lengths[mode]) << int(mode);
    EXPECT_EQ(PeriodicPayloadLength(255), 0u);
    const std::pair<uint8_t, int32_t> results[] = {
        {0, kOk},                {1, kBadReportDates},   {2, kNoReportsInPeriod},
        {3, kBadReportNumbers},  {4, kMonthNotFinished}, {5, kParameterNOutOfRange},
        {6, kOk},                {255, kOk},
    };
    for (auto [byte, result] : results)
        EXPECT_EQ(PeriodicResult(byte), result) << int(byte);
}

// When the shell names both a port and a baud rate, the tool's port is used with the tool's write
// time-out. The long read time-out is 90 s, and the second case keeps the tool's 120 s. Otherwise
// the last open of the link decides, and with neither there is no setting.
TEST(ReportPort, SettingsOfTheLongTimeOut) {
    struct Case {
        uint8_t comPort;
        uint32_t baudRate;
        int32_t toolWrite, toolRead;
        uint32_t openBaud; // the caller's own open of COM4 (0: none)
        uint16_t openWrite, openRead;
        // longer is what ReportPortSettings(d, true) must give, and normal is what it must give
        // for false.
        std::optional<PortSettings> longer, normal;
    };
    const Case cases[] = {
        // The service tool's port, with its own time-outs.
        {2, 19200, 3, 5, 0, 0, 0, PortSettings{2, 19200, 3, 90}, PortSettings{2, 19200, 3, 5}},
        {2, 19200, 10, 120, 38400, 7, 7, PortSettings{2, 19200, 10, 120},
         PortSettings{2, 19200, 10, 120}},
        // A point-of-sale program: the port as it opened it, with its time-outs.
        {0, 9600, 3, 5, 38400, 7, 7, PortSettings{4, 38400, 7, 90}, PortSettings{4, 38400, 7, 7}},
        {2, 0, 3, 5, 38400, 2, 6, PortSettings{4, 38400, 2, 90}, PortSettings{4, 38400, 2, 6}},
        // Nothing known: the port stays as it is.
        {0, 0, 3, 5, 0, 0, 0, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.comPort) << "/" << c.baudRate << " "
                                        << c.openBaud);
        RecordingShell shell;
        shell.comPort = c.comPort;
        shell.baudRate = c.baudRate;
        Driver d;
        d.SetShell(&shell);
        d.ToolWriteTimeoutSec = c.toolWrite;
        d.ToolReadTimeoutSec = c.toolRead;
        Pty pty;
        // Only cases with openBaud set leave a recorded open. The line is bound as port 4, which
        // is why those expectations name port 4.
        if (c.openBaud != 0) {
            ASSERT_EQ(d.link.OpenComm(pty.Bind(4), c.openBaud, c.openWrite, c.openRead), 0);
            d.link.CloseComm(); // what counts is how it was opened last
        }
        // true asks for the settings of the long time-out used while a periodic report prints, and
        // false asks for the settings to return to afterwards.
        EXPECT_EQ(ReportPortSettings(d, true), c.longer);
        EXPECT_EQ(ReportPortSettings(d, false), c.normal);
    }
}

// A second line, bound as port 2, lets a test see which bytes went to the caller's port before a
// periodic report and which went to the tool's port during it.
class ReportsTest : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        port2 = other.Bind(2);
    }
    // The service tool chose COM2: the periodic reports reopen the port there.
    void ToolChoosesCom2() {
        // With both comPort and baudRate non-zero, ReportPortSettings picks the tool's port. The
        // periodic reports then reopen on other instead of pty.
        shell.comPort = port2;
        shell.baudRate = 9600;
    }

    Pty other;
    uint8_t port2 = 0;
};

// Each printed report first finds the printer idle, then has its command acknowledged, then waits
// for the print. The names-and-rates printout skips the first check. Progress texts are compared
// only where one is given.
TEST_F(ReportsTest, PrintedReportsCheckAskAndWait) {
    const struct {
        std::function<int32_t(Driver &)> report;
        uint8_t command;
        const char *progress;
    } cases[] = {
        {LockedArticlesReport, 0x22, "Raport nazw towar\xF3w zablokowanych..."},
        {PrinterStatusReport, 0x26, "Raport stanu drukarki..."},
        {FinancialTaxReport, 0x2B, "Raport dobowy..."},
        {NamesRatesPrint, 0x00, nullptr},
    };
    Open(3);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.command));
        shell.progress.clear();
        // A fresh Printer per case starts with an empty expected record, so Done checks only this
        // case's bytes.
        Printer p(pty);
        if (c.command != 0)
            p.PrintDone(3, false).Acked(c.command);
        else
            p.Expect({kE, 0x51}); // the names-and-rates printout: no answer, then the wait
        // Type 3 is not 7 or 8, so this wait also expects status 148.
        p.PrintDone(3, true).Start();
        EXPECT_EQ(c.report(d), kOk);
        EXPECT_TRUE(p.Done());
        if (c.progress != nullptr) {
            EXPECT_EQ(shell.progress.front(), c.progress);
        }
    }
}

// The script ends at the NAK, so Done fails if the driver went on to wait for a print after the
// refusal.
TEST_F(ReportsTest, ReportRefusedByThePrinterIsNotWaitedFor) {
    Open(3);
    Printer p(pty);
    p.PrintDone(3, false).Refused(0x26).Start();
    EXPECT_EQ(PrinterStatusReport(d), kNak);
    EXPECT_TRUE(p.Done());
}

// Types 7, 10 and 2 with Zerowy 1 skip the 0x66 counter. Types 0 and 5 ask for it even with Zerowy
// 1, and so does type 7 with Zerowy 0. A counter of {0,0} stops the report, while {1,0} or {0,1}
// lets it go on.
TEST_F(ReportsTest, DailyReportCountsReceiptsUnlessAZeroReportIsAllowed) {
    const struct {
        uint8_t type;
        int32_t zerowy;
        std::optional<Bytes> counter; // answer to 0x66, when it is asked
        int32_t result;
    } cases[] = {
        {7, 1, std::nullopt, kOk},
        {10, 1, std::nullopt, kOk},
        {2, 1, std::nullopt, kOk},
        {0, 1, Bytes{0, 0}, kZeroReceiptCounter},
        {5, 1, Bytes{0, 0}, kZeroReceiptCounter},
        {7, 0, Bytes{0, 0}, kZeroReceiptCounter},
        {3, 0, Bytes{1, 0}, kOk},
        {0, 1, Bytes{0, 1}, kOk},
    };
    Open();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " Zerowy " << c.zerowy);
        d.DeviceType = c.type;
        shell.progress.clear();
        Printer p(pty);
        p.PrintDone(c.type, false);
        if (c.counter)
            p.Acked(0x66, *c.counter);
        // Only the successful cases expect ESC 0x25 and the wait. A zero counter returns before
        // the report command is sent.
        if (c.result == kOk)
            p.Acked(0x25).PrintDone(c.type, true);
        p.Start();
        EXPECT_EQ(DailyReport(d, c.zerowy), c.result);
        EXPECT_TRUE(p.Done());
        // The progress text is shown first, even when the report stops at the counter.
        EXPECT_EQ(shell.progress.front(), "Raport dobowy...");
    }
}

// Status 148 is read before anything else: 0x10 gives kCmosErased even when 0x80 is also set
// (0x90), and 0x80 alone gives kNoControllerLink. The open-receipt refusal comes only after that
// read, and the low bits 0x0F do not stop the report.
TEST_F(ReportsTest, FixedDescriptionsLookAtTheCmosAndTheControllerFirst) {
    const struct {
        uint8_t s148;
        bool receiptOpen;
        int32_t result;
    } cases[] = {
        {0x10, false, kCmosErased},
        {0x80, false, kNoControllerLink},
        {0x90, false, kCmosErased},
        {0x00, true, kReceiptOpen},
        {0x0F, false, kOk},
    };
    Open(3);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.s148));
        d.ReceiptOpen = c.receiptOpen;
        Printer p(pty);
        p.Status(148, c.s148);
        if (c.result == kOk)
            p.PrintDone(3, false).Acked(0x30).PrintDone(3, true);
        p.Start();
        EXPECT_EQ(FixedDescriptionsReport(d), c.result);
        EXPECT_TRUE(p.Done());
    }
}

// The idle check runs on the caller's line. The port is then reopened on the tool's line, where
// Szczegolowy 1 selects command 0x28, followed by the two dates as digits.
TEST_F(ReportsTest, PeriodReportRunsOnTheToolsPortWithTheDateDigits) {
    Open(3);
    ToolChoosesCom2();
    Printer before(pty), during(other);
    before.PrintDone(3, false).Start();
    during.Acked(0x28).Expect({0, 5, 0, 1, 3, 1, 0, 5, 0, 2, 2, 8}).PrintDone(3, true).Start();
    EXPECT_EQ(PeriodReport(d, 1, 5, 1, 31, 5, 2, 28), kOk);
    EXPECT_TRUE(before.Done());
    EXPECT_TRUE(during.Done());
    EXPECT_EQ(shell.progress.front(), "Raport okresowy...");
}

// A refused 0x29 returns kNak, but the port must still be reopened with its normal settings. The
// later Ask proves this by getting its answer on the tool's line.
TEST_F(ReportsTest, FailedPeriodReportLeavesThePortOpenAgain) {
    Open(3);
    ToolChoosesCom2();
    Printer before(pty), during(other);
    before.PrintDone(3, false).Start();
    during.Refused(0x29).Start();
    EXPECT_EQ(PeriodReport(d, 0, 26, 1, 5, 26, 1, 31), kNak);
    EXPECT_TRUE(before.Done());
    EXPECT_TRUE(during.Done());

    Printer after(other);
    after.Acked(0x66, {1, 0}).Start();
    EXPECT_EQ(Ask(d, 0x66, 3), kOk) << "the port is open again, on the tool's port";
    EXPECT_TRUE(after.Done());
}

// With no tool port named, the report reopens the port from its last open. After the print,
// LastOpen must again show the caller's settings rather than the long read time-out.
TEST_F(ReportsTest, PointOfSalePeriodReportReopensItsOwnPort) {
    Open(3); // as the caller opened it: 9600 bit/s, 2 s both ways
    Printer p(pty);
    p.PrintDone(3, false).Acked(0x29).Expect({0, 0, 0, 1, 0, 1, 9, 9, 1, 2, 3, 1});
    p.PrintDone(3, true).Start();
    EXPECT_EQ(PeriodReport(d, 0, 0, 1, 1, 99, 12, 31), kOk);
    EXPECT_TRUE(p.Done());
    const serial::OpenSettings now = d.link.LastOpen();
    EXPECT_TRUE(d.link.IsOpen());
    EXPECT_EQ(now.port, port);
    EXPECT_EQ(now.readTimeoutSec, 2) << "the normal time-out is back";
    EXPECT_EQ(now.writeTimeoutSec, 2);
    EXPECT_EQ(now.baudRate, 9600u);
}

// Pointing the environment entry for this port at a path that does not exist makes the reopen
// fail. The report then returns the open's error, leaves the link closed and clears Initialised.
TEST_F(ReportsTest, PortThatWillNotReopenIsReportedAndReopenedLater) {
    Open(3);
    d.PortNumber = port; // as CommunicationInit leaves it
    const std::string var = "KOLTA_COM" + std::to_string(port);
    ASSERT_EQ(setenv(var.c_str(), "/nonexistent/kolta-line", 1), 0);
    Printer before(pty);
    before.PrintDone(3, false).Start();
    const int32_t r = PeriodReport(d, 1, 5, 1, 31, 5, 2, 28);
    EXPECT_TRUE(before.Done());
    EXPECT_EQ(r, serial::kOpenNotFound) << "the open's own failure";
    EXPECT_FALSE(d.link.IsOpen());
    EXPECT_FALSE(d.Initialised) << "the next operation opens the port again";
    pty.Bind(port);
}

// Here all bytes, including the date digits, stay on the caller's line pty.
TEST_F(ReportsTest, PeriodReportWithoutTheToolStaysOnTheCallersPort) {
    Open(3);
    Printer p(pty);
    p.PrintDone(3, false).Acked(0x28).Expect({0, 5, 0, 1, 3, 1, 0, 5, 0, 2, 2, 8});
    p.PrintDone(3, true).Start();
    EXPECT_EQ(PeriodReport(d, 1, 5, 1, 31, 5, 2, 28), kOk);
    EXPECT_TRUE(p.Done());
}

// Bad inputs here are month 13 or 0, day 0 or 32, year 100 or -1, and detail flags 2 and -1. For
// PeriodicReportByMode, mode 6 has no payload, mode 0 needs 12 bytes and mode 4 needs 4. Neither
// line may see a byte, so all these checks come before the idle check.
TEST_F(ReportsTest, PeriodicArgumentsOutOfRangeSendNothing) {
    Open(3);
    ToolChoosesCom2();
    const struct {
        int32_t szczegolowy, rok1, miesiac1, dzien1, rok2, miesiac2, dzien2;
    } period[] = {
        {1, 5, 1, 31, 5, 13, 28}, {1, 5, 1, 0, 5, 2, 28},  {1, 100, 1, 1, 5, 2, 28},
        {1, 5, 1, 1, -1, 2, 28},  {1, 5, 0, 1, 5, 2, 28},  {1, 5, 1, 1, 5, 2, 32},
        {2, 5, 1, 31, 5, 2, 28},  {-1, 5, 1, 31, 5, 2, 28},
    };
    for (const auto &c : period)
        EXPECT_EQ(PeriodReport(d, c.szczegolowy, c.rok1, c.miesiac1, c.dzien1, c.rok2, c.miesiac2,
                               c.dzien2),
                  kParameterOutOfRange);
    EXPECT_EQ(MonthlyReport(d, 2, 7, 11), kParameterOutOfRange);
    EXPECT_EQ(MonthlyReport(d, 0, 100, 11), kParameterOutOfRange);
    EXPECT_EQ(MonthlyReport(d, 0, 7, -1), kParameterOutOfRange);
    EXPECT_EQ(MonthlyReport(d, 0, 7, 0), kParameterOutOfRange);
    EXPECT_EQ(MonthlyReport(d, 1, 7, 13), kParameterOutOfRange);
    EXPECT_EQ(NumberReport(d, 3, 1, 2), kParameterOutOfRange);
    const Bytes four(4, 1), twelve(12, 1);
    EXPECT_EQ(PeriodicReportByMode(d, 6, four), kParameterOutOfRange);
    EXPECT_EQ(PeriodicReportByMode(d, 0, four), kParameterOutOfRange);
    EXPECT_EQ(PeriodicReportByMode(d, 4, twelve), kParameterOutOfRange);
    EXPECT_TRUE(NothingSent(pty));
    EXPECT_TRUE(NothingSent(other));
}

// The printer acknowledges the command before it has the dates and answers
// nothing after them: a period that ends before it begins would print nothing
// and still look done.
TEST_F(ReportsTest, PeriodEndingBeforeItBeginsIsRefusedBeforeSending) {
    // Dates are compared year, then month, then day, with years 0 to 99.
    Open(3);
    ToolChoosesCom2();
    const struct {
        int32_t rok1, miesiac1, dzien1, rok2, miesiac2, dzien2;
    } reversed[] = {
        {5, 2, 28, 5, 1, 31}, {5, 1, 2, 5, 1, 1}, {6, 1, 1, 5, 12, 31},
        {99, 12, 31, 0, 1, 1}, // 2099 to 2000
    };
    // Each reversed period is refused with kBadReportDates before anything is sent.
    for (const auto &c : reversed)
        EXPECT_EQ(PeriodReport(d, 1, c.rok1, c.miesiac1, c.dzien1, c.rok2, c.miesiac2, c.dzien2),
                  kBadReportDates)
            << c.rok1 << "-" << c.miesiac1 << "-" << c.dzien1;
    EXPECT_TRUE(NothingSent(pty));
    EXPECT_TRUE(NothingSent(other));

    // One day is a period of its own.
    Printer before(pty), during(other);
    before.PrintDone(3, false).Start();
    during.Acked(0x29).Expect({2, 6, 0, 3, 0, 9, 2, 6, 0, 3, 0, 9}).PrintDone(3, true).Start();
    EXPECT_EQ(PeriodReport(d, 0, 26, 3, 9, 26, 3, 9), kOk);
    EXPECT_TRUE(before.Done());
    EXPECT_TRUE(during.Done());
}

// Unlike PeriodReport, the monthly report identifies the printer on the caller's line instead of
// running the idle check. Its first argument 0 becomes mode byte 5 before the month digits, and
// the result byte 0 maps to kOk.
TEST_F(ReportsTest, MonthlyReportSendsModeAndMonthDigits) {
    Open(3);
    ToolChoosesCom2();
    Printer before(pty), during(other);
    before.Identify(3).Start();
    during.Acked(0x31).Expect({5, 0, 7, 1, 1}).Send({0}).PrintDone(3, true).Start();
    EXPECT_EQ(MonthlyReport(d, 0, 7, 11), kOk);
    EXPECT_TRUE(before.Done());
    EXPECT_TRUE(during.Done());
    EXPECT_EQ(shell.progress.front(), "Raport miesi\xEA" "czny...");
}

// Mode argument 1 goes out as mode byte 1, followed by NumberBlock(300, 1). The result byte 3 then
// maps to kBadReportNumbers.
TEST_F(ReportsTest, NumberReportMapsTheResultByte) {
    Open(3);
    Printer p(pty);
    p.Identify(6).Acked(0x31).Expect({1, 0x2C, 0x01, 0x01, 0x00}).Send({3}).Start();
    EXPECT_EQ(NumberReport(d, 1, 300, 1), kBadReportNumbers);
    EXPECT_TRUE(p.Done());
}

// The 1 s read time-out keeps the rest of the exchange short. Argument 1 becomes mode byte 2 here.
TEST_F(ReportsTest, MissingResultByteGives21) {
    Open(3, 1);
    Printer p(pty);
    // The line goes dead where the result byte should come (silence would take
    // the whole long time-out to show).
    p.Identify(7).Acked(0x31).Expect({2, 0, 7, 1, 1}).HangUp().Start();
    EXPECT_EQ(MonthlyReport(d, 1, 7, 11), kReadTimeout);
    EXPECT_TRUE(p.Done());
}

// Each of the two reports identifies the printer once and refuses these types before sending 0x31,
// hence the two Identify steps and nothing else.
TEST_F(ReportsTest, MonthlyAndNumberReportsOnlyOnPrintersThatHaveThem) {
    Open(3);
    for (uint8_t type : {0, 1, 2, 4, 5, 10, 11, 12}) {
        SCOPED_TRACE(int(type));
        Printer p(pty);
        p.Identify(type).Identify(type).Start();
        EXPECT_EQ(MonthlyReport(d, 1, 7, 11), kNotForThisDevice);
        EXPECT_EQ(NumberReport(d, 0, 1, 2), kNotForThisDevice);
        EXPECT_TRUE(p.Done());
    }
}

// On type 7, the status bytes 155, 148, 149 and 150 are read first, and 0x0B passes. Two idle
// checks follow before ESC 0x31, the mode byte and the block.
TEST_F(ReportsTest, ReportByModeChecksThePrinterFirst) {
    Open(7);
    Printer p(pty);
    p.Status(155, 0x0B).Status(148, 0).Status(149, 0).Status(150, 0); // conditions
    p.PrintDone(7, false);                                             // their closing check
    p.PrintDone(7, false);                                             // the report's own
    const Bytes block = {2, 6, 0, 1, 0, 5, 2, 6, 0, 1, 3, 1};
    p.Acked(0x31).Expect(Cat({{3}, block})).Send({0}).PrintDone(7, true).Start();
    EXPECT_EQ(PeriodicReportByMode(d, 3, block), kOk);
    EXPECT_TRUE(p.Done());
}

// Status 155 of 0x03 instead of 0x0B ends the call with kTrainingMode right after the four status
// reads, before any idle check.
TEST_F(ReportsTest, ReportByModeInTrainingModeGives228) {
    Open(7);
    Printer p(pty);
    p.Status(155, 0x03).Status(148, 0).Status(149, 0).Status(150, 0).Start();
    EXPECT_EQ(PeriodicReportByMode(d, 1, NumberBlock(300, 1200)), kTrainingMode);
    EXPECT_TRUE(p.Done());
}

// Each record is its letter followed by the name padded with spaces to 28 bytes, so a 10-character
// name gets 18 spaces. Records refused for too few non-space characters send nothing, which is why
// the script holds only two.
TEST_F(ReportsTest, NamesAndRatesRecords) {
    Open(3);
    Printer p(pty);
    p.Acked(0x3F);
    const std::string kawa = "Kawa miela"; // ten characters
    p.Expect(Cat({{0x42}, Bytes(kawa.begin(), kawa.end()), Bytes(18, ' ')}));
    // Only the first 28 characters of a long name go.
    p.Expect(Cat({{'A'}, Bytes(28, 'x')}));
    p.Start();
    EXPECT_EQ(NamesRatesBegin(d), kOk);
    EXPECT_EQ(NamesRatesRecord(d, kawa, 'B'), kOk);
    EXPECT_EQ(NamesRatesRecord(d, std::string(45, 'x'), 'A'), kOk);
    EXPECT_EQ(NamesRatesRecord(d, "ab  cd", 'A'), kTooFewSignificant) << "4 significant on type 3";
    d.DeviceType = 0;
    EXPECT_EQ(NamesRatesRecord(d, "Kawa miel", 'A'), kTooFewSignificant) << "10 needed on type 0";
    EXPECT_TRUE(p.Done());
}

// The records go raw and unanswered: a letter byte of 27 would put ESC and the
// name's first byte on the line as a command (ESC '%' is the daily report).
TEST_F(ReportsTest, NamesAndRatesRecordsTakeOnlyRateLettersAndPrintableNames) {
    // ESC, '@', 'H', lowercase letters, NUL and digits are all refused as rate letters, while 'A',
    // 'B' and 'G' are taken. Names holding a newline or ESC are refused too.
    Open(3);
    for (char letter : {'\x1B', '@', 'H', 'a', '\0', '1'})
        EXPECT_EQ(NamesRatesRecord(d, "%Kawa mielona", letter), kParameterOutOfRange)
            << int(letter);
    EXPECT_EQ(NamesRatesRecord(d, "Kawa\nmielona", 'A'), kParameterOutOfRange);
    EXPECT_EQ(NamesRatesRecord(d, "Kawa mielona\x1B%", 'B'), kParameterOutOfRange);
    EXPECT_TRUE(NothingSent());

    // The 12-character name is padded with 16 spaces to make 28.
    Printer p(pty);
    const std::string name = "Kawa mielona";
    p.Expect(Cat({{'G'}, Bytes(name.begin(), name.end()), Bytes(16, ' ')})).Start();
    EXPECT_EQ(NamesRatesRecord(d, name, 'G'), kOk);
    EXPECT_TRUE(p.Done());
}

// With ReceiptOpen set, every call listed returns kReceiptOpen without a single byte reaching
// either line, not even a status query.
TEST_F(ReportsTest, EveryReportRefusesDuringAReceipt) {
    Open(3);
    ToolChoosesCom2();
    d.ReceiptOpen = true;
    const Bytes four(4, 1);
    EXPECT_EQ(DailyReport(d, 1), kReceiptOpen);
    EXPECT_EQ(FinancialTaxReport(d), kReceiptOpen);
    EXPECT_EQ(LockedArticlesReport(d), kReceiptOpen);
    EXPECT_EQ(PrinterStatusReport(d), kReceiptOpen);
    EXPECT_EQ(PeriodReport(d, 1, 5, 1, 31, 5, 2, 28), kReceiptOpen);
    EXPECT_EQ(MonthlyReport(d, 1, 7, 11), kReceiptOpen);
    EXPECT_EQ(NumberReport(d, 1, 1, 2), kReceiptOpen);
    EXPECT_EQ(PeriodicReportByMode(d, 1, four), kReceiptOpen);
    EXPECT_EQ(NamesRatesBegin(d), kReceiptOpen);
    EXPECT_EQ(NamesRatesRecord(d, "Kawa mielona", 'A'), kReceiptOpen);
    EXPECT_EQ(NamesRatesPrint(d), kReceiptOpen);
    EXPECT_TRUE(NothingSent(pty));
    EXPECT_TRUE(NothingSent(other));
}

} // namespace
} // namespace kolta::driver
