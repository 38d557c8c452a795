/*
 * Asks the printer for the reports it prints itself and, where a printout follows, waits until it
 * is done. Each operation starts with StartOperation or OpenGuard, checks its arguments and
 * sometimes the device type, then sends through Ask, SendData, PrintCommand or the command 0x31
 * path. It ends with PrintControl in wait mode where a printout follows. Reports by dates (0x28,
 * 0x29) and by command 0x31 send under WithLongTimeout. That helper reopens the port with a longer
 * read time-out taken from ReportPortSettings, then reopens it with the normal settings.
 * PrintControl in check mode comes before most report commands, so a printer that is not ready
 * stops the report first.
 */
#include "reports.h"

#include <algorithm>

#include "connection.h"
#include "receipts.h"
#include "results.h"
#include "supervision.h"
#include "texts.h"

namespace kolta::driver {

namespace {

// Clamps to what a uint16_t time-out field holds: -5 gives 0 and 70000 gives 65535.
uint16_t Seconds(int32_t seconds) {
    return static_cast<uint16_t>(std::clamp<int32_t>(seconds, 0, 0xFFFF));
}

// Tens and Units split a two-digit value into its digits, so 24 gives 2 and 4. Callers check that
// the value lies in 0..99 first, because a larger value gives a tens digit above 9.
uint8_t Tens(int32_t v) { return static_cast<uint8_t>(v / 10); }
uint8_t Units(int32_t v) { return static_cast<uint8_t>(v % 10); }
bool TwoDigits(int32_t v) { return v >= 0 && v <= 99; }
bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// A date of the periodic reports as one comparable number; two-digit years are
// 20YY, as the printer's clock reads them.
int32_t DateKey(int32_t rok, int32_t miesiac, int32_t dzien) {
    // Month times 100 and day below 100 keep the fields apart, so comparing the numbers compares
    // the dates. For example, 5, 12, 31 gives 20051231, which is less than 20060101 from 6, 1, 1.
    return (2000 + rok) * 10000 + miesiac * 100 + dzien;
}

// The models that may print a daily report without sales since the last one.
bool ZeroReportAllowed(uint8_t type) {
    // Any type not listed, unknown ones included, has the receipt counter checked before its daily
    // report.
    switch (type) {
    case 2: case 3: case 6: case 7: case 8: case 9: case 10: case 11: case 12: return true;
    default: return false;
    }
}

// The models that know command 0x31.
bool KnowsPeriodicCommand(uint8_t type) {
    return type == 3 || type == 6 || type == 7 || type == 8 || type == 9;
}

// Both port buffers are purged before the close. A failed close is returned and the port is not
// opened again; otherwise the result of the open is the result.
int32_t Reopen(Driver &d, const PortSettings &s) {
    // A port the program is closing stays closed.
    if (!MayOpenByItself(d))
        return kNoPortNumber;
    d.link.PurgeBoth();
    if (int32_t r = d.link.CloseComm(); r != 0)
        return r;
    return d.link.OpenComm(s.Port, s.BaudRate, s.WriteTimeoutSec, s.ReadTimeoutSec);
}

// Runs a periodic report's exchange with the long read time-out: the printer
// may work on the report for a long while before it answers. The normal
// time-out is put back whatever the exchange gave; the exchange's failure
// wins over a failure to put it back.
template <class Exchange> int32_t WithLongTimeout(Driver &d, Exchange exchange) {
    // Both settings are taken before any reopen, so the normal ones describe the port as it was
    // before this exchange.
    const auto longer = ReportPortSettings(d, true);
    const auto normal = ReportPortSettings(d, false);
    // With no known port the exchange runs on the port as it is, with its current time-outs.
    if (!longer || !normal)
        return exchange();
    int32_t r = Reopen(d, *longer);
    // The exchange runs only if the reopen with the long time-out succeeded. The normal settings
    // are put back either way.
    if (r == kOk)
        r = exchange();
    const int32_t restored = Reopen(d, *normal);
    // A point-of-sale program's port that would not open again is reopened
    // by the next operation, as after a failed CommunicationInit.
    if (restored != kOk && d.PortNumber != 0 && d.PortNumber == normal->Port)
        d.Initialised = false;
    return r != kOk ? r : restored;
}

// Command 0x31 with its mode and payload, then the result byte.
int32_t Periodic(Driver &d, uint8_t mode, std::span<const uint8_t> payload) {
    // The mode goes in the first byte and the payload right after it. The sent length is 1 plus
    // the payload size: 5 for a month or number block, 13 for dates.
    d.ex.SendBuffer[0] = mode;
    std::copy(payload.begin(), payload.end(), d.ex.SendBuffer.begin() + 1);
    uint8_t resultByte = 0;
    const int32_t r = WithLongTimeout(d, [&] {
        d.ex.ExchangeEx(kCmdPeriodic, 1, 1, static_cast<uint16_t>(1 + payload.size()));
        // The result byte is copied inside the exchange, before the port is reopened with its
        // normal settings.
        resultByte = d.ex.AnswerBuffer[0];
        return static_cast<int32_t>(d.ex.LastResult);
    });
    if (r != kOk)
        return r;
    // A non-zero result byte is mapped to its refusal code, and no printout is waited for.
    if (resultByte != 0)
        return PeriodicResult(resultByte);
    // The report was accepted, so this waits under the normal time-out until the printer has
    // printed it.
    return PrintControl(d, kModeWait, d.DeviceType);
}

// The shared path of the reports that take no arguments: progress text, the port check, then the
// print command.
int32_t PrintedReport(Driver &d, std::string_view progress, uint8_t command) {
    ShowProgress(d, progress);
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    return PrintCommand(d, command);
}

} // namespace

// For example, 24, 3, 5 and 24, 12, 31 give the digits 2 4 0 3 0 5 2 4 1 2 3 1.
std::array<uint8_t, 12> DateBlock(int32_t rok1, int32_t miesiac1, int32_t dzien1, int32_t rok2,
                                  int32_t miesiac2, int32_t dzien2) {
    return {Tens(rok1), Units(rok1), Tens(miesiac1), Units(miesiac1), Tens(dzien1), Units(dzien1),
            Tens(rok2), Units(rok2), Tens(miesiac2), Units(miesiac2), Tens(dzien2), Units(dzien2)};
}

std::array<uint8_t, 4> MonthBlock(int32_t rok, int32_t miesiac) {
    return {Tens(rok), Units(rok), Tens(miesiac), Units(miesiac)};
}

// For example, od 300 (0x012C) and doNumer 5 give 0x2C 0x01 0x05 0x00. A number above 65535 keeps
// only its low 16 bits.
std::array<uint8_t, 4> NumberBlock(int32_t od, int32_t doNumer) {
    const auto u1 = static_cast<uint32_t>(od), u2 = static_cast<uint32_t>(doNumer);
    return {static_cast<uint8_t>(u1 & 0xFF), static_cast<uint8_t>((u1 >> 8) & 0xFF),
            static_cast<uint8_t>(u2 & 0xFF), static_cast<uint8_t>((u2 >> 8) & 0xFF)};
}

// An unknown mode gives 0, which PeriodicReportByMode refuses before it opens anything.
std::size_t PeriodicPayloadLength(uint8_t mode) {
    switch (mode) {
    case kPeriodicDetailedDates: case kPeriodicShortDates: return 12;
    case kPeriodicDetailedNumbers: case kPeriodicShortNumbers:
    case kPeriodicDetailedMonth: case kPeriodicShortMonth: return 4;
    default: return 0;
    }
}

// The refusal bytes 1..5 become 219..223 in order. Any other byte gives kOk.
int32_t PeriodicResult(uint8_t resultByte) {
    switch (resultByte) {
    case 1: return kBadReportDates;
    case 2: return kNoReportsInPeriod;
    case 3: return kBadReportNumbers;
    case 4: return kMonthNotFinished;
    case 5: return kParameterNOutOfRange;
    default: return kOk;
    }
}

std::optional<PortSettings> ReportPortSettings(Driver &d, bool longTimeout) {
    // The time-outs are clamped to 0..65535. With the long time-out, the read time-out is at least
    // kLongReadTimeoutSec but a longer configured one is kept: 30 becomes 90 and 120 stays 120.
    auto with = [&](uint8_t port, uint32_t baud, int32_t writeSec, int32_t readSec) {
        const uint16_t read = Seconds(readSec);
        return PortSettings{port, baud, Seconds(writeSec),
                            longTimeout ? std::max(kLongReadTimeoutSec, read) : read};
    };
    const Shell &host = d.Host();
    // A service tool's port and speed come first when both are set, together with the driver's
    // tool time-outs.
    if (host.ComPort() != 0 && host.BaudRate() != 0)
        return with(host.ComPort(), host.BaudRate(), d.ToolWriteTimeoutSec, d.ToolReadTimeoutSec);
    // A point-of-sale program: the port as it opened it last (CommunicationInit,
    // the open on demand or OpenPort), with the same time-outs.
    const serial::OpenSettings last = d.link.LastOpen();
    // Port 0 means no open is recorded, so there is nothing to reopen.
    if (last.port != 0)
        return with(last.port, last.baudRate, last.writeTimeoutSec, last.readTimeoutSec);
    return std::nullopt;
}

int32_t DailyReport(Driver &d, int32_t zerowy) {
    if (int32_t r = StartOperation(d, texts::kDailyReport.view(), true); r != kOk)
        return r;
    if (int32_t r = PrintControl(d, kModeCheck, d.DeviceType); r != kOk)
        return r;
    // The receipt counter is read unless a zero report is both asked for and allowed for this
    // type. Two zero counter bytes mean no sales since the last report, and the report is refused
    // before its command is sent.
    if (zerowy == 0 || !ZeroReportAllowed(d.DeviceType)) {
        if (int32_t r = Ask(d, kCmdReceiptCounter, 3); r != kOk)
            return r;
        if (d.ex.AnswerBuffer[0] == 0 && d.ex.AnswerBuffer[1] == 0)
            return kZeroReceiptCounter;
    }
    if (int32_t r = Ask(d, kCmdDailyReport, 1); r != kOk)
        return r;
    return PrintControl(d, kModeWait, d.DeviceType);
}

int32_t FinancialTaxReport(Driver &d) {
    return PrintedReport(d, texts::kDailyReport.view(), kCmdFinancialTaxReport);
}

int32_t LockedArticlesReport(Driver &d) {
    return PrintedReport(d, texts::kLockedArticlesReport.view(), kCmdLockedArticlesReport);
}

int32_t PrinterStatusReport(Driver &d) {
    return PrintedReport(d, texts::kPrinterStatusReport.view(), kCmdPrinterStatusReport);
}

int32_t FixedDescriptionsReport(Driver &d) {
    ShowProgress(d, texts::kFixedDescriptionsReport.view());
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    uint8_t s148 = 0;
    // Status 148 is checked before the print command. Bit 4 gives kCmosErased and bit 7 gives
    // kNoControllerLink; the CMOS check wins when both bits are set.
    if (int32_t r = ReadStatus(d, 148, s148); r != kOk)
        return r;
    if (s148 & 0x10)
        return kCmosErased;
    if (s148 & 0x80)
        return kNoControllerLink;
    return PrintCommand(d, kCmdFixedDescriptionsReport);
}

int32_t PeriodReport(Driver &d, int32_t szczegolowy, int32_t rok1, int32_t miesiac1,
                     int32_t dzien1, int32_t rok2, int32_t miesiac2, int32_t dzien2) {
    if (int32_t r = StartOperation(d, texts::kPeriodReport.view(), true); r != kOk)
        return r;
    // The arguments are checked after StartOperation but before any printer command. A day up to
    // 31 passes in every month.
    if ((szczegolowy != 0 && szczegolowy != 1) || !InRange(rok1, 0, 99) ||
        !InRange(rok2, 0, 99) || !InRange(miesiac1, 1, 12) || !InRange(miesiac2, 1, 12) ||
        !InRange(dzien1, 1, 31) || !InRange(dzien2, 1, 31))
        return kParameterOutOfRange;
    // The printer acknowledges the command before it has the dates and says
    // nothing after them: a period that ends before it begins would print
    // nothing and look done.
    if (DateKey(rok2, miesiac2, dzien2) < DateKey(rok1, miesiac1, dzien1))
        return kBadReportDates;
    // The printer's state is checked under the normal time-out, before the port is reopened.
    if (int32_t r = PrintControl(d, kModeCheck, d.DeviceType); r != kOk)
        return r;
    const auto block = DateBlock(rok1, miesiac1, dzien1, rok2, miesiac2, dzien2);
    const uint8_t command = szczegolowy == 1 ? kCmdPeriodDetailed : kCmdPeriodShort;
    // Only sending the dates runs under the long time-out. The wait for the printout afterwards
    // uses the normal settings that WithLongTimeout put back.
    if (int32_t r = WithLongTimeout(d, [&] { return SendData(d, command, 1, block); }); r != kOk)
        return r;
    return PrintControl(d, kModeWait, d.DeviceType);
}

int32_t MonthlyReport(Driver &d, int32_t szczegolowy, int32_t rok, int32_t miesiac) {
    if (int32_t r = StartOperation(d, texts::kMonthlyReport.view(), true); r != kOk)
        return r;
    if ((szczegolowy != 0 && szczegolowy != 1) || !TwoDigits(rok) || !InRange(miesiac, 1, 12))
        return kParameterOutOfRange;
    uint8_t type = 0;
    uint32_t version = 0;
    // The device is asked for its type here, and only the types that KnowsPeriodicCommand lists go
    // on to command 0x31.
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    if (!KnowsPeriodicCommand(type))
        return kNotForThisDevice;
    const uint8_t mode = szczegolowy == 1 ? kPeriodicDetailedMonth : kPeriodicShortMonth;
    return Periodic(d, mode, MonthBlock(rok, miesiac));
}

int32_t NumberReport(Driver &d, int32_t szczegolowy, int32_t od, int32_t doNumer) {
    if (int32_t r = StartOperation(d, texts::kPeriodReport.view(), true); r != kOk)
        return r;
    // The report numbers get no range check; NumberBlock keeps the low 16 bits of each.
    if (szczegolowy != 0 && szczegolowy != 1)
        return kParameterOutOfRange;
    uint8_t type = 0;
    uint32_t version = 0;
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    if (!KnowsPeriodicCommand(type))
        return kNotForThisDevice;
    const uint8_t mode = szczegolowy == 1 ? kPeriodicDetailedNumbers : kPeriodicShortNumbers;
    return Periodic(d, mode, NumberBlock(od, doNumer));
}

int32_t PeriodicReportByMode(Driver &d, uint8_t mode, std::span<const uint8_t> payload) {
    ShowProgress(d, texts::kPeriodReport.view());
    // The payload comes ready-made from the dialogs, and its length must match the mode exactly:
    // 12 for mode 0 or 3, and 4 for modes 1, 2, 4 and 5. No device type is asked for here; the
    // receipt guard and CheckPeriodReportConditions stand before the state check.
    const std::size_t length = PeriodicPayloadLength(mode);
    if (length == 0 || payload.size() != length)
        return kParameterOutOfRange;
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    if (int32_t r = CheckPeriodReportConditions(d); r != kOk)
        return r;
    if (int32_t r = PrintControl(d, kModeCheck, d.DeviceType); r != kOk)
        return r;
    return Periodic(d, mode, payload);
}

int32_t NamesRatesBegin(Driver &d) {
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    // An open receipt stops the printout before its begin command is sent.
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    return Ask(d, kCmdNamesRatesBegin, 1);
}

int32_t NamesRatesRecord(Driver &d, std::string_view nazwa, char stawka) {
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    // The record goes raw, without ESC and without an answer: a byte that is
    // no rate letter, or a control byte in the name, would reach the printer
    // as part of a command.
    if (stawka < 'A' || stawka > 'G')
        return kParameterOutOfRange;
    // ItemName gives the long form of the name. The significant characters are counted over that
    // whole name, but only its first kShortName characters are checked for control bytes and sent.
    const std::string name = ItemName(nazwa, kLongName);
    if (HasControlBytes(std::string_view(name).substr(0, kShortName)))
        return kParameterOutOfRange;
    if (SignificantCount(name) < MinSignificant(d.DeviceType))
        return kTooFewSignificant;
    // The rate letter goes first, then the name byte by byte. A byte that fails to go ends the
    // record part-sent, with kWriteTimeout.
    if (!d.ex.SendByte(static_cast<uint8_t>(stawka)))
        return kWriteTimeout;
    for (char c : std::string_view(name).substr(0, kShortName)) {
        if (!d.ex.SendByte(static_cast<uint8_t>(c)))
            return kWriteTimeout;
    }
    return kOk;
}

int32_t NamesRatesPrint(Driver &d) {
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    // The print command is sent, then the printout is waited for like any other report.
    if (int32_t r = Ask(d, kCmdNamesRatesPrint, 0); r != kOk)
        return r;
    return PrintControl(d, kModeWait, d.DeviceType);
}

} // namespace kolta::driver
