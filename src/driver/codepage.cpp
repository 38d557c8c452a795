#include "codepage.h"

#include <array>

namespace kolta::driver {

namespace {

struct Letter {
    uint8_t cp1250;
    uint8_t cp852;
};

// Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż
constexpr std::array<Letter, 18> kLetters = {{
    {0xA5, 0xA4},
    {0xC6, 0x8F},
    {0xCA, 0xA8},
    {0xA3, 0x9D},
    {0xD1, 0xE3},
    {0xD3, 0xE0},
    {0x8C, 0x97},
    {0x8F, 0x8D},
    {0xAF, 0xBD},
    {0xB9, 0xA5},
    {0xE6, 0x86},
    {0xEA, 0xA9},
    {0xB3, 0x88},
    {0xF1, 0xE4},
    {0xF3, 0xA2},
    {0x9C, 0x98},
    {0x9F, 0xAB},
    {0xBF, 0xBE},
}};

using Table = std::array<uint8_t, 256>;

constexpr Table MakeTable(bool toPrinter) {
    Table t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(i);
    for (const Letter &l : kLetters) {
        if (toPrinter)
            t[l.cp1250] = l.cp852;
        else
            t[l.cp852] = l.cp1250;
    }
    return t;
}

constexpr Table kToPrinter = MakeTable(true);
constexpr Table kFromPrinter = MakeTable(false);

std::string Convert(std::string_view text, const Table &table) {
    std::string out(text);
    for (char &c : out)
        c = static_cast<char>(table[static_cast<uint8_t>(c)]);
    return out;
}

} // namespace

bool IsPolishLetter(uint8_t cp1250) {
    for (const Letter &l : kLetters)
        if (l.cp1250 == cp1250)
            return true;
    return false;
}

uint8_t ToPrinterByte(uint8_t cp1250) {
    return kToPrinter[cp1250];
}

uint8_t FromPrinterByte(uint8_t cp852) {
    return kFromPrinter[cp852];
}

std::string ToPrinterText(std::string_view cp1250) {
    return Convert(cp1250, kToPrinter);
}

std::string FromPrinterText(std::string_view cp852) {
    return Convert(cp852, kFromPrinter);
}

} // namespace kolta::driver
