// The documents the printer prints, as UTF-8 text 40 columns wide: the
// receipt, the cancelled receipt and the table of tax rates. Each begins with
// the user data (the shop's header) and ends with the date and time.
//
//          SKLEP SPOŻYWCZY "POD LIPĄ"
//                 ul. Długa 1
//   ...
//               PARAGON FISKALNY
//   ----------------------------------------
//   Chleb żytni
//     2 szt x 4,50                    9,00 A
//   STORNO Chleb żytni
//     1 szt x 4,50                   -4,50 A
//   ----------------------------------------
//   RABAT 10 %                         -0,45
//   SPRZEDAŻ OPODATK. A                 4,05
//   PTU A 23,00 %                       0,76
//   SUMA PTU                            0,76
//   SUMA PLN                            4,05
//   ----------------------------------------
//   Karta                               4,05
//   (payments with their change, then the extra lines)
//   ----------------------------------------
//   PARAGON NR 12           2024-05-01 12:34
//                 KOLTA SARO E
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "state.h"

namespace kolta::emu {

inline constexpr std::size_t kPaperWidth = 40;

// Page layout shared by every printout.
// The left text and the right one flush with the edge; on a line of their own
// when they do not fit together.
std::string Row(std::string_view left, std::string_view right);
std::string Centre(std::string_view text);
std::string Rule();
// The shop's header lines and the document's title, centred, then a rule.
std::string Head(const State &s, std::string_view title);
// The tax within a gross amount at a rate in hundredths of a percent, an
// exact half rounded up.
uint64_t TaxOf(uint64_t gross, uint32_t rate);

// Money in the printer's unit (grosz) as "12,34".
std::string Money(int64_t amount);
// A quantity with its implied decimal places: 1500 with 3 as "1,500".
std::string Quantity(uint32_t quantity, uint8_t decimals);
// A rate in hundredths of a percent as "23,00 %", or its word.
std::string RateText(uint32_t rate);

// The closed receipt; its number is the state's receiptNumber.
std::string ReceiptPrintout(const State &s, const Receipt &r, std::time_t when);
// A receipt given up, by the printer or on command.
std::string CancelledReceiptPrintout(const State &s, const Receipt &r, std::time_t when);
// The rate table as the model keeps it, printed when it has been written.
std::string RatesPrintout(const State &s, std::time_t when);

} // namespace kolta::emu
