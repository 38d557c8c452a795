// The user data (the receipt header) as the user-data dialog prepares it:
// lines centred or padded to their width, the tax number (NIP) check, the
// SARO E header frame, and the user-data text file.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kolta::shell {

inline constexpr int kLongLine = 40;
inline constexpr int kShortLine = 20;

// Control characters (below 32) as blanks: a TAB would split the line in the file.
QString BlankControls(QString text);
// The line centred on its width: blanks for control characters, trimmed, cut
// to the width, then (width - length) / 2 blanks in front and the rest behind.
QString CentreLine(const QString &text, int width);
// The line as it is written: centred, or blanks for control characters and
// padded or cut to exactly the width.
QString NormaliseLine(const QString &text, int width, bool centre);

// The tax number check of the NIP line.
enum class NipResult { Valid = 0, BadChecksum = 1, NoDigits = 2, NoWord = 3 };
// Ten digits whose weighted sum (6 5 7 2 3 4 5 6 7) modulo 11 is the tenth
// (10 counting as 0), in a text that says "NIP".
NipResult NipCheck(const QString &text);

// A header line: its text and the two print attributes.
struct HeaderLine {
    QString text;
    bool shortLine = false; // 20 double-width characters instead of 40
    bool tall = false;      // "Wys. gen."
};
// The attribute byte of the line commands: width index + 2 x tall (0..3).
uint8_t LineAttribute(const HeaderLine &line);

// The SARO E family's header frame of the first firmware: ESC 0xB0 'h', per
// line an attribute byte (0x01 tall, 0x02 short, 0x03 both; none for a plain
// line), its characters and LF, then ESC 0xB3. printerTexts are the lines as
// they go to the printer (in its code page); a blank one gives its LF only.
std::vector<uint8_t> HeaderFrame(const std::array<HeaderLine, 6> &lines,
                                 const std::array<std::string, 6> &printerTexts);

// The user-data file: Windows-1250 text, CR LF line ends. Three head lines,
// then per line "$" text TAB width (TAB flag in groups 1 and 2); group 0
// keeps four lines (the fourth always 40 wide), groups 1 and 2 six, group 2
// also line 7 ("$" text).
QByteArray UserDataFileText(const std::array<HeaderLine, 6> &lines, const QString &line7,
                            int group);

// What a user-data file gave, in the order it was read: the data lines from
// line 1; then whether it holds six lines (set once known); then line 7 (only
// read for the SARO E family). ok is false at the first line that breaks the
// format; what came before it stays.
struct UserDataFileRead {
    std::vector<HeaderLine> lines;
    std::optional<bool> sixLines;
    std::optional<QString> line7;
    bool ok = true;
};
// Lines may end with CR LF or LF.
UserDataFileRead ReadUserDataFile(const QByteArray &bytes, bool saroE);

} // namespace kolta::shell
