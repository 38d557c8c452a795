#include "codepage.h"

#include <array>

namespace kolta::emu {

namespace {

struct Letter {
    uint8_t cp852;
    std::string_view utf8;
};

constexpr std::array<Letter, 18> kPolish = {{
    {0xA4, "Ą"},
    {0x8F, "Ć"},
    {0xA8, "Ę"},
    {0x9D, "Ł"},
    {0xE3, "Ń"},
    {0xE0, "Ó"},
    {0x97, "Ś"},
    {0x8D, "Ź"},
    {0xBD, "Ż"},
    {0xA5, "ą"},
    {0x86, "ć"},
    {0xA9, "ę"},
    {0x88, "ł"},
    {0xE4, "ń"},
    {0xA2, "ó"},
    {0x98, "ś"},
    {0xAB, "ź"},
    {0xBE, "ż"},
}};

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
std::size_t SequenceLength(unsigned char c) {
    if (c >= 0xF0)
        return 4;
    if (c >= 0xE0)
        return 3;
    if (c >= 0xC0)
        return 2;
    return 1;
}

} // namespace

std::vector<uint8_t> Utf8ToCp852(std::string_view utf8) {
    std::vector<uint8_t> out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        const std::size_t len = SequenceLength(c);
        const std::string_view seq = utf8.substr(i, len);
        uint8_t b = '?';
        for (const Letter &l : kPolish)
            if (l.utf8 == seq)
                b = l.cp852;
        out.push_back(b);
        i += len;
    }
    return out;
}

std::string Cp852ToUtf8(const std::vector<uint8_t> &bytes) {
    std::string out;
    for (uint8_t b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        std::string_view letter = "?";
        for (const Letter &l : kPolish)
            if (l.cp852 == b)
                letter = l.utf8;
        out += letter;
    }
    return out;
}

} // namespace kolta::emu
