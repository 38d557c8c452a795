// The emulated printer's own words (UTF-8): the explanations of its refusals
// that it hands out as block 111, and the words of its printouts.
#pragma once

#include <string_view>

namespace kolta::emu::texts {

// Each of these three ends in a colon and a space, so the unrecognised item can follow the words.
// The refusal texts are UTF-8, while block 111 is sent in code page 852, so their Polish letters
// need converting on the way out.
inline constexpr std::string_view kUnknownCommand = "Nieznany rozkaz: ";
inline constexpr std::string_view kUnknownBlock = "Nieznany blok: ";
inline constexpr std::string_view kUnknownFrame = "Nieznane polecenie ramki: ";
inline constexpr std::string_view kNotOnThisModel = "Rozkaz niedostępny w tym modelu drukarki: ";
inline constexpr std::string_view kRefused = "Rozkaz odrzucony.";
inline constexpr std::string_view kNoPaper = "Brak papieru.";
inline constexpr std::string_view kNoRefusal = "Brak odmowy.";

// Refusals around receipts and rates.
inline constexpr std::string_view kReceiptAlreadyOpen = "Paragon jest już otwarty.";
inline constexpr std::string_view kNoReceipt = "Paragon nie został rozpoczęty.";
inline constexpr std::string_view kEmptyReceipt = "Paragon bez pozycji.";
inline constexpr std::string_view kTotalNotConfirmed = "Brak potwierdzenia sumy paragonu.";
inline constexpr std::string_view kBadItemFrame = "Błędna ramka pozycji paragonu.";
// Ends in a colon and a space like the prefixes above, leaving room for the rate that is not in
// use.
inline constexpr std::string_view kRateNotInUse = "Stawka nieużywana: ";
inline constexpr std::string_view kBadQuantityOrPrice = "Błędna ilość lub cena pozycji.";
inline constexpr std::string_view kBadItemValue = "Wartość pozycji niezgodna z ilością i ceną.";
inline constexpr std::string_view kVoidTooLarge = "Storno przekracza sprzedaż w stawce.";
inline constexpr std::string_view kBadDiscount = "Błędny rabat.";
// Ends in a space after the word for "expected", so the expected total can follow; the other
// receipt refusals here are whole sentences.
inline constexpr std::string_view kWrongTotal = "Suma paragonu niezgodna, oczekiwano ";
inline constexpr std::string_view kBadPayment = "Błędna forma płatności.";
inline constexpr std::string_view kBadPackage = "Błędne opakowanie.";
inline constexpr std::string_view kBadLine = "Błędna linia dodatkowa.";
inline constexpr std::string_view kCancelledByPrinter = "Paragon unieważniony przez drukarkę.";
inline constexpr std::string_view kCloseRefused = "Zamknięcie paragonu odrzucone.";
inline constexpr std::string_view kReadOnlyModule = "Moduł fiskalny w trybie tylko do odczytu.";
inline constexpr std::string_view kNoUserData = "Brak danych użytkownika.";
inline constexpr std::string_view kDailyReportDue = "Wymagany raport dobowy.";
inline constexpr std::string_view kCmosErased = "Skasowana pamięć CMOS.";
inline constexpr std::string_view kServiceJumper = "Zwora serwisowa w pozycji serwisowej.";
inline constexpr std::string_view kPrinterFailure = "Awaria drukarki.";
inline constexpr std::string_view kNoRates = "Brak stawek podatkowych.";
inline constexpr std::string_view kSalesBlocked = "Sprzedaż zablokowana.";
// The only refusal of two sentences: a nonzero receipt count together with the demand for a daily
// report.
inline constexpr std::string_view kReceiptsSinceReport =
    "Niezerowy licznik paragonów. Wymagany raport dobowy.";
inline constexpr std::string_view kBadRates = "Błędna wartość stawki podatkowej.";

// Printouts.
inline constexpr std::string_view kReceiptTitle = "PARAGON FISKALNY";
// Title for a receipt that is not fiscal, in place of kReceiptTitle; State::fiscal set to false
// means training mode.
inline constexpr std::string_view kTrainingTitle = "PARAGON NIEFISKALNY";
inline constexpr std::string_view kReceiptNumber = "PARAGON NR ";
inline constexpr std::string_view kCancelledTitle = "PARAGON ANULOWANY";
// kVoid, kDiscount, kTaxedSales, kExemptSales and kTax end in a space so a name, letter or amount
// can follow on the same line.
inline constexpr std::string_view kVoid = "STORNO ";
inline constexpr std::string_view kSubtotal = "PODSUMA";
inline constexpr std::string_view kDiscount = "RABAT ";
inline constexpr std::string_view kTaxedSales = "SPRZEDAŻ OPODATK. ";
inline constexpr std::string_view kExemptSales = "SPRZEDAŻ ZWOLNIONA ";
inline constexpr std::string_view kTax = "PTU ";
inline constexpr std::string_view kTaxSum = "SUMA PTU";
inline constexpr std::string_view kSum = "SUMA PLN";
inline constexpr std::string_view kChange = "RESZTA";
inline constexpr std::string_view kPackage = "OPAKOWANIE NR ";
// Spaces at both ends, so it can sit between a package number and a count.
inline constexpr std::string_view kPackageIssued = " WYDANE ";
inline constexpr std::string_view kPackageReturned = " ZWRÓCONE ";
// Leading space: meant to follow a quantity directly.
inline constexpr std::string_view kPieces = " szt.";
inline constexpr std::string_view kRatesTitle = "ZMIANA STAWEK PTU";
// Words for the two rate values that are no percentage, matching kRateExempt and kRateUnused in
// state.h.
inline constexpr std::string_view kExempt = "ZWOLNIONA";
inline constexpr std::string_view kUnused = "REZERWA";

} // namespace kolta::emu::texts
