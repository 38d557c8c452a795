/*
 * Maps each driver result code to its Polish message in Windows-1250. The texts are written as
 * UTF-8 and converted with Cp1250, and the two time-out messages share a body that TimeoutText
 * assembles. The table is built once, on first use, and ErrMessage hands out references into it,
 * falling back to a default text. LongestMessageLength lets callers size one buffer that fits any
 * message this file can return.
 */
#include "results.h"

#include <algorithm>
#include <map>

#include "common/cp1250.h"

namespace kolta::driver {

namespace {

using text::Cp1250;

// Both time-out texts: lines separated by a single carriage return, an empty
// line being two carriage returns in a row, and no return after the last line.
// They differ in their first line and in the last of the likely causes.
constexpr auto kTimeoutCauses = Cp1250(
    "\r"
    "\r"
    "Możliwe przyczyny błędu:\r"
    "\r"
    "* drukarka fiskalna nie jest włączona. Należy włączyć drukarkę i poczekać\r"
    "  aż na wyświetlaczu klienta zaświeci się napis 'ON LINE',\r"
    "* drukarka fiskalna znajduje się w trybie 'OFF LINE'\r"
    "  należy nacisnąć równocześnie klawisze UP i DOWN drukarki fiskalnej,\r"
    "* kabel łączący komputer z drukarką fiskalną nie jest podłączony\r"
    "  lub jest podłączony niepoprawnie\r");
// Ends both time-out texts with an empty line and a closing sentence that has no return after it.
constexpr auto kTimeoutEnd =
    Cp1250("\r\rPo sprawdzeniu opisanych przyczyn można spróbować, czy błąd został usunięty.");

// The parts go in this order: the message's first line, the shared causes, the message's own last
// cause, then the end text. The shared causes start with two returns, so the first line ends right
// before an empty line.
std::string TimeoutText(std::string_view first, std::string_view lastCause) {
    std::string t(first);
    t += kTimeoutCauses.view();
    t += lastCause;
    t += kTimeoutEnd.view();
    return t;
}

// The text given for every code that has no entry in the table.
constexpr auto kDefault = Cp1250("Nieznany błąd (prawdopodobnie systemowy)");

// Turns a UTF-8 literal into a Windows-1250 std::string for one table entry. The macro is
// undefined again right after the table.
#define KOLTA_MSG(code, utf8) {code, Cp1250(utf8).str()}

const std::map<int32_t, std::string> &Table() {
    // A function-local static: the map is built on the first call, with thread-safe initialisation
    // under C++11 and later, and lives to program end. Code 0 maps to an empty string.
    static const std::map<int32_t, std::string> table = {
        {0, std::string()},
        KOLTA_MSG(5, "Niemożliwe otwarcie portu. Port szeregowy jest prawdopodobnie używany "
                     "przez inną aplikację."),
        {20, TimeoutText(Cp1250("TIMEOUT NADAWANIA: Komputer nie potrafi wysłać informacji do "
                                "drukarki fiskalnej ")
                             .view(),
                         Cp1250("* drukarka jest podłączona do innego portu szeregowego niż "
                                "wybrany w programie.")
                             .view())},
        {21, TimeoutText(Cp1250("TIMEOUT ODBIERANIA: Komputer nie potrafi odebrać informacji z "
                                "drukarki fiskalnej ")
                             .view(),
                         Cp1250("* w programie wybrano inną prędkość transmisji niż ustawiona w "
                                "drukarce.")
                             .view())},
        KOLTA_MSG(23, "Niepoprawna odpowiedź z drukarki."),
        KOLTA_MSG(24, "NAK na sekwencję sterującą."),
        KOLTA_MSG(99, "Komunikacja nie zainicjowana."),
        KOLTA_MSG(100, "Brak danych producenta."),
        KOLTA_MSG(101, "Zwora serwisowa w pozycji serwisowej."),
        KOLTA_MSG(102, "Brak komunikacji z kontrolerem drukarki."),
        KOLTA_MSG(103, "Awaria drukarki."),
        KOLTA_MSG(104, "Brak danych uzytkownika."),
        KOLTA_MSG(105, "Moduł fiskalny w trybie TYLKO ODCZYT."),
        KOLTA_MSG(106, "Brak wyświetlacza klienta."),
        KOLTA_MSG(107, "Skasowana pamięć CMOS. Wejdź do inicjowania zegara."),
        KOLTA_MSG(108, "Zaległy raport dobowy do wykonania."),
        KOLTA_MSG(109, "Brak papieru lub podniesiona głowica mechanizmu drukującego."),
        KOLTA_MSG(110, "W pamięci znajduje się dokument do wydrukowania."),
        KOLTA_MSG(111, "W buforze drukowania są znaki do wydrukowania."),
        KOLTA_MSG(112, "Wydruk zatrzymany z powodu braku papieru."),
        KOLTA_MSG(113, "Brak stawek podatkowych w drukarce."),
        KOLTA_MSG(114, "Nieustawione parametry komunikacji (numer portu)."),
        KOLTA_MSG(200, "Paragon rozpoczęty."),
        KOLTA_MSG(201, "Paragon nierozpoczęty."),
        KOLTA_MSG(202, "Za mało znaków znaczących (parametr <Nazwa> w ReceiptItem)."),
        KOLTA_MSG(203, "Parametr <Stawka> w ReceiptItem poza zakresem."),
        KOLTA_MSG(204, "Parametr <Komunikat> w ReceiptItem poza zakresem."),
        KOLTA_MSG(205, "Parametr <Ilosc> w ReceiptItem poza zakresem."),
        KOLTA_MSG(206, "Parametr <MP> w ReceiptItem poza zakresem."),
        KOLTA_MSG(207, "Parametr <Jedn> w ReceiptItem poza zakresem."),
        KOLTA_MSG(208, "Parametr <Cena> w ReceiptItem poza zakresem."),
        KOLTA_MSG(209, "Parametr <Wartosc> w ReceiptItem rozny od <Ilosc>*<Cena>."),
        KOLTA_MSG(210, "Nastapiło unieważnienie paragonu."),
        KOLTA_MSG(211, "Zerowy licznik paragonów (brak sprzedaży po rap.dobowym)."),
        KOLTA_MSG(212, "Parametr <DrawerNumber> w OpenDrawer poza zakresem."),
        KOLTA_MSG(213, "Rozkaz niedostępny."),
        KOLTA_MSG(214, "Parametr <Param> w PackageItem poza zakresem."),
        KOLTA_MSG(215, "Parametr przekazany do funkcji poza zakresem."),
        KOLTA_MSG(216, "Wszystkie linie po paragonie zajęte."),
        KOLTA_MSG(217, "Stawki podatkowe niezapisane."),
        KOLTA_MSG(218, "Niezerowy licznik paragonów. Należy wykonać raport dobowy."),
        KOLTA_MSG(219, "Błędne daty dla raportu okresowego."),
        KOLTA_MSG(220, "Brak raportów w podanym okresie."),
        KOLTA_MSG(221, "Błędne numery dla raportu okresowego."),
        KOLTA_MSG(222, "Niezakończony miesiąc."),
        KOLTA_MSG(223, "Parametr N poza zakresem."),
        KOLTA_MSG(224, "Rozkaz niedostępny w tym urządzeniu lub w tej wersji programu."),
        KOLTA_MSG(225, "Bufor wejściowy ma zerową długość."),
        KOLTA_MSG(226, "Stawka niezdefiniowana."),
        KOLTA_MSG(227, "Przekroczona maksymalna wartość pozycji paragonowej."),
        KOLTA_MSG(228, "Drukarka w trybie szkoleniowym."),
        KOLTA_MSG(229, "Dane użytkownika nie zostały zapisane."),
        KOLTA_MSG(230, "Pamięć CMOS nie jest skasowana."),
        KOLTA_MSG(231, "Zwora serwisowa jest w pozycji normalnej."),
        KOLTA_MSG(232, "Błąd sumy CRC w danych wysyłanych do drukarki"),
        KOLTA_MSG(233, "Błąd kompletności (dane nie zostały przesłane we właściwej kolejności)"),
        KOLTA_MSG(234, "Powtórnie przesłano te same dane. Zostały one zapisane ale nie zostaną "
                       "wydrukowane na raporcie dobowym."),
        KOLTA_MSG(235, "Nie można przesłać/skasować danych. Należy wydrukować poprzednie dane na "
                       "raporcie dobowym."),
        KOLTA_MSG(236, "Nie zidentyfikowano jednego z kontrolerów"),
        KOLTA_MSG(237, "Należy wykonać przejście na euro"),
        KOLTA_MSG(238, "Brak danych do wyświetlania w drukarce"),
        KOLTA_MSG(239, "Zegar jest już zainicjowany"),
        KOLTA_MSG(240, "Błędna sygnatura. Wymagana interwencja serwisu fabrycznego."),
        KOLTA_MSG(241, "Niezgodna pamięć fiskalna. Wymagana interwencja serwisu fabrycznego."),
        KOLTA_MSG(999, "W bibliotece wystapił wewnętrzny wyjątek."),
        KOLTA_MSG(1000, "Operacja zakończona niepowodzeniem"),
    };
    return table;
}

#undef KOLTA_MSG

} // namespace

const std::string &ErrMessage(int32_t code) {
    // The fallback is also static, so the returned reference stays valid after the call.
    static const std::string fallback = kDefault.str();
    const auto &table = Table();
    auto it = table.find(code);
    // Codes without an entry, such as 26, 242 and 243 of Result, get the fallback text.
    return it == table.end() ? fallback : it->second;
}

std::size_t LongestMessageLength() {
    // The count starts from the default text because unknown codes return it. Sizes are in bytes
    // of Windows-1250 text, where each Polish letter takes one byte.
    std::size_t longest = kDefault.size;
    for (const auto &[code, text] : Table())
        longest = std::max(longest, text.size());
    return longest;
}

} // namespace kolta::driver
