// The command line of kolta-emulator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state.h"

namespace kolta::emu {

struct CommandLine {
    Model model;
    uint8_t port = 1;      // the n of KOLTA_COM<n> printed for the user
    std::string link;      // a symbolic link made to point at the slave device
    std::string journal;   // a file the printed documents are appended to
    bool trace = false;    // hex trace of the traffic to standard error
    bool training = false; // training mode instead of fiscal
    bool noPaper = false;
    bool jumper = false;  // service jumper in service position
    bool noRates = false; // no tax rates defined
    int printPolls = 3;
    bool help = false;
};

// Parses the arguments (without the program name). False with a message in
// error when an option is unknown, lacks its value or has a bad one.
bool ParseCommandLine(const std::vector<std::string> &args, CommandLine &out, std::string &error);
std::string UsageText();
// The printer's state at start.
State InitialState(const CommandLine &options);

} // namespace kolta::emu
