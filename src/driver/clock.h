// The printer's clock (read, initialise, move), its counters (receipts since
// the daily report, daily report number, fiscal-memory records), its identity
// (register number, unique number), paper feed, the cash drawer, and the
// driver's own version and author texts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "driver.h"
#include "driver_version.h"

namespace kolta::driver {

inline constexpr uint8_t kCmdClockShort = 0x35;    // answer 11: YY MM DD hh mm
inline constexpr uint8_t kCmdClockLong = 0x40;     // answer 13: YY MM DD hh mm ss
inline constexpr uint8_t kCmdClockSetShort = 0x34; // data 10
inline constexpr uint8_t kCmdClockSetLong = 0x41;  // data 12
inline constexpr uint8_t kCmdClockShift = 0x36;
inline constexpr uint8_t kCmdPrinterNumber = 0xD8;
inline constexpr uint8_t kCmdDailyReportNumber = 0xD9;
inline constexpr uint8_t kCmdDailyRecordCount = 0xE4;
inline constexpr uint8_t kCmdUniqueNumber = 0x65;      // answer 14
inline constexpr uint8_t kCmdUniqueNumberShort = 0x71; // answer 12
inline constexpr uint8_t kCmdLineFeed = 0x46;
inline constexpr uint8_t kCmdDrawer1 = 0x57; // drawers 2 and 3 follow

inline constexpr std::string_view kDllVersion = KOLTA_DLL_VERSION;
inline constexpr std::string_view kDllAuthor = "KOLTA driver for Linux, the koltadr team";

// The day counters of the SARO E family, read by text frames before the
// clock may be moved.
inline constexpr std::array<std::string_view, 3> kDayCounterKeys = {
    "LTday_n.rcpt_canc", "LTday_n.inv_canc", "LTday_n.inv_clos"};

// ---- Pure parts. Clock answers carry one decimal digit per byte (a value
// 0..9, not a character): YY MM DD hh mm and, in the long form, ss.

// Data "20YY.MM.DD"; Czas "hh:mm", or "hh:mm:ss" from 12 digits. False when
// there are not 10 or 12 digits or a byte is not a digit value.
bool ClockTexts(std::span<const uint8_t> digits, std::string &data, std::string &czas);
// "YY.MM.DD;hh:mm" from the 10 digits of the short form.
bool PClockText(std::span<const uint8_t> digits, std::string &text);
// The digits that set the clock: each value as its tens and units. Command
// 0x41 takes all 12, command 0x34 the first 10.
std::array<uint8_t, 12> ClockFrame(uint8_t rok, uint8_t miesiac, uint8_t dzien, uint8_t godzina,
                                   uint8_t minuta, uint8_t sekunda);
// Whether the values name a moment the clock can be set to.
bool ClockValuesValid(uint8_t rok, uint8_t miesiac, uint8_t dzien, uint8_t godzina, uint8_t minuta,
                      uint8_t sekunda);
// Direction, then the minutes' tens and units (tens up to 12).
std::array<uint8_t, 3> ClockShiftData(uint8_t kierunek, int32_t minuty);
// The register number from two digit characters and the operator code from
// the next two bytes of the 0xD8 answer. False when the number is not digits.
bool DecodePrinterNumber(std::span<const uint8_t> answer, int32_t &kasa, std::string &kod);
// "XXX NNNNNNNNNN" from the 13 data bytes of 0x65, "XXX NNNNNNNN" from the 11
// of 0x71.
std::string UniqueNumberText(std::span<const uint8_t> answer);
// A day counter from its text-frame answer: the decimal number from the third
// character on. False when that is not a number.
bool DayCounterValue(std::string_view payload, int64_t &value);

// ---- Operations.

// The long form on types 3, 6, 7, 8, 9, the short one on the others.
int32_t ReadClock(Driver &d, std::string &data, std::string &czas);
// Always the short form: "YY.MM.DD;hh:mm".
int32_t PReadClock(Driver &d, std::string &text);

// While the SARO and SARO F initialise their clock they send one byte per
// step of the work and a 0 when it is done; the caller may show that.
struct ClockProgress {
    std::function<void()> Show;
    std::function<void()> Step;
    std::function<void()> Hide;
};
// Initialises the clock of a printer whose CMOS memory has been erased (230
// otherwise). The values must name a real moment of 2000..2099 (215 before
// anything is sent).
int32_t ClockInit(Driver &d, uint8_t rok, uint8_t miesiac, uint8_t dzien, uint8_t godzina,
                  uint8_t minuta, uint8_t sekunda, const ClockProgress &progress = {});
// The same without looking at the status bytes first.
int32_t ClockInitDirect(Driver &d, uint8_t rok, uint8_t miesiac, uint8_t dzien, uint8_t godzina,
                        uint8_t minuta, uint8_t sekunda, const ClockProgress &progress = {});
// Moves the clock forward (Kierunek 1) or back (0) by 0..120 minutes, only
// when no receipts were issued since the daily report (218 otherwise).
int32_t ClockShift(Driver &d, uint8_t kierunek, int32_t minuty);

// Receipts since the last daily report.
int32_t ReceiptNumber(Driver &d, int32_t &numer);
int32_t PrinterNumber(Driver &d, int32_t &kasa, std::string &kod);
int32_t DailyReportNumber(Driver &d, int32_t &numer);
int32_t DailyRecordCount(Driver &d, int32_t &numer);
// Command 0x65, or 0x71 when that fails in any way.
int32_t ReadUniqueNumber(Driver &d, std::string &numer);
// The 11 characters of command 0x71 as they come.
int32_t PReadUniqueNumber(Driver &d, std::string &numer);
int32_t WriteLineFeed(Driver &d, uint8_t wiersze);
// Drawers 1..3; 212 for any other number, after the open guard and before
// anything is sent.
int32_t OpenDrawer(Driver &d, int32_t drawerNumber);
int32_t DllVersion(std::string &text);
int32_t DllAuthor(std::string &text);

} // namespace kolta::driver
