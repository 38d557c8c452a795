// The main menu's commands. Each handler takes the tool; the table in
// commands.cpp binds menu items to handlers, and an item whose command has
// not been written yet is bound to nothing there (choosing it does nothing).
//
// Handlers live in one file per menu area (commands_<area>.cpp) and run
// through the tool's busy guard and exception handler (Tool::Run).
#pragma once

namespace kolta::shell {

class TGlowneOkno;
class Tool;

using CommandHandler = void (*)(Tool &);

struct CommandBinding {
    const char *item;       // the menu item's name
    CommandHandler handler; // nullptr: the command is still to come
};

// Binds every item of the table to its handler.
void BindMenuCommands(Tool &tool, TGlowneOkno &main);

// ---- Komunikacja (commands_communication.cpp)
void Parametry1Click(Tool &tool);
void Oprogramie1Click(Tool &tool);

// ---- Zegar (commands_clock.cpp)
// The clock initialisation run on the user's behalf (the communication
// window's CMOS question); true when the clock was set.
bool ClockInitialisationForUser(Tool &tool);

// ---- Podatki (commands_rates.cpp)
void Odczyt1Click(Tool &tool);
void Zapis1Click(Tool &tool);

// ---- Serwis › Użytkownik (commands_user_data.cpp)
void Odczytuytkownika1Click(Tool &tool);

} // namespace kolta::shell
