/*
 * Turns the program's arguments into ToolOptions: port and speed words as bare arguments,
 * --emulator with its model, and --help. Unknown words are ignored; only a bad emulator model
 * stops the parse, with error set and the options read so far returned.
 */
#include "shell/command_line.h"

#include "emulator/model.h"

namespace kolta::shell {

namespace {

// Upper case of the letters a-z only.
QString UpperAscii(const QString &s) {
    // Only a-z is raised, so the port match does not depend on the locale or on letters outside
    // ASCII.
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

bool ParseModel(const QString &text, emu::Model &model) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() > 2)
        return false;
    bool ok = false;
    // toInt fails on an empty value, so --emulator given as the last argument is rejected as well.
    const int type = parts[0].trimmed().toInt(&ok);
    if (!ok || type < 0 || type >= emu::kTypeCount)
        return false;
    model.type = static_cast<uint8_t>(type);
    model.version = 1;
    if (parts.size() == 2) {
        // Example: "10,2" gives type 10 and version 2; "3" keeps version 1; "3,1,2" fails on the
        // part count.
        const uint version = parts[1].trimmed().toUInt(&ok);
        if (!ok || version > 255)
            return false;
        model.version = version;
    }
    return true;
}

} // namespace

CommandLine ParseCommandLine(const QStringList &args) {
    CommandLine cl;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            cl.help = true;
            continue;
        }
        if (a == QLatin1String("--emulator") || a.startsWith(QLatin1String("--emulator="))) {
            QString value;
            // With '=', everything after the first '=' is the value; otherwise the next argument
            // is consumed, even if it starts with --.
            if (a.contains(QLatin1Char('=')))
                value = a.section(QLatin1Char('='), 1);
            else if (i + 1 < args.size())
                value = args[++i];
            emu::Model model;
            if (!ParseModel(value, model)) {
                cl.error = QStringLiteral("--emulator needs TYPE[,VERSION] with TYPE 0..12: \"%1\"").arg(value);
                return cl;
            }
            cl.options.emulator = model;
            continue;
        }
        const QString up = UpperAscii(a);
        // A later COMn overwrites an earlier one; "COM05" matches nothing, since arg formats n
        // without a leading zero.
        for (int n = 1; n <= 99; ++n)
            if (up == QStringLiteral("COM%1").arg(n))
                cl.options.comPort = static_cast<uint8_t>(n);
        // Once a speed is set, later speed words are skipped, so the first one given wins.
        if (cl.options.baudRate == 0) {
            for (const char *speed : {"9600", "19200", "28800", "38400"})
                if (a == QLatin1String(speed))
                    cl.options.baudRate = a.toUInt();
        }
    }
    return cl;
}

QString HelpText() {
    return QStringLiteral(
        "Usage: orviksw [COMn] [SPEED] [--emulator TYPE[,VERSION]]\n"
        "\n"
        "The KOLTA fiscal printer service tool.\n"
        "\n"
        "  COMn         the printer's port, n = 1..99 (any case; the last one given wins).\n"
        "               Port n is $KOLTA_COM<n> when set, otherwise /dev/ttyS<n-1>.\n"
        "  SPEED        9600, 19200, 28800 or 38400 bit/s (the first one given wins).\n"
        "               With both a port and a speed the tool connects at once;\n"
        "               otherwise it asks for them first.\n"
        "  --emulator TYPE[,VERSION]\n"
        "               start a built-in printer emulator on a pseudo-terminal, bound\n"
        "               to the first free port number and chosen at 9600 bit/s (unless\n"
        "               a speed is given). TYPE: 0 QZ300A 5-rate, 1 QZ300A 7-rate,\n"
        "               2 ORVIK I, 3 ORVIK II, 4 QZ300B 5-rate, 5 QZ300B 7-rate,\n"
        "               6 ORVIK F, 7 SARO, 8 SARO F, 9 another device, 10 SARO E,\n"
        "               11 SARO EFV, 12 SARO F E; VERSION 0..255 (default 1;\n"
        "               10,2 or 11,2 is the SARO TE).\n"
        "  --help       show this text.\n");
}

} // namespace kolta::shell
