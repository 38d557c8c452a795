/*
 * Prepares the receipt header for the user-data dialog: it cleans lines and centres or pads them
 * to 20 or 40 columns, checks a NIP line against its weighted checksum, and packs the lines either
 * into a printer header frame or into the user-data file text. ReadUserDataFile parses that text
 * back. It and UserDataFileText must keep the same row layout: three head rows, then rows starting
 * with '$', with the width and flag in TAB-separated fields.
 */
#include "dialogs/user_data_text.h"

#include <QList>

#include "shell/text.h"

namespace kolta::shell {

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kFrameBegin = 0xB0;
constexpr uint8_t kFrameEnd = 0xB3;
constexpr uint8_t kHeaderWord = 'h';
constexpr uint8_t kLf = 10;

// Blanks and control characters off both ends, as the printer tools trim.
QString TrimControls(const QString &text) {
    // Every code at or below the space counts as trimmable, so tabs, line ends and blanks all go;
    // an all-blank text comes back empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= ' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

QString Flag(bool tall) {
    return tall ? QStringLiteral("1") : QStringLiteral("0");
}
QString Width(bool shortLine) {
    return shortLine ? QStringLiteral("20") : QStringLiteral("40");
}

} // namespace

QString BlankControls(QString text) {
    for (QChar &c : text)
        if (c.unicode() < ' ')
            c = QChar(' ');
    return text;
}

QString CentreLine(const QString &text, int width) {
    const QString t = TrimControls(BlankControls(text)).left(width);
    // An odd leftover goes behind: width 20 and the text "ABC" give 8 blanks in front and 9
    // behind.
    const qsizetype front = (width - t.size()) / 2;
    return QString(front, QChar(' ')) + t + QString(width - t.size() - front, QChar(' '));
}

QString NormaliseLine(const QString &text, int width, bool centre) {
    if (centre)
        return CentreLine(text, width);
    // Unlike CentreLine nothing is trimmed, so leading blanks are kept and a longer text is cut at
    // the width.
    return BlankControls(text).left(width).leftJustified(width, QChar(' '));
}

NipResult NipCheck(const QString &text) {
    std::vector<int> digits;
    for (QChar c : text)
        if (c >= QChar('0') && c <= QChar('9'))
            digits.push_back(c.unicode() - '0');
    // The checks run in this order, so a text without digits is NoDigits even without "NIP", and a
    // wrong digit count is reported as BadChecksum.
    if (digits.empty())
        return NipResult::NoDigits;
    if (!text.contains(QStringLiteral("NIP")))
        return NipResult::NoWord;
    if (digits.size() != 10)
        return NipResult::BadChecksum;
    constexpr int kWeights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += kWeights[i] * digits[static_cast<std::size_t>(i)];
    // Example: digits 1234563218 give 6+10+21+8+15+24+15+12+7 = 118, and 118 mod 11 = 8, which
    // matches the tenth digit, so the text is Valid.
    const int check = sum % 11 == 10 ? 0 : sum % 11;
    return check == digits[9] ? NipResult::Valid : NipResult::BadChecksum;
}

uint8_t LineAttribute(const HeaderLine &line) {
    return static_cast<uint8_t>((line.shortLine ? 1 : 0) + (line.tall ? 2 : 0));
}

std::vector<uint8_t> HeaderFrame(const std::array<HeaderLine, 6> &lines,
                                 const std::array<std::string, 6> &printerTexts) {
    std::vector<uint8_t> frame = {kEsc, kFrameBegin, kHeaderWord};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &text = printerTexts[i];
        // A line of blanks alone sends neither attribute nor text, so each of the six lines still
        // ends with exactly one LF.
        if (text.find_first_not_of(' ') != std::string::npos) {
            const HeaderLine &l = lines[i];
            // Bit 0 tall, bit 1 short; a plain full-width line has no attribute byte.
            const auto attribute =
                static_cast<uint8_t>((l.tall ? 0x01 : 0) | (l.shortLine ? 0x02 : 0));
            if (attribute != 0)
                frame.push_back(attribute);
            frame.insert(frame.end(), text.begin(), text.end());
        }
        frame.push_back(kLf);
    }
    frame.push_back(kEsc);
    frame.push_back(kFrameEnd);
    return frame;
}

