/*
 * Converts text between Windows-1250 bytes and QString one character at a time, using the
 * code-page tables and encoder from common/cp1250.h. Also rewrites the tool's carriage returns
 * into the line feeds a Qt message box expects.
 */
#include "shell/text.h"

#include "common/cp1250.h"

namespace kolta::shell {

QString FromCp1250(std::string_view cp1250) {
    QString out;
    out.reserve(static_cast<qsizetype>(cp1250.size()));
    for (char c : cp1250) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80) {
            out += QChar(b);
        } else {
            // High bytes index the table from 0x80. A zero entry means the byte has no character
            // and becomes '?'.
            const char16_t u = text::kCp1250High[b - 0x80];
            out += QChar(u != 0 ? u : u'?');
        }
    }
    return out;
}

std::string ToCp1250(const QString &text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        uint8_t b = '?';
        if (!text::EncodeCp1250(c.unicode(), b))
            b = '?';
        out += static_cast<char>(b);
    }
    return out;
}

bool FitsCp1250(const QString &text) {
    for (QChar c : text) {
        uint8_t b = 0;
        // Surrogate halves are rejected outright, so no character outside the Basic Multilingual
        // Plane ever fits.
        if (c.isSurrogate() || !text::EncodeCp1250(c.unicode(), b))
            return false;
    }
    return true;
}

QString BoxLines(const QString &text) {
    QString out = text;
    // CRLF must become one LF before lone CRs are replaced. Otherwise "a\r\nb" would gain an empty
    // line.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QChar('\r'), QChar('\n'));
    return out;
}

} // namespace kolta::shell
