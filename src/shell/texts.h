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
// Adjacent literals join into one constant, so splitting the line does not change the caption.
inline constexpr T kMainCaption = "Program serwisowy drukarek SARO E/EFV/F E/TE, SARO,SARO F,ORVIK,"
                                  "ORVIK F,QZ300 wersja 7-stawkowa";
inline constexpr T kSaroTeName = "KOLTA SARO TE";
// Has a leading blank because it is appended straight after a speed: 9600 followed by kBaudUnit
// gives "9600 b/s".
inline constexpr T kBaudUnit = " b/s";

// Captions.
inline constexpr T kCaptionError = "Błąd";
// The default caption of MessageService::Question.
inline constexpr T kCaptionQuestion = "Odpowiedz";
inline constexpr T kCaptionNote = "Informacja";

// Ports and connection.
inline constexpr T kNoSerialPorts = "Brak portów szeregowych w systemie";
// Ends with a blank so a port name can be appended directly.
inline constexpr T kCannotOpenPortText = "Nie można otworzyć portu ";
inline constexpr T kNoPortCom = "Brak portu COM";
// OpenFailureText builds kNoPortCom + n + this tail. The CR splits it, so port 4 gives "Brak portu
// COM4 w systemie." on the first line and the advice on the second.
inline constexpr T kNoPortComTail = " w systemie.\rNależy ustawić parametry komunikacji";
inline constexpr T kPortBusyCom = "Nie można otworzyć portu COM";
// Starts with a full stop and no blank, so port 5 reads "COM5.Prawdopodobnie..." on a single line.
inline constexpr T kPortBusyTail = ".Prawdopodobnie jest używany przez inną aplikację";
inline constexpr T kCheckingDevice = "Sprawdzanie typu podłączonego urządzenia...";
inline constexpr T kNotFiscalPrinter = "Podłączone urządzenie nie jest drukarką fiskalną";

// The lock byte (status 96), bit 0 first; bit 6 has no text.
inline constexpr T kLockedHead = "KASA ZABLOKOWANA: \r\n";
// Indexed by bit number of the lock byte. The empty entry at index 6 gives that bit no text.
// kLockedHead ends in CR LF, which BoxLines turns into a single line break before these texts.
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
// The leading blank and the CR are part of the text: the first line is indented by one space and
// the question stands on its own line.
inline constexpr T kCmosQuestion = " Pamięć CMOS jest skasowana.\rCzy przejść do ustawiania zegara?";
inline constexpr T kClockInitNotYet =
    "Inicjowanie zegara nie jest jeszcze dostępne w tej wersji programu.";

// Readiness (the reasons of CheckPrinterReady, by code).
inline constexpr T kCmosErased = "Skasowana pamięć CMOS. Należy zainicjować zegar.";
// Like kCmosErased, these readiness reasons contain no CR, so each shows as one box line.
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
// The same layout as kJumperClearRam. The runs of blanks pad the middle line, and BoxLines keeps
// them.
inline constexpr T kJumperClearAll =
    "Wykonanie tej operacji na drukarce nie jest możliwe!\r       Zwora ClearAll jest w pozycji "
    "włączonej.        \rWyłącz drukarkę, wyłącz zworę ClearAll i włącz drukarkę ponownie.";
// The two serwisanta texts differ only in the jumper position and the advice line, so keep them in
// step.
inline constexpr T kJumperServiceOff =
    "Wykonanie tej operacji na drukarce nie jest możliwe!\r      Zwora serwisanta jest w pozycji "
    "wyłączonej.        \r  Włącz zworę serwisanta i powtórz operacje ponownie.";
// Pairs with kJumperServiceOff; only the position word and the advice differ.
inline constexpr T kJumperServiceOn =
    "Wykonanie tej operacji na drukarce nie jest możliwe!\r      Zwora serwisanta jest w pozycji "
    "włączonej.        \r  Wyłącz zworę serwisanta i powtórz operacje ponownie.";


// Unhandled exceptions.
inline constexpr T kBadTime = "Godzina została wprowadzona nieprawidłowo.";

// ---- Tax rates (Podatki).
inline constexpr T kNotFiscalPrinterDot = "Podłączone urządzenie nie jest drukarką fiskalną.";
// The Dot variants end in a full stop. kNotFiscalPrinter and kNotSecondGenerationPrinter are
// separate constants without it, so use the one the box needs.
inline constexpr T kNotSecondGenerationDot = "Podłączone urządzenie nie jest drukarką drugiej generacji.";
// Two blanks pad each end of the first line, and the CR puts the second sentence on its own line.
inline constexpr T kCancelledReceiptsNotZero =
    "  Licznik paragonów anulowanych jest większy od 0.   \rNie można zapisać stawek VAT! Wykonaj "
    "Raport Dobowy";
// Ends with a blank, and kRateOutOfRange starts with one, so text placed between them needs no
// extra spacing.
inline constexpr T kRateError = "Błąd w stawce podatkowej: ";
inline constexpr T kRateOutOfRange = " (stawka poza zakresem)";
inline constexpr T kRateOrder = "W podłączonym urządzeniu stawki można wprowadzać tylko w kolejności "
                                "niemalejącej.\rNależy zmienić kolejność stawek.";
// One line, no CR.
inline constexpr T kRatesUnchanged = "Stawki podatkowe nie uległy zmianie dlatego nie zostaną zapisane.";
inline constexpr T kReceiptCounterNotZero = "  Licznik paragonów jest różny od 0  \rCzy wykonać raport dobowy?";
inline constexpr T kRatesDailyReport = "Raport dobowy...";
inline constexpr T kRateLabel = "Stawka PTU ";
// The separator and the percent sign carry their own blanks, so label pieces join without adding
// spaces.
inline constexpr T kRateLabelSeparator = " : ";
inline constexpr T kRateReserve = "REZERWA";
inline constexpr T kRateExempt = "ZWOLNIONA";
inline constexpr T kRatePercent = " %";

