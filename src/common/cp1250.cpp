/*
 * Converts whole strings between UTF-8 and Windows-1250 at run time, one character at a time,
 * using the header's decoder, encoder and high-byte table; characters the target side cannot hold
 * become '?'.
 */
#include "cp1250.h"

namespace kolta::text {

std::string Utf8ToCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t b = 0;
        // DecodeUtf8 moves i past the whole sequence, or past one byte on malformed input, so the
        // loop always advances.
        out.push_back(EncodeCp1250(DecodeUtf8(utf8, i), b) ? static_cast<char>(b) : '?');
    }
    return out;
}

std::string Cp1250ToUtf8(std::string_view cp1250) {
    std::string out;
    out.reserve(cp1250.size() * 2);
    for (char c : cp1250) {
        auto b = static_cast<uint8_t>(c);
        char32_t cp = b < 0x80 ? b : kCp1250High[b - 0x80];
        if (b >= 0x80 && cp == 0)
            cp = '?';
        // Table entries are char16_t, so three UTF-8 bytes always suffice; e.g. code point 0x142
        // takes two bytes: 0xC0|0x5 = 0xC5, then 0x80|0x02 = 0x82.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace kolta::text
