/*
 * Converts between UTF-8 and the printer's bytes by way of Windows-1250. ASCII passes through
 * unchanged, and a byte of 0x80 or above maps only through a linear search of the kPolishLetters
 * table. Anything else becomes '?'.
 */
#include "codepage.h"

#include <array>

#include "common/cp1250.h"
#include "common/cp852.h"

namespace kolta::emu {

namespace {

// The code page 852 byte of a Windows-1250 one, and back; 0 when it is neither
// ASCII nor a Polish letter.
uint8_t Cp1250To852(uint8_t b) {
    if (b < 0x80)
        return b;
    for (const text::PolishLetter &l : text::kPolishLetters)
        if (l.cp1250 == b)
            return l.cp852;
    return 0;
}

uint8_t Cp852To1250(uint8_t b) {
    if (b < 0x80)
        return b;
    for (const text::PolishLetter &l : text::kPolishLetters)
        if (l.cp852 == b)
            return l.cp1250;
    return 0;
}

} // namespace

std::vector<uint8_t> Utf8ToCp852(std::string_view utf8) {
    std::vector<uint8_t> out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        uint8_t b = 0;
        uint8_t printer = '?';
        // Cp1250To852 returns 0 both for NUL and for an unknown byte. The b == 0 test lets a NUL
        // character through as byte 0 instead of '?'.
        if (text::EncodeCp1250(text::DecodeUtf8(utf8, i), b) && (b == 0 || Cp1250To852(b) != 0))
            printer = Cp1250To852(b);
        out.push_back(printer);
    }
    return out;
}

std::string Cp852ToUtf8(const std::vector<uint8_t> &bytes) {
    std::string out;
    for (uint8_t b : bytes) {
        const uint8_t w = Cp852To1250(b);
        // The same ambiguity the other way: byte 0 maps to 0 yet is no unknown byte, so only a
        // nonzero byte with no mapping becomes '?'.
        if (b != 0 && w == 0)
            out += '?';
        else
            out += text::Cp1250ToUtf8(std::string(1, static_cast<char>(w)));
    }
    return out;
}

} // namespace kolta::emu
