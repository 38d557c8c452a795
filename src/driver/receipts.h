// Fiscal receipts: begin, items, packages, subtotal, close with a discount,
// the waiting payments and extra lines, cancel, and the per-rate totals.
// The driver books every item's value under its rate itself, because the
// printer is told the receipt's total when it closes and checks it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"

namespace kolta::driver {

inline constexpr uint8_t kCmdReceiptBegin = 0x21;
inline constexpr uint8_t kCmdItemShort = 0x06;
inline constexpr uint8_t kCmdItemLong = 0x05;
inline constexpr uint8_t kCmdPackage = 0x17;
inline constexpr uint8_t kCmdSubtotal = 0x80;
inline constexpr uint8_t kCmdDiscount = 0x1B;
inline constexpr uint8_t kCmdTotal = 0x07;
inline constexpr uint8_t kCmdClose = 0x24;
inline constexpr uint8_t kCmdCancel = 0x23;
inline constexpr uint8_t kCmdTotals = 0xDA;
inline constexpr uint8_t kStatusReceipt = 0x95; // status 149

inline constexpr std::size_t kShortName = 28;
inline constexpr std::size_t kLongName = 40;
// The largest value of one item, in the printer's money unit.
inline constexpr uint64_t kMaxItemValue = 999999999;

// ---- Pure parts: the wire forms and the arithmetic.

// The caller's rate number as the item commands carry it: 1..4 as they are,
// 5 as 6, 6 as 7, 7 as 5; anything else its low byte.
uint8_t WireRate(int32_t stawka);

// "%", ",", ".", "/", digits, letters, "\" and the 18 Polish letters count.
bool IsSignificant(char c);
// Significant characters among the first 28 of the name, padded with spaces.
int32_t CharsInArticleName(std::string_view nazwa);
// The name as an item frame carries it: up to its first zero byte (at most
// 254 characters), cut or padded with spaces to width, still Windows-1250.
std::string ItemName(std::string_view nazwa, std::size_t width);
int SignificantCount(std::string_view text);
// Whether the text holds a byte below 32 (a line feed, ESC, ...). The Polish
// letters of Windows-1250 lie above 127 and are no control bytes.
bool HasControlBytes(std::string_view text);
// The unit as an item frame carries it: up to its first zero byte, cut or
// padded with spaces to 4 characters, sent as it is.
std::string ItemUnit(std::string_view jedn);
// The fewest significant characters a name may have on this device type.
int MinSignificant(uint8_t deviceType);

// Ilosc x Cena / 10^MP, an exact half rounded up; UINT64_MAX for an MP
// outside 0..4.
uint64_t ItemValue(uint32_t ilosc, int32_t mp, uint32_t cena);
// A rate total less Rabat percent, an exact half rounded down.
uint32_t DiscountedTotal(uint32_t total, int32_t rabat);
// The seven totals less Rabat percent (0 outside 1..99), summed modulo 2^32.
uint32_t ReceiptSum(const std::array<uint32_t, 7> &totals, int32_t rabat);

struct Item {
    int32_t Typ = 1; // 1 sale, anything else a void
    std::string_view Nazwa;
    int32_t Stawka = 1;
    int32_t Komunikat = 0;
    uint32_t Ilosc = 0;
    int32_t MP = 0;
    std::string_view Jedn;
    uint32_t Cena = 0;
    uint32_t Wartosc = 0; // 0: computed from Ilosc and Cena
};

// The three item frames: short name (command 0x06, 49 bytes), long name
// (command 0x05, 61 bytes), and the pharmacy printers' older frame (command
// 0x06, 51 bytes, short name, no Komunikat).
enum class ItemForm { Short, Long, F };
std::size_t NameWidth(ItemForm form);

// The short frame on types 0 to 3 and the older SARO; the long one elsewhere.
bool UsesShortFrame(uint8_t deviceType, int32_t wersja);
// The refusal code of arguments the printer would not take (202..208, 227),
// or 0; 215 for a control byte in the name as the frame carries it (207 in
// the unit), which would print the name on two lines or reach the printer as
// a command.
int32_t CheckItem(const Item &item, uint8_t deviceType, ItemForm form);
// The value the frame carries: Wartosc when given, the computed value otherwise.
uint32_t ValueToSend(const Item &item);
// The data bytes of an item command, carrying item.Wartosc as the value.
std::vector<uint8_t> ItemFrame(const Item &item, ItemForm form);
// The package frame; empty when Param is not 0..3.
std::vector<uint8_t> PackageFrame(int32_t param, int32_t pole1, int32_t pole2, int32_t pole3);
// One total of the 0xDA answer: 5 bytes, least significant first.
uint64_t DecodeTotal(std::span<const uint8_t, 5> bytes);

// ---- Operations.

// One command with the given data bytes; answerLen bytes (an ACK first) are
// read before the data.
int32_t SendData(Driver &d, uint8_t command, uint8_t answerLen, std::span<const uint8_t> data);
// Status 149: 210 (and the receipt flag cleared) when the printer has
// cancelled the receipt.
int32_t ReceiptStatusCheck(Driver &d);
// The printer's receipt counter, 16 bits.
int32_t ReadReceiptCounter(Driver &d, uint16_t &counter);
// After an end whose outcome the driver did not learn: asks the counter; a
// recorded receipt gives 201 (it is closed), one that is not is cancelled on
// the printer and gives 210; a failure leaves the outcome unknown.
int32_t SettleUnknownEnd(Driver &d);
// Opening the communication acknowledged command 35, which ends a receipt
// still open on the printer: an open receipt is over, not recorded.
void ReceiptCancelledByOpening(Driver &d);

// Remembers the printer's receipt counter, then opens the receipt; a begin
// refused because the printer still holds an open receipt ends that one first.
int32_t ReceiptBegin(Driver &d);
// item.Wartosc 0 on entry receives the computed value. Arguments out of the
// printer's range are refused before anything is sent.
int32_t ReceiptItem(Driver &d, Item &item, int32_t wersja);
// The item in the 51-byte frame (pharmacy printers).
int32_t ReceiptItemF(Driver &d, Item &item);
int32_t PackageItem(Driver &d, int32_t param, int32_t pole1, int32_t pole2, int32_t pole3);
int32_t PrintSubtotal(Driver &d);
// 0 only when the printer recorded the receipt (its counter moved on) and
// printed it. Any other result leaves the fate for ReceiptCancel: 0 not
// recorded, 201 recorded, anything else not known yet.
int32_t ReceiptEnd(Driver &d, int32_t rabat);
int32_t ReceiptCancel(Driver &d);
// The sum of the seven totals as decimal digits.
int32_t ReadTotal(Driver &d, std::string &suma);
// The total of rate letter "A".."G", or of all seven for "+".
int32_t ReadSelTotal(Driver &d, std::string_view litera, std::string &suma);

} // namespace kolta::driver
