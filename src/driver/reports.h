// Reports the printer prints itself: the daily report and its relatives, the
// periodic reports in their older (0x28, 0x29) and newer (0x31) command forms,
// and the control printout of an article-name and rate list. The driver asks
// for a report and waits until the printer has printed it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "driver.h"

namespace kolta::driver {

inline constexpr uint8_t kCmdDailyReport = 0x25;
inline constexpr uint8_t kCmdFinancialTaxReport = 0x2B;
inline constexpr uint8_t kCmdLockedArticlesReport = 0x22;
inline constexpr uint8_t kCmdPrinterStatusReport = 0x26;
inline constexpr uint8_t kCmdFixedDescriptionsReport = 0x30;
inline constexpr uint8_t kCmdPeriodDetailed = 0x28;
inline constexpr uint8_t kCmdPeriodShort = 0x29;
inline constexpr uint8_t kCmdPeriodic = 0x31;
inline constexpr uint8_t kCmdReceiptCounter = 0x66;
inline constexpr uint8_t kCmdNamesRatesBegin = 0x3F;
inline constexpr uint8_t kCmdNamesRatesPrint = 0x51;

// Modes of command 0x31.
inline constexpr uint8_t kPeriodicDetailedDates = 0;
inline constexpr uint8_t kPeriodicDetailedNumbers = 1;
inline constexpr uint8_t kPeriodicDetailedMonth = 2;
inline constexpr uint8_t kPeriodicShortDates = 3;
inline constexpr uint8_t kPeriodicShortNumbers = 4;
inline constexpr uint8_t kPeriodicShortMonth = 5;

// How long the printer may think before it answers a periodic report.
inline constexpr uint16_t kLongReadTimeoutSec = 90;

// ---- Pure parts.

// Two dates as twelve digit values (not characters): YY MM DD of each.
// Every value must lie in 0..99.
std::array<uint8_t, 12> DateBlock(int32_t rok1, int32_t miesiac1, int32_t dzien1, int32_t rok2,
                                  int32_t miesiac2, int32_t dzien2);
// A month as four digit values: YY MM. Both values must lie in 0..99.
std::array<uint8_t, 4> MonthBlock(int32_t rok, int32_t miesiac);
// Two report numbers, the low 16 bits of each, least significant byte first.
std::array<uint8_t, 4> NumberBlock(int32_t od, int32_t doNumer);
// The payload length that goes with a mode of command 0x31; 0 for no mode.
std::size_t PeriodicPayloadLength(uint8_t mode);
// The result byte the printer sends after a 0x31 report: 0 (accepted, the
// print then has to be waited for) or the code of the refusal.
int32_t PeriodicResult(uint8_t resultByte);

// The port settings a periodic report runs with. The port is the one the
// service tool chose, or else the one CommunicationInit opened; with neither
// known the report runs on the port as it is (nullopt).
struct PortSettings {
    uint8_t Port = 0;
    uint32_t BaudRate = 0;
    uint16_t WriteTimeoutSec = 0;
    uint16_t ReadTimeoutSec = 0;
    bool operator==(const PortSettings &) const = default;
};
std::optional<PortSettings> ReportPortSettings(Driver &d, bool longTimeout);

// ---- Operations.

// Zerowy non-zero lets the newer printers print a report without sales.
int32_t DailyReport(Driver &d, int32_t zerowy);
int32_t FinancialTaxReport(Driver &d);
int32_t LockedArticlesReport(Driver &d);
int32_t PrinterStatusReport(Driver &d);
int32_t FixedDescriptionsReport(Driver &d);

// Szczegolowy 1 detailed, 0 short; anything else, or a date value out of
// range, is refused with 215 before anything is sent, and a period that ends
// before it begins with 219.
int32_t PeriodReport(Driver &d, int32_t szczegolowy, int32_t rok1, int32_t miesiac1,
                     int32_t dzien1, int32_t rok2, int32_t miesiac2, int32_t dzien2);
// Only on types 3, 6, 7, 8, 9 (224 on the others). A month outside 1..12 is
// refused with 215 before anything is sent.
int32_t MonthlyReport(Driver &d, int32_t szczegolowy, int32_t rok, int32_t miesiac);
int32_t NumberReport(Driver &d, int32_t szczegolowy, int32_t od, int32_t doNumer);
// The periodic-report dialogs' form: a mode 0..5 of command 0x31 and its
// payload (12 bytes for the modes by dates, 4 for the others).
int32_t PeriodicReportByMode(Driver &d, uint8_t mode, std::span<const uint8_t> payload);

// The names-and-rates control printout: Begin, one Record per article, Print.
int32_t NamesRatesBegin(Driver &d);
// The name as the receipt items carry it (28 characters, not converted) after
// the rate letter "A".."G"; refused with 215 for another letter or a control
// byte in the name, with 202 when it has too few significant characters.
int32_t NamesRatesRecord(Driver &d, std::string_view nazwa, char stawka);
int32_t NamesRatesPrint(Driver &d);

} // namespace kolta::driver
