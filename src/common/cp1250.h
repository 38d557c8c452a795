// Windows-1250, the driver's single-byte text, and UTF-8, the text of our source
// files and of the Linux desktop.
//
// The Polish texts of every layer are written in UTF-8 in the source and turned
// into Windows-1250 bytes at compile time with Cp1250("..."), so a table of
// messages reads as Polish and still carries the exact bytes the callers get.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolta::text {

// Unicode code points of the Windows-1250 bytes 0x80..0xFF (0 where the code page has no character).
inline constexpr std::array<char16_t, 128> kCp1250High = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, // 80
    0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// The Windows-1250 byte of a code point; false when the code page lacks it.
constexpr bool EncodeCp1250(char32_t cp, uint8_t &out) {
    if (cp < 0x80) {
        out = static_cast<uint8_t>(cp);
        return true;
    }
    for (size_t i = 0; i < kCp1250High.size(); ++i) {
        if (kCp1250High[i] != 0 && kCp1250High[i] == cp) {
            out = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

// Decodes one UTF-8 sequence at s[i], advancing i. Malformed input yields U+FFFD.
constexpr char32_t DecodeUtf8(std::string_view s, size_t &i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b0 = byte(i);
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = extra == 0 ? b0 : (b0 & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        uint8_t b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// A Windows-1250 text made at compile time from a UTF-8 literal.
template <size_t N> struct FixedText {
    char data[N] = {};
    size_t size = 0;
    constexpr std::string_view view() const { return {data, size}; }
    std::string str() const { return std::string(data, size); }
    const char *c_str() const { return data; }
};

template <size_t N> consteval FixedText<N> Cp1250(const char (&utf8)[N]) {
    FixedText<N> out;
    std::string_view s(utf8, N - 1);
    size_t i = 0;
    while (i < s.size()) {
        uint8_t b = 0;
        if (!EncodeCp1250(DecodeUtf8(s, i), b))
            throw "character not in Windows-1250";
        out.data[out.size++] = static_cast<char>(b);
    }
    return out;
}

// The text without the blanks and control characters around it.
constexpr std::string_view TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return static_cast<uint8_t>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Run-time conversions, for the edges that talk to a UTF-8 world (terminal,
// desktop, files). Characters Windows-1250 lacks become '?'.
std::string Utf8ToCp1250(std::string_view utf8);
std::string Cp1250ToUtf8(std::string_view cp1250);

} // namespace kolta::text
