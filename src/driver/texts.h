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
inline constexpr auto kWritingRates = Cp1250("Zapis stawek podatkowych...");

} // namespace kolta::driver::texts

// ---- Reports, parameter blocks, clock, counters and identity.
namespace kolta::driver::texts {

inline constexpr auto kDailyReport = Cp1250("Raport dobowy...");
inline constexpr auto kLockedArticlesReport = Cp1250("Raport nazw towarów zablokowanych...");
inline constexpr auto kPrinterStatusReport = Cp1250("Raport stanu drukarki...");
inline constexpr auto kFixedDescriptionsReport = Cp1250("Raport opisów stałych...");
inline constexpr auto kPeriodReport = Cp1250("Raport okresowy...");
inline constexpr auto kMonthlyReport = Cp1250("Raport miesięczny...");
inline constexpr auto kWritingParameter = Cp1250("Zapis kolorów");
// The text the printer tools have always shown while reading a parameter.
inline constexpr auto kReadingParameter = Cp1250("Zapis ilosci wysuwˇw...");
inline constexpr auto kReadingClock = Cp1250("Odczyt zegara...");
inline constexpr auto kClockInit = Cp1250("Inicjowanie zegara...");
inline constexpr auto kClockShift = Cp1250("Przestawianie zegara...");
inline constexpr auto kReadingDailyReportNumber = Cp1250("Odczyt numeru raportu dobowego...");
inline constexpr auto kReadingUniqueNumber = Cp1250("Odczyt numeru unikatowego...");
inline constexpr auto kWritingLineFeed = Cp1250("Zapis ilosci wierszy do wysunięcia...");
inline constexpr auto kOpeningDrawer = Cp1250("Otwarcie szuflady...");

} // namespace kolta::driver::texts

// ---- Service commands and the user data.
namespace kolta::driver::texts {

inline constexpr auto kWritingPrinterNumber =
    Cp1250("Zapis numeru drukarki i kodu obsługującego...");
inline constexpr auto kWritingFeedCount = Cp1250("Zapis ilosci wysuwów...");
inline constexpr auto kWritingRounding = Cp1250("Zapis typu zaokrąglenia...");
inline constexpr auto kReadingRounding = Cp1250("Odczyt sposobu zaokrąglenia...");
inline constexpr auto kDisplayTest = Cp1250("Test wyswietlacza...");
inline constexpr auto kClearingPriceBuffer = Cp1250("Kasowanie bufora wycen...");
inline constexpr auto kPromTest = Cp1250("Test pamięci EPROM...");
inline constexpr auto kSwitchingOff = Cp1250("Wyłączenie drukarki...");
inline constexpr auto kReadingUserData = Cp1250("Odczyt danych użytkownika...");
inline constexpr auto kPrintingUserData = Cp1250("Wydruk kontrolny danych użytkownika...");

} // namespace kolta::driver::texts
