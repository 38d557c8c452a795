// Payments and extra lines that wait in the driver until a receipt closes:
// four payment slots and six line slots. Filling them never talks to the
// printer; ReceiptEnd sends them in slot order and frees what it sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"

namespace kolta::driver {

inline constexpr uint8_t kCmdPayment1 = 0x81; // the payment with its first amount
inline constexpr uint8_t kCmdPayment2 = 0x82; // the same payment with its second amount
inline constexpr uint8_t kCmdLine = 0x09;
inline constexpr std::size_t kPaymentName = 13;
// A line frame is the kind, the text and a line feed, and its length must fit one byte.
inline constexpr std::size_t kMaxLineText = 253;
inline constexpr uint8_t kLineFree = 255;

// 215 when Numer is not 1..4, an amount is negative or the name (as far as
// it is kept) holds a control byte; the slot is then left as it was.
int32_t FillPayment(Driver &d, int32_t numer, std::string_view nazwa, int32_t kwota1,
                    int32_t kwota2);
int32_t ErasePayments(Driver &d);
// Puts the line into the first free slot; wolne: the slots still free after
// it. 215 for Rodzaj outside 0..15 or a text holding a control byte (a line
// feed would end the line early on the printer), 216 when all six slots are
// taken.
int32_t FillLines(Driver &d, int32_t rodzaj, std::string_view tekst, int32_t &wolne);
int32_t EraseLines(Driver &d);

// The 18 data bytes of command 0x81 or 0x82.
std::vector<uint8_t> PaymentFrame(int slot, std::string_view name, int32_t amount);
// The data bytes of command 0x09: "0" + kind, the text in code page 852, LF.
std::vector<uint8_t> LineFrame(uint8_t kind, std::string_view text);

// What ReceiptEnd sends before the close; a slot is freed once it went out,
// and the first failure stops with its code.
int32_t SendPayments(Driver &d);
int32_t SendLines(Driver &d);

} // namespace kolta::driver
