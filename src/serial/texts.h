// The texts the serial link records for its failures (Windows-1250).
#pragma once

#include "common/cp1250.h"

namespace kolta::serial::texts {

using text::Cp1250;

// Texts for failures while opening and setting up the port, each an inline constexpr value, so
// every file including this header shares the same constant.
inline constexpr auto kAlreadyOpen = Cp1250("Ten port jest już zainicjowany");
inline constexpr auto kNotFound = Cp1250("System nie potrafi znależć danego urządzenia.");
inline constexpr auto kAccessDenied = Cp1250("Zabroniony dostęp do urządzenia.");
inline constexpr auto kBadHandle = Cp1250("Niepoprawny uchwyt do urządzenia, proces przerwany.");
inline constexpr auto kBadDevice = Cp1250("Błędnie określone urządzenie.");
inline constexpr auto kSettingsFailed = Cp1250("Błąd podczas aktualizacji bloku kontroli danych.");
// The leading space is part of the text and is kept as written, like the trailing spaces of
// kCreateEventFailed and kReadAbortedWaiting.
inline constexpr auto kReadTimesFailed = Cp1250(" Błąd odczytu aktualnych czasów.");
inline constexpr auto kSetTimesFailed = Cp1250("Błąd podczas aktualizacji czasów.");
// The English wording and the Windows API names here and in kWaitFailed are part of the texts and
// stand on every platform.
inline constexpr auto kCreateEventFailed = Cp1250("Error CreateEvent. ");

// Texts for how a transfer ended: time-outs, aborts, refused writes and reads, and a request on a
// port that is not open.
inline constexpr auto kWriteTimeout = Cp1250("Timeout zapisu.");
inline constexpr auto kReadTimeout = Cp1250("Timeout odczytu.");
inline constexpr auto kWriteAborted = Cp1250("Zapis przerwany.");
inline constexpr auto kReadAborted = Cp1250("Odczyt przerwany.");
inline constexpr auto kReadAbortedWaiting = Cp1250("Przerwany zapis ");
inline constexpr auto kWriteFailed = Cp1250("Niepoprawny zapis.");
inline constexpr auto kWriteToPortFailed = Cp1250("Niepoprawny zapis do portu.");
inline constexpr auto kReadFailed = Cp1250("Niepoprawny odczyt.");
inline constexpr auto kWaitFailed = Cp1250("Błąd funkcji WaitForMultipleObjects.");
inline constexpr auto kNotOpen = Cp1250("Port nie jest otwarty, niemożliwa operacja.");

// Texts for line errors reported by the UART; each quotes in parentheses the Windows
// communications error flag it stands for.
inline constexpr auto kBreak = Cp1250("Urządzenie wykryło stan BREAK (CE_BREAK).");
inline constexpr auto kFrame = Cp1250("Urządzenie wykryło błąd ramki (CE_FRAME).");
inline constexpr auto kOverrun = Cp1250("Zgubiono znaki (CE_OVERRUN).");
inline constexpr auto kRxOver = Cp1250("Zapełniony bufor wejściowy (CE_RXOVER).");
inline constexpr auto kRxParity = Cp1250("Urządzenie wykryło błąd parzystości (CE_RXPARITY).");
inline constexpr auto kTxFull = Cp1250("Zapełniony bufor wyjściowy (CE_TXFULL).");

} // namespace kolta::serial::texts
