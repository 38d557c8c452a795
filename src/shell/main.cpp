// orviksw: the KOLTA fiscal printer service tool.
#include <cstdio>

#include "shell/app.h"
#include "shell/command_line.h"
#include "shell/glowne_okno.h"
#include "shell/tool.h"

// Arguments are parsed before any QApplication exists. Help goes to stdout with exit status 0, and
// a parse error goes to stderr with status 2. Showing the main window triggers its first
// activation.
int main(int argc, char **argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const kolta::shell::CommandLine cl = kolta::shell::ParseCommandLine(args);
    if (cl.help) {
        std::fputs(qPrintable(kolta::shell::HelpText()), stdout);
        return 0;
    }
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "orviksw: %s\n", qPrintable(cl.error));
        return 2;
    }
    kolta::shell::Application app(argc, argv);
    kolta::shell::Tool tool(cl.options);
    tool.Main().show();
    return app.exec();
}
