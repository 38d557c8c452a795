// Looking for lines in the emulator's printouts (UTF-8 text, one line per row).
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kolta::emu::printout {

inline std::vector<std::string> Lines(const std::string &doc) {
    std::vector<std::string> lines;
    std::istringstream in(doc);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A line that is exactly `text`.
inline bool HasLine(const std::string &doc, std::string_view text) {
    for (const std::string &line : Lines(doc))
        if (line == text)
            return true;
    return false;
}

// A line that is `text` once its indentation (centring) is taken away.
inline bool HasLineIgnoringIndent(const std::string &doc, std::string_view text) {
    for (const std::string &line : Lines(doc))
        if (line.find_first_not_of(' ') != std::string::npos &&
            line.substr(line.find_first_not_of(' ')) == text)
            return true;
    return false;
}

// A line with `left` at its start, `right` at its end and only spaces between.
inline bool HasRow(const std::string &doc, std::string_view left, std::string_view right) {
    for (const std::string &line : Lines(doc)) {
        if (line.size() <= left.size() + right.size() || line.rfind(left, 0) != 0 ||
            line.compare(line.size() - right.size(), right.size(), right) != 0)
            continue;
        const std::string middle =
            line.substr(left.size(), line.size() - left.size() - right.size());
        if (middle.find_first_not_of(' ') == std::string::npos)
            return true;
    }
    return false;
}

} // namespace kolta::emu::printout