// ---- User data (Serwis › Użytkownik).
inline constexpr T kCaptionAttention = "UWAGA";
inline constexpr T kUserDataWriting = "Zapis danych użytkownika...";
// Two CRs give three box lines.
inline constexpr T kHeaderWriteUnsupported =
    "Zapis nagłówka do tego urządzenia nie jest obsługiwany.\rNależy użyć programu QZSerwis.Exe\r"
    "lub zaktualizować oprogramowanie drukarki do wersji 7-stawkowej.";
// Names the buttons TAK and NIE in the text, so it belongs in a Yes/No box. The blanks pad the
// lines, and BoxLines keeps them.
inline constexpr T kNipChecksum =
    "NUMER NIP ZOSTAŁ WPROWADZONY NIEPRAWIDŁOWO\r   Program wykrył błędną sumę kontrolną.  \r"
    "Aby ponownie wprowadzić NIP naciśnij NIE. \r      Aby kontynuować naciśnij TAK.       ";
// The long run of blanks before the second sentence is part of the text.
inline constexpr T kNipNoDigits =
    "NUMER NIP ZOSTAŁ WPROWADZONY NIEPRAWIDŁOWO\r                      Brak cyfr w ciągu znaków.         ";
inline constexpr T kNipNoWord =
    "NUMER NIP ZOSTAŁ WPROWADZONY NIEPRAWIDŁOWO\r     Brak słowa 'NIP' w ciągu znaków     ";
// There are separate constants for 6 and 4 lines because the Polish words agree with the count.
// They are not built from a number.
inline constexpr T kUserLinesWritten6 = "Do drukarki zostało zapisanych 6 linii danych użytkownika.";
inline constexpr T kUserLinesWritten4 = "Do drukarki zostały zapisane 4 linie danych użytkownika.";
// The CR puts the parenthesised remark on a second line.
inline constexpr T kUserLinesWrittenFirstAddress =
    "Do drukarki zostały zapisane 4 linie danych użytkownika\r(zapisano i uaktywniono pierwszy adres "
    "użytkownika)";
// The leading and trailing blanks pad the three lines.
inline constexpr T kUserLinesWrittenFiscal =
    "       Drukarka pracuje w trybie fiskalnym.     \r    Do drukarki zostały zapisane linie danych   "
    "\rużytkownika oprócz linii zawierającej numer NIP.";
// Repeats kUserLinesWrittenFiscal and adds a fourth line, so change both together.
inline constexpr T kUserLinesWrittenFiscalSecondAddress =
    "       Drukarka pracuje w trybie fiskalnym.     \r    Do drukarki zostały zapisane linie danych   "
    "\rużytkownika oprócz linii zawierającej numer NIP\r(zapisano i uaktywniono drugi adres "
    "użytkownika)";
// Differs from kCmosErased only in its second sentence; both constants exist.
inline constexpr T kCmosErasedEnterClock = "Skasowana pamięć CMOS. Wejdź do inicjowania zegara.";
inline constexpr T kUserDataNoRead = "Podłączone urządzenie nie umożliwia odczytu danych użytkownika.";
inline constexpr T kNotSecondGenerationPrinter = "Podłączone urządzenie nie jest drukarką drugiej generacji";
inline constexpr T kControlPrintoutFiscal =
    "    Drukarka pracuje w trybie fiskalnym.   \rKontrolny wydruk nagłówka nie jest możliwy.";
inline constexpr T kControlPrintoutCheck =
    "Należy sprawdzić nagłówek wydrukowany PO raporcie nazw towarów zablokowanych.";
inline constexpr T kNotQz300SevenRate =
    "Podłączone urządzenie nie jest drukarką QZ300 7-stawkową ani Orvik I generacji";
inline constexpr T kTrainingModeUnavailable = "Funkcja niedostępna w trybie szkoleniowym";
inline constexpr T kAddressNotSwitched =
    "Nie przełaczono adresu. Należy wprowadzić najpierw drugi adres użytkownika";
inline constexpr T kAddressFirst = "Przełączono na pierwszy adres użytkownika";
inline constexpr T kAddressSecond = "Przełączono na drugi adres użytkownika";
// File-chooser filters in Qt's "description (*.pattern)" form.
inline constexpr T kUserDataFilter = "Pliki tekstowe z danymi użytkownika (*.txt)";
inline constexpr T kAllFilesFilter = "Wszystkie pliki (*)";
// Captions of the save and open choosers.
inline constexpr T kSaveAs = "Zapisz jako";
inline constexpr T kOpen = "Otwórz";
// Ends with a blank so a file name can follow.
inline constexpr T kBadFileFormat = "Błędny format pliku ";
inline constexpr T kCannotSaveFile = "Nie można zapisać pliku ";
// The blanks before the question pad its line in the box.
inline constexpr T kNoLinkEditUserData =
    "Brak komunikacji z drukarką fiskalną (niewłaściwie ustawione parametry komunikacji).\r"
    "                  Czy przejść do edycji danych użytkownika?";
inline constexpr T kDeviceNotSupported = "Podłączone urządzenie nie jest obsługiwane.";
inline constexpr T kNipLabel = "NIP";
// The labels keep their blanks: "  4" and "  6" are padded on the left and "5  " on the right.
inline constexpr T kLine4Label = "  4";
inline constexpr T kLine5Label = "5  ";
inline constexpr T kLine6Label = "  6";

} // namespace kolta::shell::texts
