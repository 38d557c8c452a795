// The printer's books and its clock: the fiscal memory of daily records and
// the reports printed from it, the counters and identity the printer reports,
// the clock it keeps as an offset from the machine's, and the settings of the
// SARO E family (option frames, operator codes, named parameters).
//
// Pure: the printer keeps one ReportsClock in its State; the report commands
// (report_commands.cpp) work on it through the functions below, which also
// read and reset the day's sales that the receipts keep in the State.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "receipt.h"

namespace kolta::emu {

struct State;
class Engine;

// The commands below (report_commands.cpp); the emulator installs them with
// the standard set.
void InstallReportCommands(Engine &engine);

// A calendar day of the printer's clock (year in full).
struct Date {
    int year = 2000;
    int month = 1;
    int day = 1;
    auto operator<=>(const Date &) const = default;
};

struct ClockTime {
    Date date;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// What the daily report writes to the fiscal memory.
struct DailyRecord {
    uint16_t number = 0;
    Date date;
    LetterTotals totals{}; // sales per rate letter
    // The rate of each letter when the day was closed (kRateUnused: none).
    std::array<uint32_t, kLetters> rates{};
    uint16_t receipts = 0;
    uint32_t cancelled = 0; // receipts cancelled that day
};

// One record of the names-and-rates list, as it came: the rate letter and
// the 28 name bytes, padding included.
struct NameAndRate {
    uint8_t letter = 'A';
    Bytes name;
};

// An article name the printer has locked to the rate it was first sold at.
struct LockedArticle {
    std::string name; // UTF-8
    std::size_t letter = 0;
};

std::map<std::string, std::string> DefaultOptions();
std::map<std::string, std::string> DefaultParameters();

struct ReportsClock {
    // The fiscal memory: the daily records in order, and how many clock
    // initialisations (each after a CMOS erase) it holds besides them.
    std::vector<DailyRecord> dailyRecords;
    uint16_t clockRecords = 0;

    // The day the clock was last moved (command 0x36): once a day at most.
    std::optional<Date> lastShift;
    // The SARO refuses its next clock initialisations with this answer
    // instead of the ACK: 2 a bad signature, 3 a fiscal memory that is not its own.
    uint8_t clockInitRefusal = 0;

    // Counters of the fiscal day that the SARO E family reads by text frames
    // ("LTday_n.*"); the daily report zeroes them.
    uint32_t receiptsCancelled = 0;
    uint32_t invoicesCancelled = 0;
    uint32_t invoicesClosed = 0;

    // Identity: the register number (1..99) and the operator code of
    // command 0xD8, and the unique number (3 letters, 10 digits; the printers
    // of the 8-digit number give its last 8).
    uint8_t registerNumber = 1;
    std::string operatorCode = "01";
    std::string uniquePrefix = "KLT";
    std::string uniqueDigits = "0012345678";

    // The operator and terminal codes of the text frames "J" and "Lo".
    std::string frameOperator = "01";
    std::string frameTerminal = "1";

    // The drawer last opened (1..3).
    uint8_t lastDrawer = 0;
    // The seventh user line of the SARO E family (frame "LR"), UTF-8; the
    // printer keeps it beside the header lines.
    std::string extraUserLine;

    // Options of the "%s" and "%r" frames: what the printer keeps, and what
    // "%s" has set since the last "%c" commit.
    std::map<std::string, std::string> options = DefaultOptions();
    std::map<std::string, std::string> staged;
    // Named parameters of command 207.
    std::map<std::string, std::string> parameters = DefaultParameters();

