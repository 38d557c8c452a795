/*
 * Emulates the printer's clock, its daily, periodic and other report printouts, its fiscal
 * counters and identity data, and the settings of the SARO E family, all working on one shared
 * State. The clock is only an offset from host time: SetPrinterTime and ShiftClock change
 * s.clockOffset, and ClockNow reads the time back through PrinterTime. As a result, every report
 * date, every refusal check and every month test follows that offset. The refusal functions return
 * an empty view when an action may go ahead and a text otherwise. InitClock, ShiftClock and
 * CloseDay repeat only some of those checks, so callers consult the matching refusal first.
 * CloseDay turns the open day into a DailyRecord, and the periodic selectors later filter those
 * records and return a Selection whose result code PeriodicRefusalText turns into a refusal.
 * Options are staged first and only become readable after CommitOptions.
 */
#include "reports_clock.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <initializer_list>
#include <utility>

#include "codepage.h"
#include "printouts.h"
#include "report_texts.h"
#include "state.h"
#include "texts.h"

namespace kolta::emu {

namespace {

// ------------------------------------------------------------ page layout

std::string TwoDigits(int v) {
    // Keeps only the last two decimal digits: 7 gives "07" and 2024 gives "24".
    return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

std::string DateText(const Date &d) {
    return std::to_string(d.year) + '-' + TwoDigits(d.month) + '-' + TwoDigits(d.day);
}

std::string DateTimeText(const ClockTime &t) {
    return DateText(t.date) + ' ' + TwoDigits(t.hour) + ':' + TwoDigits(t.minute);
}

std::string Letter(std::size_t letter) {
    return std::string(1, LetterName(letter));
}

// Closing block of every printout: a rule, the printer clock's date and time at the right, and the
// model name centred.
std::string Foot(const State &s) {
    return Rule() + Row("", DateTimeText(ClockNow(s))) + Centre(ModelName(s.model.type));
}

// SalesLines uses this test, so an exempt or unused rate adds no tax and its letter is printed as
// exempt sales.
bool Taxed(uint32_t rate) {
    return rate != kRateExempt && rate != kRateUnused;
}

// The sales of one or more daily records per letter, their tax and the sum.
// Each day's tax is taken at that day's rate; a letter shows the last rate it sold at.
std::string SalesLines(const std::vector<DailyRecord> &records) {
    std::string out;
    uint64_t taxSum = 0, sum = 0;
    for (std::size_t letter = 0; letter < kLetters; ++letter) {
        uint64_t total = 0, tax = 0;
        uint32_t rate = kRateExempt;
        for (const DailyRecord &r : records) {
            // Skipping days with no sales for the letter keeps them from overwriting its rate. If
            // A sold at one rate on day 1 and had nothing on day 2 at another rate, the first rate
            // is the one shown.
            if (r.totals[letter] == 0)
                continue;
            total += r.totals[letter];
            rate = r.rates[letter];
            if (Taxed(rate))
                tax += TaxOf(r.totals[letter], rate);
        }
        if (total == 0)
            continue;
        sum += total;
        taxSum += tax;
        const auto amount = static_cast<int64_t>(total);
        // Only the last rate decides the layout. If a letter's last sale was untaxed, tax from its
        // earlier taxed days still goes into taxSum but gets no row of its own.
        if (!Taxed(rate)) {
            out += Row(std::string(texts::kExemptSales) + Letter(letter), Money(amount));
            continue;
        }
        out += Row(std::string(texts::kTaxedSales) + Letter(letter), Money(amount));
        out += Row(std::string(texts::kTax) + Letter(letter) + ' ' + RateText(rate),
                   Money(static_cast<int64_t>(tax)));
    }
    // Both sum rows are printed even when no letter had sales, showing zeros.
    out += Row(texts::kTaxSum, Money(static_cast<int64_t>(taxSum)));
    return out + Row(texts::kSum, Money(static_cast<int64_t>(sum)));
}

// The day so far, as the daily report would write it.
DailyRecord OpenDay(const State &s) {
    // The number field is left alone here, and only CloseDay numbers a record. Receipts come from
    // the running receipt counter.
    DailyRecord r;
    r.date = ClockNow(s).date;
    r.totals = s.totals;
    for (std::size_t letter = 0; letter < kLetters; ++letter)
        r.rates[letter] = RateOf(s, letter).value_or(kRateUnused);
    r.receipts = s.receiptNumber;
    r.cancelled = s.reportsClock.receiptsCancelled;
    return r;
}

std::string DailyPrintout(const State &s, const DailyRecord &r) {
    std::string out = Head(s, s.fiscal ? texts::kDailyReportTitle : texts::kDailyTrainingTitle);
    // Only fiscal records carry a number, so the non-fiscal report shows a plain date row instead.
    out += s.fiscal ? Row(std::string(texts::kDailyReportNumber) + std::to_string(r.number),
                          DateText(r.date))
                    : Row(texts::kDate, DateText(r.date));
    out += Rule() + SalesLines({r});
    out += Row(texts::kReceiptCount, std::to_string(r.receipts));
    out += Row(texts::kCancelledCount, std::to_string(r.cancelled));
    return out + Foot(s);
}

// ------------------------------------------------------------------ numbers

bool AllDigits(const Bytes &digits) {
    // Checks digit values 0–9, one per byte, not ASCII characters; every digit-block parser runs
    // this before it calls Pair.
    return std::all_of(digits.begin(), digits.end(), [](uint8_t b) { return b <= 9; });
}

int Pair(const Bytes &digits, std::size_t at) {
    // Reads two digit values as one number, for example {2,4} gives 24. The caller must have
    // checked that at+1 is within range.
    return digits[at] * 10 + digits[at + 1];
}

std::optional<unsigned long> Decimal(std::string_view text) {
    unsigned long v = 0;
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // Rejects empty text, trailing characters ("12a"), signs or spaces that from_chars does not
    // accept, and values that overflow unsigned long.
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

bool DecimalIn(std::string_view text, unsigned long low, unsigned long high) {
    const auto v = Decimal(text);
    // Both bounds are inclusive.
    return v && *v >= low && *v <= high;
}

// "dd-mm-yy" as the SD journal frames write a date.
std::optional<Date> ShortDate(std::string_view text) {
    // The date is not validated here. "31-02-24" becomes 2024-02-31, and SelectByDates later
    // rejects it with kBadDates. Years are always 2000–2099.
    if (text.size() != 8 || text[2] != '-' || text[5] != '-')
        return std::nullopt;
    const auto d = Decimal(text.substr(0, 2)), m = Decimal(text.substr(3, 2)),
               y = Decimal(text.substr(6, 2));
    if (!d || !m || !y)
        return std::nullopt;
    return Date{2000 + static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)};
}

// "dd-mm-yyyy", the service reminder date.
bool LongDate(std::string_view text) {
    if (text.size() != 10 || text[2] != '-' || text[5] != '-')
        return false;
    const auto d = Decimal(text.substr(0, 2)), m = Decimal(text.substr(3, 2)),
               y = Decimal(text.substr(6, 4));
    return d && m && y &&
           ValidDate({static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)});
}

// Each value as its tens and units, one digit value per byte.
void PutDigits(Bytes &out, std::initializer_list<int> values) {
    for (int v : values) {
        // 2024 gives the bytes 2 and 4; any value is cut to its last two digits.
        out.push_back(static_cast<uint8_t>(v / 10 % 10));
        out.push_back(static_cast<uint8_t>(v % 10));
    }
}

Bytes DateDigits(const Date &d) {
    Bytes out;
    // Six digit values yy mm dd, the same layout that SelectByDates and ParseClockDigits read.
    PutDigits(out, {d.year % 100, d.month, d.day});
    return out;
}

// A field of a parameter record without its padding.
std::string Field(const Bytes &field) {
    std::string text(field.begin(), field.end());
    // The two-character view is needed so the NUL is part of the set; a plain literal would stop
    // before it. Trailing spaces and NULs are dropped, and a field that is all padding becomes
    // empty.
    const auto end = text.find_last_not_of(std::string_view(" \0", 2));
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

bool IsTftParameter(std::string_view name) {
    // rfind from position 0 only matches at the start, so this is a prefix test.
    return name.rfind("tft.", 0) == 0;
}

// The models that may print a daily report without a receipt since the last one.
bool ZeroReportAllowed(uint8_t type) {
    // Models not listed here get kZeroReceiptCounter when they try a daily report with the receipt
    // counter at zero.
    return type == 2 || type == 3 || type == 6 || type == 7 || type == 8 || type == 9 ||
           IsSaroE(type);
}

} // namespace

std::map<std::string, std::string> DefaultOptions() {
    // service.date starts empty, meaning no date. The 9600 speeds are among those OptionTakes
    // accepts.
    return {{"service.name", ""},    {"service.phone", ""},       {"service.fax", ""},
            {"service.email", ""},   {"service.date", ""},        {"cutter.option_pff", "0"},
            {"ser.a.speed", "9600"}, {"ser.b.speed", "9600"},     {"ser.a.prot", "0"},
            {"ser.b.prot", "0"},     {"invoice.copy_count", "1"}, {"dump.conf.print", "0"}};
}

// The daily.records.limit value matches the fallback FiscalCapacity uses when the entry is missing
// or not a number. WriteNamedParameter refuses to change it.
std::map<std::string, std::string> DefaultParameters() {
    // Colours in RGB565: white background, black font, a red total.
    return {{"tft.background.color", "65535"}, {"tft.font.color", "0"},
            {"tft.font.total.color", "63488"}, {"tft.sale.line1.color", "0"},
            {"tft.sale.line2.color", "0"},     {"tft.sale.line3.color", "0"},
            {"tft.sale.line4.color", "31"},    {"code_page", "0"},
            {"daily.records.limit", "2100"}};
}

// -------------------------------------------------------------------- clock

ClockTime ClockNow(const State &s) {
    const std::time_t t = PrinterTime(s);
    std::tm tm{};
    // localtime_r turns the shifted epoch time into local calendar fields. tm_year counts from
    // 1900 and tm_mon from 0, hence the corrections below.
    localtime_r(&t, &tm);
    return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SetPrinterTime(State &s, const ClockTime &t) {
    std::tm tm{};
    tm.tm_year = t.date.year - 1900;
    tm.tm_mon = t.date.month - 1;
    tm.tm_mday = t.date.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // -1 lets mktime decide whether daylight saving applies to the target time.
    tm.tm_isdst = -1;
    const std::time_t target = std::mktime(&tm);
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // Only the difference from host time is stored, so the printer clock keeps running with the
    // host clock. Setting 10:00 when the host reads 09:00 gives an offset of +3600 s.
    s.clockOffset = std::chrono::seconds(target - now);
}

// yy mm dd hh mm, and ss when asked: 10 or 12 digit values in the layout ParseClockDigits reads.
Bytes ClockDigits(const State &s, bool withSeconds) {
    const ClockTime t = ClockNow(s);
    Bytes out = DateDigits(t.date);
    PutDigits(out, {t.hour, t.minute});
    if (withSeconds)
        PutDigits(out, {t.second});
    return out;
}

bool ValidDate(const Date &d) {
    if (d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years and 2100 is not, so 2024-02-29 is valid and
    // 2100-02-29 is not.
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    return d.day <= kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
}

std::optional<ClockTime> ParseClockDigits(const Bytes &digits) {
    // For example {2,4,0,3,0,7,1,5,3,0} gives 2024-03-07 15:30:00. The 10-digit form sets the
    // seconds to 0.
    if ((digits.size() != 10 && digits.size() != 12) || !AllDigits(digits))
        return std::nullopt;
    ClockTime t;
    t.date = {2000 + Pair(digits, 0), Pair(digits, 2), Pair(digits, 4)};
    t.hour = Pair(digits, 6);
    t.minute = Pair(digits, 8);
    t.second = digits.size() == 12 ? Pair(digits, 10) : 0;
    if (!ValidDate(t.date) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

std::string_view ClockInitRefusal(const State &s) {
    if (s.receipt.open)
        return texts::kReceiptAlreadyOpen;
    // The clock can only be set again after a CMOS erase or with the service jumper fitted.
    if (!s.cmosErased && !s.serviceJumper)
        return texts::kClockAlreadySet;
    return {};
}

std::string_view InitClock(State &s, const Bytes &digits) {
    const auto t = ParseClockDigits(digits);
    if (!t)
        return texts::kBadClock;
    const auto &records = s.reportsClock.dailyRecords;
    if (!records.empty() && t->date < records.back().date)
        return texts::kClockBeforeLastReport;
    SetPrinterTime(s, *t);
    // Setting the clock after a CMOS erase is written to the fiscal memory.
    if (std::exchange(s.cmosErased, false))
        ++s.reportsClock.clockRecords;
    return {};
}

std::string_view ClockShiftRefusal(const State &s) {
    const ReportsClock &rc = s.reportsClock;
    if (s.receipt.open)
        return texts::kReceiptAlreadyOpen;
    if (s.cmosErased)
        return texts::kCmosErased;
    // A shift is only allowed while the receipt counter is zero, that is, before any receipt after
    // a daily report.
    if (s.receiptNumber != 0)
        return texts::kReceiptsSinceReport;
    if (IsSaroE(s.model.type) &&
        (rc.receiptsCancelled != 0 || rc.invoicesCancelled != 0 || rc.invoicesClosed != 0))
        return texts::kDayCountersNotZero;
    return {};
}

std::string_view ShiftClock(State &s, const Bytes &data) {
    // Byte 0 is the direction (1 forward, 0 back), and bytes 1 and 2 are the tens and units of the
    // minutes. Byte 1 is not range-checked here, but the 120-minute limit bounds it. {1,4,5} moves
    // the clock 45 minutes forward.
    if (data.size() != 3 || data[0] > 1 || data[2] > 9)
        return texts::kBadClockShift;
    const int minutes = data[1] * 10 + data[2];
    if (minutes == 0)
        return texts::kBadClockShift;
    if (minutes > 120)
        return texts::kShiftTooLong;
    const ClockTime now = ClockNow(s);
    // The date is compared before shifting, so one shift per calendar day is allowed.
    if (s.reportsClock.lastShift == now.date)
        return texts::kShiftTwice;
    const int delta = data[0] == 1 ? minutes : -minutes;
    const int moved = now.hour * 60 + now.minute + delta;
    // At 23:30, +45 gives 1455 minutes, which is 1440 or more, so it is refused. At 00:20, −30
    // gives −10, which is also refused.
    if (moved < 0 || moved >= 24 * 60)
        return texts::kShiftPastMidnight;
    // Adds to the offset that InitClock set instead of replacing it.
    s.clockOffset += std::chrono::minutes(delta);
    s.reportsClock.lastShift = now.date;
    return {};
}

// ---------------------------------------------------- counters and identity

uint16_t LastDailyReportNumber(const State &s) {
    const auto &records = s.reportsClock.dailyRecords;
    // Zero when no report is stored, so CloseDay numbers the first one 1.
    return records.empty() ? 0 : records.back().number;
}

uint16_t FiscalRecordCount(const State &s) {
    const std::size_t n = s.reportsClock.dailyRecords.size() + s.reportsClock.clockRecords;
    // Daily and clock records together, clamped at 65535 to fit the 16-bit count.
    return static_cast<uint16_t>(std::min<std::size_t>(n, 0xFFFF));
}

std::size_t FiscalCapacity(const State &s) {
    if (IsSaroE(s.model.type)) {
        const auto it = s.reportsClock.parameters.find("daily.records.limit");
        const auto limit =
            it == s.reportsClock.parameters.end() ? std::nullopt : Decimal(it->second);
        // A missing or non-numeric limit parameter falls back to 2100.
        return limit ? *limit : 2100;
    }
    return IsSaro(s.model.type) && s.model.version >= 3 ? 1830 : 2060;
}

Bytes PrinterNumberData(const State &s) {
    const ReportsClock &rc = s.reportsClock;
    // Only the last two digits are kept, in ASCII: register 123 gives "23".
    const int n = rc.registerNumber % 100;
    std::string code = rc.operatorCode.substr(0, 2);
    // The operator code is cut to two characters and left-padded with spaces: "7" gives " 7" and
    // an empty code gives two spaces.
    code.insert(0, 2 - code.size(), ' ');
    return {static_cast<uint8_t>('0' + n / 10), static_cast<uint8_t>('0' + n % 10),
            static_cast<uint8_t>(code[0]), static_cast<uint8_t>(code[1])};
}

bool HasLongUniqueNumber(uint8_t type) {
    return IsSaroE(type);
}

Bytes UniqueNumberData(const State &s, bool longForm) {
    const ReportsClock &rc = s.reportsClock;
    std::string digits = rc.uniqueDigits;
    // The short form keeps the last eight digits: "12345678901" gives "45678901". The prefix is
    // never cut.
    if (!longForm && digits.size() > 8)
        digits.erase(0, digits.size() - 8);
    const std::string text = rc.uniquePrefix + digits;
    return Bytes(text.begin(), text.end());
}

bool HasDrawer(uint8_t type) {
    return type == 3 || type == 6 || IsSaro(type) || IsSaroE(type);
}

// ------------------------------------------------------------------ reports

bool HasFinancialReport(uint8_t type) {
    return IsSaro(type) || IsSaroE(type);
}

bool HasPeriodicCommand(uint8_t type) {
    return type == 3 || type == 6 || type == 7 || type == 8 || type == 9;
}

Selection SelectByDates(const State &s, const Bytes &block) {
    Selection sel;
    // Twelve digit values, yymmdd for the start then yymmdd for the end. A wrong length or a
    // non-digit gives kOutOfRange, while a bad date gives kBadDates.
    if (block.size() != 12 || !AllDigits(block)) {
        sel.result = periodic::kOutOfRange;
        return sel;
    }
    const Date from{2000 + Pair(block, 0), Pair(block, 2), Pair(block, 4)};
    const Date to{2000 + Pair(block, 6), Pair(block, 8), Pair(block, 10)};
    if (!ValidDate(from) || !ValidDate(to) || to < from) {
        sel.result = periodic::kBadDates;
        return sel;
    }
    // The range text is set before filtering, so a kNoRecords result still carries it.
    sel.range = DateText(from) + " - " + DateText(to);
    for (const DailyRecord &r : s.reportsClock.dailyRecords)
        if (!(r.date < from) && !(to < r.date))
            sel.records.push_back(r);
    if (sel.records.empty())
        sel.result = periodic::kNoRecords;
    return sel;
}

Selection SelectByNumbers(const State &s, uint16_t from, uint16_t to) {
    Selection sel;
    // Number 0 is never a report number, because numbering starts at 1.
    if (from == 0 || to < from) {
        sel.result = periodic::kBadNumbers;
        return sel;
    }
    sel.range = std::to_string(from) + " - " + std::to_string(to);
    for (const DailyRecord &r : s.reportsClock.dailyRecords)
        if (r.number >= from && r.number <= to)
            sel.records.push_back(r);
    if (sel.records.empty())
        sel.result = periodic::kNoRecords;
    return sel;
}

Selection SelectByMonth(const State &s, const Bytes &block) {
    Selection sel;
    // Four digit values, yymm.
    if (block.size() != 4 || !AllDigits(block)) {
        sel.result = periodic::kOutOfRange;
        return sel;
    }
    const int year = 2000 + Pair(block, 0), month = Pair(block, 2);
    if (month < 1 || month > 12) {
        sel.result = periodic::kBadDates;
        return sel;
    }
    const Date today = ClockNow(s).date;
    // Only past months are accepted. On 2024-03-15, the block for 2024-02 passes, while 2024-03
    // and any later month give kMonthNotFinished.
    if (year > today.year || (year == today.year && month >= today.month)) {
        sel.result = periodic::kMonthNotFinished;
        return sel;
    }
    sel.range = std::to_string(year) + '-' + TwoDigits(month);
    for (const DailyRecord &r : s.reportsClock.dailyRecords)
        if (r.date.year == year && r.date.month == month)
            sel.records.push_back(r);
    if (sel.records.empty())
        sel.result = periodic::kNoRecords;
    return sel;
}

// Modes 0 and 3 take dates, 1 and 4 take report numbers, and 2 and 5 take a month. Any other mode
// has size 0.
std::size_t PeriodicPayloadSize(uint8_t mode) {
    switch (mode) {
    case 0:
    case 3:
        return 12;
    case 1:
    case 2:
    case 4:
    case 5:
        return 4;
    default:
        return 0;
    }
}

Selection SelectPeriodic(const State &s, uint8_t mode, const Bytes &payload) {
    // An unknown mode expects size 0, which the empty test refuses, so the default branch below
    // only ever sees modes 2 and 5.
    if (payload.size() != PeriodicPayloadSize(mode) || payload.empty())
        return Selection{periodic::kOutOfRange, {}, {}};
    switch (mode) {
    case 0:
    case 3:
        return SelectByDates(s, payload);
    case 1:
    case 4:
        // Two little-endian 16-bit numbers: {5,0,10,0} selects reports 5 to 10.
        return SelectByNumbers(s, static_cast<uint16_t>(payload[0] | payload[1] << 8),
                               static_cast<uint16_t>(payload[2] | payload[3] << 8));
    default:
        return SelectByMonth(s, payload);
    }
}

std::string_view PeriodicRefusalText(uint8_t result) {
    switch (result) {
    case periodic::kBadDates:
        return texts::kBadReportDates;
    case periodic::kNoRecords:
        return texts::kNoReportsInPeriod;
    case periodic::kBadNumbers:
        return texts::kBadReportNumbers;
    case periodic::kMonthNotFinished:
        return texts::kMonthNotFinished;
    default:
        return texts::kParameterOutOfRange;
    }
}

// Checks shared by the report commands; DailyReportRefusal adds its own checks after these.
std::string_view ReportRefusal(const State &s) {
    if (s.receipt.open)
        return texts::kReceiptAlreadyOpen;
    if (s.cmosErased)
        return texts::kCmosErased;
    return {};
}

std::string_view DailyReportRefusal(const State &s) {
    if (auto why = ReportRefusal(s); !why.empty())
        return why;
    if (s.readOnly)
        return texts::kReadOnlyModule;
    // With the receipt counter at zero, only the models ZeroReportAllowed names may print a daily
    // report.
    if (s.receiptNumber == 0 && !ZeroReportAllowed(s.model.type))
        return texts::kZeroReceiptCounter;
    const auto &records = s.reportsClock.dailyRecords;
    // A clock moved back behind the last report's date blocks the report, but the same date is
    // allowed.
    if (!records.empty() && ClockNow(s).date < records.back().date)
        return texts::kClockBeforeLastReport;
    return {};
}

std::string CloseDay(State &s) {
    ReportsClock &rc = s.reportsClock;
    // The snapshot has to be taken before the day counters are zeroed below.
    DailyRecord record = OpenDay(s);
    // Only a fiscal printer writes the day to its fiscal memory; a full one
    // leaves the module read-only.
    if (s.fiscal) {
        record.number = static_cast<uint16_t>(LastDailyReportNumber(s) + 1);
        rc.dailyRecords.push_back(record);
        // The record that reaches the capacity is still stored, and only then is the module made
        // read-only. With a limit of 2100, the 2100th report is kept and DailyReportRefusal
        // refuses the next one.
        if (rc.dailyRecords.size() >= FiscalCapacity(s))
            s.readOnly = true;
    }
    // Built after numbering, so the fiscal printout shows the new number. In training mode the
    // record keeps its default number and the printout shows the date row instead.
    std::string document = DailyPrintout(s, record);
    // The day counters are reset in training mode too, even though no record is stored.
    s.receiptNumber = 0;
    s.totals = {};
    s.dailyReportDue = false;
    rc.receiptsCancelled = 0;
    rc.invoicesCancelled = 0;
    rc.invoicesClosed = 0;
    return document;
}

std::string PeriodicPrintout(const State &s, std::string_view title, const Selection &sel,
                             bool detailed) {
    // The caller supplies the title, so the same layout serves the periodic, monthly and SD
    // journal reports.
    std::string out = Head(s, title) + Row(texts::kPeriod, sel.range) + Rule();
    uint64_t receipts = 0;
    for (const DailyRecord &r : sel.records) {
        // Receipts are summed for every selected record, even in the short form.
        receipts += r.receipts;
        if (!detailed)
            continue;
        uint64_t sum = 0;
        for (uint64_t t : r.totals)
            sum += t;
        out += Row(std::string(texts::kDailyReportNumber) + std::to_string(r.number),
                   DateText(r.date));
        out += Row("  " + std::string(texts::kSum), Money(static_cast<int64_t>(sum)));
        out += Row("  " + std::string(texts::kReceiptCount), std::to_string(r.receipts));
    }
    // The closing rule of the per-report list only appears when that list was printed.
    if (detailed && !sel.records.empty())
        out += Rule();
    out += SalesLines(sel.records);
    out += Row(texts::kReportCount, std::to_string(sel.records.size()));
    out += Row(texts::kReceiptCount, std::to_string(receipts));
    return out + Foot(s);
}

std::string FinancialReportPrintout(const State &s) {
    // Reads the open day without closing it, so no counter changes.
    const DailyRecord day = OpenDay(s);
    return Head(s, texts::kFinancialTitle) + Row(texts::kDate, DateText(day.date)) + Rule() +
           SalesLines({day}) + Row(texts::kReceiptCount, std::to_string(day.receipts)) + Foot(s);
}

std::string LockedArticlesPrintout(const State &s) {
    std::string out = Head(s, texts::kLockedTitle);
    const auto &articles = s.reportsClock.lockedArticles;
    if (articles.empty())
        out += Centre(texts::kNoLockedArticles);
    for (const LockedArticle &a : articles)
        out += Row(a.name, Letter(a.letter));
    return out + Foot(s);
}

std::string PrinterStatusPrintout(const State &s) {
    const ReportsClock &rc = s.reportsClock;
    const Bytes number = PrinterNumberData(s);
    const std::size_t used = rc.dailyRecords.size(), capacity = FiscalCapacity(s);
    std::string out = Head(s, texts::kStatusTitle);
    out += Centre(s.fiscal ? texts::kFiscalMode : texts::kTrainingMode);
    // The first two bytes of PrinterNumberData are the register digits, so the operator code is
    // left off.
    out += Row(texts::kRegisterNumber, std::string(number.begin(), number.begin() + 2));
    out += Row(texts::kUniqueNumber, rc.uniquePrefix + ' ' + rc.uniqueDigits);
    out += Row(texts::kReportCount, std::to_string(used));
    out += Row(texts::kFreeRecords, std::to_string(capacity > used ? capacity - used : 0));
    out += Row(texts::kReceiptCount, std::to_string(s.receiptNumber));
    // Lists only as many letters as the model's rate format holds.
    const int rates = RateCount(RateFormatOf(s.model.type));
    for (std::size_t letter = 0; letter < static_cast<std::size_t>(rates); ++letter)
        out += Row(std::string(texts::kTax) + Letter(letter), RateText(s.rates[letter]));
    return out + Foot(s);
}

std::string FixedDescriptionsPrintout(const State &s) {
    std::string out = Head(s, texts::kFixedDescriptionsTitle);
    for (const std::string &d : s.reportsClock.fixedDescriptions)
        out += d + '\n';
    return out + Foot(s);
}

std::string NamesRatesPrintout(const State &s) {
    std::string out = Head(s, texts::kNamesRatesTitle);
    for (const NameAndRate &entry : s.reportsClock.namesRates) {
        // The names come as the program has them, not in the printer's code
        // page: the printer prints them as if they were.
        std::string name = Cp852ToUtf8(entry.name);
        // Trailing spaces are trimmed. A name of only spaces gives npos + 1, which is 0, and
        // erases it entirely.
        name.erase(name.find_last_not_of(' ') + 1);
        // A letter outside A to the last rate letter, or one without a rate, prints kUnused
        // instead of a rate.
        const bool isLetter = entry.letter >= 'A' && entry.letter < 'A' + kLetters;
        const auto rate =
            isLetter ? RateOf(s, static_cast<std::size_t>(entry.letter - 'A')) : std::nullopt;
        out += Row(name, std::string(1, static_cast<char>(entry.letter)) + ' ' +
                             (rate ? RateText(*rate) : std::string(texts::kUnused)));
    }
    return out + Foot(s);
}

std::string ClockInitPrintout(const State &s) {
    return Head(s, texts::kClockInitTitle) + Row(texts::kDate, DateTimeText(ClockNow(s))) + Foot(s);
}

// ----------------------------------------------- settings of the SARO E family

namespace {

bool OptionTakes(const State &s, std::string_view key, std::string_view value) {
    if (key == "service.name" || key == "service.fax" || key == "service.email")
        return value.size() <= 40;
    if (key == "service.phone")
        return value.size() <= 20;
    if (key == "service.date") // empty (no digits) or a date
        return value.find_first_of("0123456789") == std::string_view::npos || LongDate(value);
    if (key == "cutter.option_pff" || key == "dump.conf.print")
        return value == "0" || value == "1";
    if (key == "ser.a.speed" || key == "ser.b.speed") {
        const auto v = Decimal(value);
        static constexpr unsigned long kSpeeds[] = {1200,  2400,  4800,  9600,
                                                    19200, 38400, 57600, 115200};
        return v && std::find(std::begin(kSpeeds), std::end(kSpeeds), *v) != std::end(kSpeeds);
    }
    if (key == "ser.a.prot" || key == "ser.b.prot")
        return DecimalIn(value, 0, 9);
    if (key == "invoice.copy_count") // only the SARO EFV issues invoices
        return s.model.type == 11 && DecimalIn(value, 0, 9);
    // Unknown keys are refused.
    return false;
}

} // namespace

bool StageOption(State &s, std::string_view key, std::string_view value) {
    if (!OptionTakes(s, key, value))
        return false;
    // A service.date that passed only because it had no digits is staged as empty, clearing the
    // date.
    const bool noDate = key == "service.date" && !LongDate(value);
    // Staging the same key again overwrites it. ReadOption sees nothing until CommitOptions runs.
    s.reportsClock.staged[std::string(key)] = noDate ? std::string() : std::string(value);
    return true;
}

void CommitOptions(State &s) {
    ReportsClock &rc = s.reportsClock;
    // Staged values overwrite committed ones key by key. Keys that were not staged keep their
    // values.
    for (auto &[key, value] : rc.staged)
        rc.options[key] = std::move(value);
    rc.staged.clear();
}

std::optional<std::string> ReadOption(const State &s, std::string_view key) {
    const auto &options = s.reportsClock.options;
    const auto it = options.find(std::string(key));
    if (it == options.end())
        return std::nullopt;
    return it->second;
}

bool SetFrameCodes(State &s, std::string_view codes) {
    // Splits at the first space. Every character must be above a space, so the terminal part
    // cannot contain a second space: "AB T01" gives operator "AB" and terminal "T01".
    const auto blank = codes.find(' ');
    if (blank == std::string_view::npos)
        return false;
    const std::string_view op = codes.substr(0, blank), terminal = codes.substr(blank + 1);
    auto printable = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(),
                           [](char c) { return static_cast<uint8_t>(c) > ' '; });
    };
    if (op.size() < 2 || op.size() > 3 || terminal.empty() || terminal.size() > 8 ||
        !printable(op) || !printable(terminal))
        return false;
    s.reportsClock.frameOperator = std::string(op);
    s.reportsClock.frameTerminal = std::string(terminal);
    return true;
}

Bytes FrameCodesPayload(const State &s) {
    const std::string text = s.reportsClock.frameOperator + '\n' + s.reportsClock.frameTerminal;
    return Bytes(text.begin(), text.end());
}

Bytes UserLinePayload(const State &s) {
    // The user line goes out in CP852 with a newline, the code page Utf8ToCp852 produces.
    Bytes line = Utf8ToCp852(s.reportsClock.extraUserLine);
    line.push_back('\n');
    return line;
}

std::optional<Bytes> DayCounterPayload(const State &s, std::string_view key) {
    const ReportsClock &rc = s.reportsClock;
    uint32_t value = 0;
    if (key == "LTday_n.rcpt_canc")
        value = rc.receiptsCancelled;
    else if (key == "LTday_n.inv_canc")
        value = rc.invoicesCancelled;
    else if (key == "LTday_n.inv_clos")
        value = rc.invoicesClosed;
    else
        return std::nullopt;
    // For example, three cancelled receipts give the text "LT3".
    const std::string text = "LT" + std::to_string(value);
    return Bytes(text.begin(), text.end());
}

std::optional<JournalPrintout> SdJournalPrintout(const State &s, std::string_view word,
                                                 std::string_view end) {
    // The first three characters name the kind and the rest is the start value. A word shorter
    // than three characters leaves start empty, and the kind then matches nothing.
    const std::string_view kind = word.substr(0, 3),
                           start = word.substr(std::min<std::size_t>(3, word.size()));
    JournalPrintout out;
    std::string_view title;
    if (kind == "pSd" || kind == "pCd") {
        // Both dates are turned into one twelve-digit block, so SelectByDates applies its usual
        // validation and inclusive range.
        const auto from = ShortDate(start), to = ShortDate(end);
        if (!from || !to)
            return std::nullopt;
        Bytes block = DateDigits(*from);
        const Bytes second = DateDigits(*to);
        block.insert(block.end(), second.begin(), second.end());
        out.selection = SelectByDates(s, block);
        title = kind == "pSd" ? texts::kSdShaReport : texts::kSdMediaReport;
    } else if (kind == "pSn") {
        const auto from = Decimal(start), to = Decimal(end);
        // Numbers above 65535 are refused so that they fit the 16-bit report numbers.
        if (!from || !to || *from > 0xFFFF || *to > 0xFFFF)
            return std::nullopt;
        out.selection =
            SelectByNumbers(s, static_cast<uint16_t>(*from), static_cast<uint16_t>(*to));
        title = texts::kSdShaReport;
    } else {
        return std::nullopt;
    }
    // On a refused selection the result is still returned, without a document, so the caller can
    // map its result code.
    if (out.selection.result == periodic::kOk)
        out.document = PeriodicPrintout(s, title, out.selection, true);
    return out;
}

namespace {

bool KnownParameter(const State &s, std::string_view name) {
    // Only names already in the parameter map are known. Other names give kOutOfRange on both read
    // and write.
    if (!s.reportsClock.parameters.count(std::string(name)))
        return false;
    // The colours and the code page are the SARO TE's, with its TFT display.
    return name == "daily.records.limit" || HasTft(s.model);
}

} // namespace

uint8_t WriteNamedParameter(State &s, const Bytes &name, const Bytes &value) {
    const std::string key = Field(name), text = Field(value);
    if (!KnownParameter(s, key))
        return parameter::kOutOfRange;
    if (key == "daily.records.limit")
        return parameter::kReadOnly;
    // tft.* colours take 0–65535, and every other writable parameter, such as code_page, takes
    // 0–255. The trimmed text is stored as given.
    const bool takes = IsTftParameter(key) ? DecimalIn(text, 0, 0xFFFF) : DecimalIn(text, 0, 255);
    if (!takes)
        return parameter::kOutOfRange;
    s.reportsClock.parameters[key] = text;
    return parameter::kOk;
}

uint8_t ReadNamedParameter(const State &s, const Bytes &name, Bytes &value) {
    const std::string key = Field(name);
    if (!KnownParameter(s, key))
        return parameter::kOutOfRange;
    const std::string &text = s.reportsClock.parameters.at(key);
    // The reply is always kField bytes, zero-filled, and a longer value is cut to kField. at()
    // cannot throw here because KnownParameter has already found the key.
    value.assign(parameter::kField, 0);
    std::copy_n(text.begin(), std::min(text.size(), parameter::kField), value.begin());
    return parameter::kOk;
}

} // namespace kolta::emu
