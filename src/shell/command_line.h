// The tool's command line: "COMn" (1..99, any case, the last one wins) and a
// speed (the first of 9600, 19200, 28800, 38400 wins), as the printer tools
// have always taken them; and our own --emulator TYPE[,VERSION] and --help.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "shell/tool.h"

namespace kolta::shell {

struct CommandLine {
    ToolOptions options;
    bool help = false;
    QString error; // not empty: the command line cannot be used
};

// args without the program name.
CommandLine ParseCommandLine(const QStringList &args);
QString HelpText();

} // namespace kolta::shell