QByteArray UserDataFileText(const std::array<HeaderLine, 6> &lines, const QString &line7,
                            int group) {
    QStringList out = {QStringLiteral("#1"), QStringLiteral("#"), QStringLiteral("#")};
    // Group 0 writes four lines with only the width field; any other group value writes six lines
    // with the flag field too.
    const bool flags = group != 0;
    const std::size_t count = flags ? 6 : 4;
    for (std::size_t i = 0; i < count; ++i) {
        const HeaderLine &l = lines[i];
        QString row = QChar('$') + l.text + QChar('\t');
        if (!flags) {
            // The fourth line of the older printers always goes as a full-width line.
            row += Width(i == 3 ? false : l.shortLine);
        } else {
            // Group 1 always writes the sixth line's flag as 0, whatever the line holds.
            const bool tall = group == 1 && i == 5 ? false : l.tall;
            row += Width(l.shortLine) + QChar('\t') + Flag(tall);
        }
        out << row;
    }
    if (group == 2)
        out << QChar('$') + line7;
    QByteArray bytes;
    for (const QString &row : out)
        bytes += QByteArray::fromStdString(ToCp1250(row)) + "\r\n";
    return bytes;
}

UserDataFileRead ReadUserDataFile(const QByteArray &bytes, bool saroE) {
    // For CR LF files each piece keeps its CR, removed below; a final line end leaves one empty
    // last piece.
    QList<QByteArray> rows = bytes.split('\n');
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.pop_back(); // the end of the last line, not a line
    for (QByteArray &row : rows)
        if (row.endsWith('\r'))
            row.chop(1);
    qsizetype next = 0;
    // Reads the next row, converted from Windows-1250; false once the rows run out, which every
    // caller turns into ok = false.
    auto take = [&](QString &row) {
        if (next >= rows.size())
            return false;
        row = FromCp1250(rows[next++].toStdString());
        return true;
    };

    UserDataFileRead read;
    QString row;
    for (int i = 0; i < 3; ++i)
        if (!take(row)) {
            read.ok = false;
            return read;
        }
    auto dataLine = [&]() {
        if (!take(row))
            return false;
        const QStringList fields = row.split(QChar('\t'));
        HeaderLine line;
        // A missing width field, or one other than 20 or 40, fails the line; only a flag field of
        // exactly "1" sets tall.
        line.text = fields[0].startsWith(QChar('$')) ? fields[0].mid(1) : fields[0];
        const QString width = fields.size() > 1 ? fields[1] : QString();
        if (width == QStringLiteral("20"))
            line.shortLine = true;
        else if (width != QStringLiteral("40"))
            return false;
        line.tall = fields.size() > 2 && fields[2] == QStringLiteral("1");
        read.lines.push_back(line);
        return true;
    };
    for (int i = 0; i < 4; ++i)
        if (!dataLine()) {
            read.ok = false;
            return read;
        }
    // A fifth data line tells a six-line file.
    if (next < rows.size() && !rows[next].isEmpty()) {
        if (!dataLine() || !dataLine()) {
            read.ok = false;
            return read;
        }
        read.sixLines = true;
    } else {
        ++next;
        read.sixLines = false;
    }
    // Before blanking, the row must trim to more than one character. The first character (written
    // as '$') is then blanked and the rest trimmed, so "$A" gives "A".
    if (saroE && take(row) && TrimControls(row).size() > 1) {
        row[0] = QChar(' ');
        read.line7 = TrimControls(row);
    }
    return read;
}

} // namespace kolta::shell
