#include "shell/forms.h"

#include "dialogs/dane_uzytkownika.h"
#include "dialogs/odczyt_stawek.h"
#include "dialogs/stawki_podatkowe.h"
#include "shell/about_box.h"
#include "shell/komunikacja.h"

namespace kolta::shell {

namespace {

template <class T> FormEntry Entry(const char *windowClass) {
    return {windowClass, [](Tool &tool, QWidget *main) -> QWidget * { return new T(tool, main); }};
}

} // namespace

// The order of creation. A window still to come is named in a comment at its
// place; its issue replaces the comment with its entry (and includes its header).
const std::vector<FormEntry> &FormTable() {
    static const std::vector<FormEntry> table = {
        Entry<TKomunikacja>("TKomunikacja"),
        // TfOkresoweWgNumerow
        // TfDataGodzina
        // TfBajtyStatusu
        // TfRaportyOkresoweWgDat
        // TfOkresoweMiesieczne
        // TfUstawZegar
        Entry<TfDaneUzytkownika>("TfDaneUzytkownika"),
        Entry<TfStawkiPodatkowe>("TfStawkiPodatkowe"),
        // TfNumerUnikatowy
        Entry<TfOdczytStawek>("TfOdczytStawek"),
        // TfNumerKasy
        // TfIloscWierszy
        // TfSposobZaokraglania
        Entry<TAboutBox>("TAboutBox"),
        // TfTestWyswietlacza
        // TfPrzestawianie
        // TfDataINumer
        // TfUstawienia
        // TfDataEuroPrzeglad
        // TfReklama
        // TfTekstyReklamowe
        // TfReklamaOdczyt
        // TfStatusy
        // TfFiscal
        // TfWydrukiSD
        // TfUstawRozne
        // TfKurs
        // TForm1
        // TfPrzegladSerwis
        // TfParametry
    };
    return table;
}

} // namespace kolta::shell
