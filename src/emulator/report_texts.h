// The emulated printer's words (UTF-8) around its reports, clock, counters and
// settings: its refusals, handed out as block 111, and the words of its reports.
#pragma once

#include <string_view>

namespace kolta::emu::texts {

// Refusals.
inline constexpr std::string_view kClockAlreadySet = "Zegar jest już zainicjowany.";
// InitClock returns this when ParseClockDigits rejects the digits: a length other than 10 or 12, a
// byte above 9, an invalid calendar date, or an hour, minute or second out of range.
inline constexpr std::string_view kBadClock = "Błędna data lub godzina.";
// Used twice: by InitClock when the new date is earlier than the last stored daily record's date,
// and by DailyReportRefusal when the running clock has fallen behind that date. The same date is
// not refused.
inline constexpr std::string_view kClockBeforeLastReport =
    "Data wcześniejsza niż data ostatniego raportu dobowego.";
// ShiftClock gives this for a payload that is not three bytes, a direction byte above 1, a units
// digit above 9, or a shift of zero minutes.
inline constexpr std::string_view kBadClockShift = "Błędne przesunięcie zegara.";
// The 120 minutes in the text match the limit checked in ShiftClock, so the two have to change
// together.
inline constexpr std::string_view kShiftTooLong = "Przesunięcie zegara o więcej niż 120 minut.";
// Given when the reports-clock lastShift date equals today's date, which allows one shift per
// calendar day.
inline constexpr std::string_view kShiftTwice = "Zegar przestawiono już tego dnia.";
// Given when the shifted time of day would fall before 00:00 or at or after 24:00.
inline constexpr std::string_view kShiftPastMidnight = "Przestawienie zegara zmieniłoby datę.";
// ClockShiftRefusal returns this only on the SARO E family, when the cancelled-receipt,
// cancelled-invoice or closed-invoice counter of the day is non-zero.
inline constexpr std::string_view kDayCountersNotZero =
    "Niezerowe liczniki dnia. Wymagany raport dobowy.";
// DailyReportRefusal returns this when no receipt has been counted since the last report and the
// model is not one that ZeroReportAllowed accepts.
inline constexpr std::string_view kZeroReceiptCounter = "Zerowy licznik paragonów.";
// PeriodicRefusalText maps periodic::kBadDates to this text: an invalid date, an end date before
// the start date, or a month number outside 1 to 12.
inline constexpr std::string_view kBadReportDates = "Błędne daty dla raportu okresowego.";
// Mapped from periodic::kNoRecords, which means the range was valid but no stored daily record
// fell inside it.
inline constexpr std::string_view kNoReportsInPeriod = "Brak raportów w podanym okresie.";
// Mapped from periodic::kBadNumbers: a start number of zero, or an end number below the start
// number.
inline constexpr std::string_view kBadReportNumbers = "Błędne numery dla raportu okresowego.";
// Mapped from periodic::kMonthNotFinished, which SelectByMonth sets for the current month or any
// later one.
inline constexpr std::string_view kMonthNotFinished = "Niezakończony miesiąc.";
// PeriodicRefusalText also falls back to this text for periodic::kOutOfRange and for any result
// code it does not list.
inline constexpr std::string_view kParameterOutOfRange = "Parametr poza zakresem.";
inline constexpr std::string_view kNoNamesRatesList = "Lista nazw i stawek nie została rozpoczęta.";
inline constexpr std::string_view kUnknownOption = "Nieznana opcja lub błędna wartość: ";
inline constexpr std::string_view kBadCommit = "Błędne polecenie zatwierdzenia opcji.";
inline constexpr std::string_view kBadCodes = "Błędny kod operatora lub terminala.";
inline constexpr std::string_view kSdCardNotReady = "Karta SD niedostępna.";
inline constexpr std::string_view kBadSignature = "Błędna sygnatura.";
inline constexpr std::string_view kFiscalMemoryMismatch = "Niezgodna pamięć fiskalna.";

// Report printouts.
inline constexpr std::string_view kDailyReportTitle = "RAPORT DOBOWY FISKALNY";
// DailyPrintout takes this title instead of kDailyReportTitle when the printer is not in fiscal
// mode.
inline constexpr std::string_view kDailyTrainingTitle = "RAPORT DOBOWY NIEFISKALNY";
// Ends in a space because the record number is appended right after it, as in "... 12".
inline constexpr std::string_view kDailyReportNumber = "RAPORT DOBOWY NR ";
// Heads the date row of the non-fiscal daily report, the financial report and the
// clock-initialisation printout.
inline constexpr std::string_view kDate = "DATA";
inline constexpr std::string_view kReceiptCount = "LICZBA PARAGONÓW";
inline constexpr std::string_view kCancelledCount = "PARAGONY ANULOWANE";
inline constexpr std::string_view kReportCount = "LICZBA RAPORTÓW DOBOWYCH";
inline constexpr std::string_view kPeriod = "OKRES";
inline constexpr std::string_view kPeriodicDetailed = "RAPORT OKRESOWY SZCZEGÓŁOWY";
inline constexpr std::string_view kPeriodicShort = "RAPORT OKRESOWY SKRÓCONY";
inline constexpr std::string_view kMonthlyDetailed = "RAPORT MIESIĘCZNY SZCZEGÓŁOWY";
inline constexpr std::string_view kMonthlyShort = "RAPORT MIESIĘCZNY SKRÓCONY";
// SdJournalPrintout uses this title for both the "pSd" date form and the "pSn" number form.
inline constexpr std::string_view kSdShaReport = "RAPORT EJ SHA";
// Title for the "pCd" date form of SdJournalPrintout.
inline constexpr std::string_view kSdMediaReport = "RAPORT NOŚNIKA EJ";
inline constexpr std::string_view kFinancialTitle = "RAPORT FINANSOWY";
inline constexpr std::string_view kLockedTitle = "RAPORT NAZW TOWARÓW ZABLOKOWANYCH";
// Printed centred, in place of any rows, when the locked-article list is empty.
inline constexpr std::string_view kNoLockedArticles = "BRAK TOWARÓW ZABLOKOWANYCH";
inline constexpr std::string_view kStatusTitle = "RAPORT STANU DRUKARKI";
inline constexpr std::string_view kFixedDescriptionsTitle = "RAPORT OPISÓW STAŁYCH";
inline constexpr std::string_view kNamesRatesTitle = "KONTROLA NAZW I STAWEK";
inline constexpr std::string_view kClockInitTitle = "INICJOWANIE ZEGARA";
// The status printout shows this line or kTrainingMode, depending on the fiscal flag.
inline constexpr std::string_view kFiscalMode = "TRYB FISKALNY";
inline constexpr std::string_view kTrainingMode = "TRYB SZKOLENIOWY";
// Its value is the fiscal capacity minus the stored daily records, floored at zero.
inline constexpr std::string_view kFreeRecords = "WOLNE REKORDY";
inline constexpr std::string_view kRegisterNumber = "NUMER KASY";
inline constexpr std::string_view kUniqueNumber = "NUMER UNIKATOWY";
inline constexpr std::string_view kYes = "TAK";
inline constexpr std::string_view kNo = "NIE";

} // namespace kolta::emu::texts
