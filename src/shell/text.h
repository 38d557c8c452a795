// The one place where the tool's text crosses between the driver's
// Windows-1250 and Qt's QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kolta::shell {

// Windows-1250 bytes (the driver's text) to a QString.
QString FromCp1250(std::string_view cp1250);
// A QString to Windows-1250; characters the code page lacks become '?'.
std::string ToCp1250(const QString &text);
// True when every character of the text has a Windows-1250 byte.
bool FitsCp1250(const QString &text);

// A UTF-8 literal of the shell's own texts (texts.h) as a QString.
inline QString Utf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The text as a message box shows it: a carriage return (alone or before a
// line feed) starts a new line; blanks at either end are kept.
QString BoxLines(const QString &text);

} // namespace kolta::shell