    // The names-and-rates list between its begin (0x3F) and its print (0x51).
    bool namesRatesOpen = false;
    std::vector<NameAndRate> namesRates;
    std::vector<LockedArticle> lockedArticles;
    std::vector<std::string> fixedDescriptions = {"Gotówka", "Karta", "Czek", "Bon", "Kredyt"};
};

// ------------------------------------------------------------------- clock

ClockTime ClockNow(const State &s);
// The printer's clock from now on shows this time.
void SetPrinterTime(State &s, const ClockTime &t);
// The clock as commands 0x35 (10 digits) and 0x40 (12, with seconds) answer
// it: one decimal digit value per byte.
Bytes ClockDigits(const State &s, bool withSeconds);
// A clock frame of 10 or 12 digit values; none when a byte is no digit or the
// date or time does not exist.
std::optional<ClockTime> ParseClockDigits(const Bytes &digits);
bool ValidDate(const Date &d);

// Why the printer will not take a new clock now (commands 0x34, 0x41):
// only after a CMOS erase, or with the service jumper on. Empty when it will.
std::string_view ClockInitRefusal(const State &s);
// Sets the clock from the frame; a date before the last daily report, or one
// that does not exist, leaves the CMOS erased. Empty when the clock was set.
std::string_view InitClock(State &s, const Bytes &digits);

// Why the printer will not move its clock now (command 0x36).
std::string_view ClockShiftRefusal(const State &s);
// Moves the clock by the three bytes of command 0x36: direction (1 forward,
// 0 back), minutes' tens and units. At most 120 minutes, once a day, and
// never past midnight. Empty when the clock was moved.
std::string_view ShiftClock(State &s, const Bytes &data);

// ---------------------------------------------------- counters and identity

uint16_t LastDailyReportNumber(const State &s);
// Records in the fiscal memory: the daily ones and the clock initialisations.
uint16_t FiscalRecordCount(const State &s);
// How many daily records the fiscal memory holds.
std::size_t FiscalCapacity(const State &s);
// The four data bytes of command 0xD8: the register number in two digit
// characters and the two characters of the operator code.
Bytes PrinterNumberData(const State &s);
// Command 0x65 (3 + 10 characters): only the SARO E family knows it.
bool HasLongUniqueNumber(uint8_t type);
Bytes UniqueNumberData(const State &s, bool longForm);
// The models with a cash drawer socket (commands 0x57..0x59).
bool HasDrawer(uint8_t type);

// ----------------------------------------------------------------- reports

// The result byte of command 0x31.
namespace periodic {
inline constexpr uint8_t kOk = 0;
inline constexpr uint8_t kBadDates = 1;
inline constexpr uint8_t kNoRecords = 2;
inline constexpr uint8_t kBadNumbers = 3;
inline constexpr uint8_t kMonthNotFinished = 4;
inline constexpr uint8_t kOutOfRange = 5;
} // namespace periodic

// The daily records a periodic report covers, or why there are none.
struct Selection {
    uint8_t result = periodic::kOk;
    std::string range; // the range as the printout states it
    std::vector<DailyRecord> records;
};
// From the 12 digit values YYMMDD YYMMDD.
Selection SelectByDates(const State &s, const Bytes &block);
Selection SelectByNumbers(const State &s, uint16_t from, uint16_t to);
// From the 4 digit values YYMM; the month must be over.
Selection SelectByMonth(const State &s, const Bytes &block);
// Command 0x31: the mode byte (0..5) and its payload.
Selection SelectPeriodic(const State &s, uint8_t mode, const Bytes &payload);
// The payload that goes with a mode of command 0x31; 0 for no mode.
std::size_t PeriodicPayloadSize(uint8_t mode);
std::string_view PeriodicRefusalText(uint8_t result);

// Why the printer will not print a fiscal report now; empty when it will.
std::string_view ReportRefusal(const State &s);
std::string_view DailyReportRefusal(const State &s);
// Closes the fiscal day: writes its daily record (in fiscal mode), zeroes
// the receipt counter, the day's sales and the day counters. Returns the report.
std::string CloseDay(State &s);

// Printouts (UTF-8, 40 columns).
std::string PeriodicPrintout(const State &s, std::string_view title, const Selection &sel,
                             bool detailed);
std::string FinancialReportPrintout(const State &s);
std::string LockedArticlesPrintout(const State &s);
std::string PrinterStatusPrintout(const State &s);
std::string FixedDescriptionsPrintout(const State &s);
std::string NamesRatesPrintout(const State &s);
std::string ClockInitPrintout(const State &s);

// Financial report: the printers that keep it (SARO and SARO E family).
bool HasFinancialReport(uint8_t type);
// Command 0x31: the printers that know it.
bool HasPeriodicCommand(uint8_t type);

// ----------------------------------------------- settings of the SARO E family

// "%s": stages key = value; false for a key the model does not keep or a
// value it does not take.
bool StageOption(State &s, std::string_view key, std::string_view value);
// "%c" "s": what was staged becomes the printer's.
void CommitOptions(State &s);
std::optional<std::string> ReadOption(const State &s, std::string_view key);

// "J": the operator code (2 or 3 characters), a blank, the terminal code.
bool SetFrameCodes(State &s, std::string_view codes);
// "Lo": operator code, line feed, terminal code.
Bytes FrameCodesPayload(const State &s);
// "LR": the seventh user line and a line feed, code page 852.
Bytes UserLinePayload(const State &s);
// "LTday_n.*": two letters and the counter in decimal; none for another key.
std::optional<Bytes> DayCounterPayload(const State &s, std::string_view key);

// "pSd", "pCd" with a start date, "pSn" with a start number: the word (its
// start) and the arguments (its end) of the SD journal printouts. None when
// the range is no range; otherwise the selection and its printout.
struct JournalPrintout {
    Selection selection;
    std::string document;
};
std::optional<JournalPrintout> SdJournalPrintout(const State &s, std::string_view word,
                                                 std::string_view end);

// Command 207: the record's status byte.
namespace parameter {
inline constexpr uint8_t kOk = 0;
inline constexpr uint8_t kOutOfRange = 108; // no such name, or a value it does not take
inline constexpr uint8_t kOrder = 201;      // a record of neither kind
inline constexpr uint8_t kReadOnly = 203;   // a parameter the printer only reports
inline constexpr std::size_t kField = 40;
} // namespace parameter
uint8_t WriteNamedParameter(State &s, const Bytes &name, const Bytes &value);
// On kOk value holds the 40 bytes to send, padded with NULs.
uint8_t ReadNamedParameter(const State &s, const Bytes &name, Bytes &value);

} // namespace kolta::emu
