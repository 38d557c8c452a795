// The driver's progress texts and model names (Windows-1250).
#pragma once

#include "common/cp1250.h"

namespace kolta::driver::texts {

using text::Cp1250;

inline constexpr auto kIdentifying = Cp1250("Odczyt typu urządzenia...");
inline constexpr auto kReadingStatus = Cp1250("Odczyt bajtów statusu...");
inline constexpr auto kReadingLastReceipt = Cp1250("Odczyt numeru ostatniego paragonu...");
inline constexpr auto kCheckingPrint = Cp1250("Trwa kontrola wydruku...");
inline constexpr auto kPrinting = Cp1250("Trwa wydruk...");
inline constexpr auto kResuming = Cp1250("Wznawianie wydruku...");
inline constexpr auto kReceiptConditions = Cp1250("Sprawdzanie warunków wystawienia paragonu...");
inline constexpr auto kPeriodReportConditions =
    Cp1250("Sprawdzanie warunków wystawienia raportu okresowego...");
inline constexpr auto kFiscalModeTest = Cp1250("Test czy tryb fiskalny...");
inline constexpr auto kReadingRates = Cp1250("Odczyt stawek podatkowych...");

} // namespace kolta::driver::texts
