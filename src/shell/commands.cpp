#include "shell/commands.h"

#include <QString>

#include "shell/glowne_okno.h"
#include "shell/tool.h"

namespace kolta::shell {

namespace {

// Every item of the main menu that runs a command, in menu order. An item
// bound to nullptr does nothing when chosen: its command comes later, and
// the one who writes it puts its handler here.
const CommandBinding kCommands[] = {
    // Raporty
    {"Fiskalnydobowy1", nullptr},
    {"Finansowypodatkowy1", nullptr},
    {"Stanudrukarki1", nullptr},
    {"Miesiczny1", nullptr},
    {"Wedugdat1", nullptr},
    {"Wedugnumerw1", nullptr},
    {"Miesiczny2", nullptr},
    {"Wedugdat2", nullptr},
    {"Wedugnumerw2", nullptr},
    {"Nazwtowarwzablokowanych1", nullptr},
    {"Opiswstaych1", nullptr},
    {"Wydrukkontrolnynazwistawek1", nullptr},
    {"EJSHA1", nullptr},
    {"EJSHAwgnumerw1", nullptr},
    {"EJSHAnonik1", nullptr},
    {"Kasowaniebuforawycen1", nullptr},
    {"Zdalnewyaczeniedrukarki1", nullptr},
    // Testy
    {"Standrukarki1", nullptr},
    {"Bajtystatusu1", nullptr},
    {"StatusySAROEEFV1", nullptr},
    {"Wy1", nullptr},
    {"Te1", nullptr},
    {"N41", nullptr},
    {"PamicEPROM1", nullptr},
    {"Numerunikatowy1", nullptr},
    // Zegar
    {"Odczytzegara1", nullptr},
    {"Przestawianiezegara1", nullptr},
    {"Inicjowaniezegara1", nullptr},
    // Podatki
    {"Odczyt1", Odczyt1Click},
    {"Zapis1", Zapis1Click},
    // Ustawienia
    {"Nrkasyikodobsugujcego1", nullptr},
    {"Ilo1", nullptr},
    {"Sposbzaokrglania1", nullptr},
    // ... Ustawienia SARO/SARO F
    {"Ustawienia2", nullptr},
    {"Datawprowadzeniaeuro1", nullptr},
    {"Datanastpnegoprzegldu1", nullptr},
    {"Odczyt2", nullptr},    // Odczyt2Click
    {"Zapis2", nullptr},     // Danenawy2Click
    {"Kasowanie1", nullptr}, // Kasowanie1Click
    {"Liniereklamowe1", nullptr},
    {"Zmianawalutyewidencujnej1", nullptr},           // Zmianawalutyewidencyjnej1Click
    {"Drukowanierwnowartociwwalucieobcej2", nullptr}, // Drukowanierwnowartociwwalucieobcej1Click
    // ... Ustawienia SARO E/SARO EFV/SARO F E/SARO TE
    {"Ustawienia3", nullptr},
    {"Rne1", nullptr},
    {"Odczyt3", nullptr},         // Odczyt2Click
    {"Zapis3", nullptr},          // Danenawy2Click
    {"Kasowanie2", nullptr},      // Kasowanie1Click
    {"Liniereklamowe2", nullptr}, // Liniereklamowe1Click
    {"KolorywywietlaczaTFT1", nullptr},
    {"Przegldokresowy1", nullptr},
    {"Zmianawalutyewidencyjnej1", nullptr},
    {"PrzelicznikautomatycznyEURPLNhomologacja20111", nullptr}, // Drukowanierwnowartociwwalucieobcej1Click
    {"Przelicznikautomatyczny2", nullptr},                      // Drukowanierwnowartociwwalucieobcej1Click
    {"Odczyt4", nullptr},
    {"Zapis4", nullptr},
    {"Kasowanie3", nullptr},
    // ... Ustawienia Orvik/Orvik F (homologacja 2011)
    {"Zmianawalutyewidencyjnej2", nullptr}, // Zmianawalutyewidencyjnej1Click
    {"Przelicznikautomatyczny1", nullptr},  // Drukowanierwnowartociwwalucieobcej1Click
    // Serwis
    {"Odczytuytkownika1", Odczytuytkownika1Click},
    {"Przeczeniewtrybfiskalny1", nullptr},
    {"Cao1", nullptr},
    {"Wedugdat3", nullptr},
    {"Wedugnumerw3", nullptr},
    {"Bazanazwitowarw1", nullptr},
    // Komunikacja
    {"Parametry1", Parametry1Click},
    {"Oprogramie1", Oprogramie1Click},
    // Karta SD
    {"Inicjowanie1", nullptr},
    {"Wydruki1", nullptr},
    {"Zamkniciekarty1", nullptr},
};

} // namespace

void BindMenuCommands(Tool &, TGlowneOkno &main) {
    for (const CommandBinding &b : kCommands) {
        CommandHandler h = b.handler;
        main.Bind(QString::fromLatin1(b.item), h != nullptr ? std::function<void(Tool &)>(h) : nullptr);
    }
}

} // namespace kolta::shell
