// The service tool's own texts (UTF-8; Utf8() makes a QString of one). The
// driver's messages stay in the driver (ErrMessage); these are the shell's.
// Carriage returns start a new line in a message box; blanks at either end are
// part of the text.
#pragma once

#include <string_view>

namespace kolta::shell::texts {

using T = std::string_view;

// Application and main window.
inline constexpr T kAppTitle = "OrvikSW";
inline constexpr T kMainCaption = "Program serwisowy drukarek SARO E/EFV/F E/TE, SARO,SARO F,ORVIK,"
                                  "ORVIK F,QZ300 wersja 7-stawkowa";
inline constexpr T kSaroTeName = "KOLTA SARO TE";
inline constexpr T kBaudUnit = " b/s";

// Captions.
inline constexpr T kCaptionError = "Błąd";
inline constexpr T kCaptionQuestion = "Odpowiedz";
inline constexpr T kCaptionNote = "Informacja";

// Ports and connection.
inline constexpr T kNoSerialPorts = "Brak portów szeregowych w systemie";
inline constexpr T kCannotOpenPortText = "Nie można otworzyć portu ";
inline constexpr T kNoPortCom = "Brak portu COM";
inline constexpr T kNoPortComTail = " w systemie.\rNależy ustawić parametry komunikacji";
inline constexpr T kPortBusyCom = "Nie można otworzyć portu COM";
inline constexpr T kPortBusyTail = ".Prawdopodobnie jest używany przez inną aplikację";
inline constexpr T kCheckingDevice = "Sprawdzanie typu podłączonego urządzenia...";
inline constexpr T kNotFiscalPrinter = "Podłączone urządzenie nie jest drukarką fiskalną";

// The lock byte (status 96), bit 0 first; bit 6 has no text.
inline constexpr T kLockedHead = "KASA ZABLOKOWANA: \r\n";
inline constexpr T kLockBits[8] = {
    "USZKODZONA PAMIĘĆ PROGRAMU.",
    "Błąd odczytu z pamięci fiskalnej.",
    "Brak pamięci fiskalnej.",
    "Uszkodzone dane w pamięci nieulotnej.",
    "Brak danych producenta w pamięci fiskalnej.",
    "Niezgodna pamięć fiskalna.",
    "",
    "Uszkodzona pamięć programu.",
};
inline constexpr T kCmosQuestion = " Pamięć CMOS jest skasowana.\rCzy przejść do ustawiania zegara?";
inline constexpr T kClockInitNotYet =
    "Inicjowanie zegara nie jest jeszcze dostępne w tej wersji programu.";

// Readiness (the reasons of CheckPrinterReady, by code).
inline constexpr T kCmosErased = "Skasowana pamięć CMOS. Należy zainicjować zegar.";
inline constexpr T kReadOnly = "Drukarka w trybie TYLKO ODCZYT.";
inline constexpr T kNoProgrammingVoltage = "Brak napięcia programującego pamięć fiskalną.";
inline constexpr T kNoControllerLink = "Brak komunikacji z kontrolerem drukarki";
inline constexpr T kPrinterFailure = "Wystąpiła awaria drukarki";
inline constexpr T kNoPaper = "Brak papieru lub podniesiona głowica mechanizmu drukującego";
inline constexpr T kLowBattery = "Niskie napięcie akumulatora głównego";
inline constexpr T kUndefinedError = "NIEZDEFINIOWANY BŁĄD";

// The resume question after a print stopped for paper.
inline constexpr T kResumeQuestion =
    " Brak papieru lub podniesiona głowica mechanizmu drukującego\rCzy wznowić wydruk po "
    "założeniu papieru?";

// Jumpers (block 102).
inline constexpr T kJumperClearRam =
    "Wykonanie tej operacji na drukarce nie jest możliwe!\r       Zwora ClearRAM jest w pozycji "
    "włączonej.        \rWyłącz drukarkę, wyłącz zworę ClearRAM i włącz drukarkę ponownie.";
inline constexpr T kJumperClearAll =
    "Wykonanie tej operacji na drukarce nie jest możliwe!\r       Zwora ClearAll jest w pozycji "
    "włączonej.        \rWyłącz drukarkę, wyłącz zworę ClearAll i włącz drukarkę ponownie.";
inline constexpr T kJumperServiceOff =
    "Wykonanie tej operacji na drukarce nie jest możliwe!\r      Zwora serwisanta jest w pozycji "
    "wyłączonej.        \r  Włącz zworę serwisanta i powtórz operacje ponownie.";
inline constexpr T kJumperServiceOn =
    "Wykonanie tej operacji na drukarce nie jest możliwe!\r      Zwora serwisanta jest w pozycji "
    "włączonej.        \r  Wyłącz zworę serwisanta i powtórz operacje ponownie.";


// Unhandled exceptions.
inline constexpr T kBadTime = "Godzina została wprowadzona nieprawidłowo.";

} // namespace kolta::shell::texts
