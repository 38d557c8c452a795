/*
 * Converts text between Windows-1250 and code page 852 through two 256-entry lookup tables built
 * at compile time. Each byte maps to itself except the letters of kPolishLetters, which map to
 * their code on the other side.
 */
#include "codepage.h"

#include <array>

#include "common/cp852.h"

namespace kolta::driver {

namespace {

using text::kPolishLetters;
using Letter = text::PolishLetter;

using Table = std::array<uint8_t, 256>;

constexpr Table MakeTable(bool toPrinter) {
    Table t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(i);
    // Each direction fills only its own table, so one pass over the bytes converts each letter
    // exactly once.
    for (const Letter &l : kPolishLetters) {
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
    // Bytes index the table as unsigned values, so codes above 127 look up correctly.
    for (char &c : out)
        c = static_cast<char>(table[static_cast<uint8_t>(c)]);
    return out;
}

} // namespace

bool IsPolishLetter(uint8_t cp1250) {
    for (const Letter &l : kPolishLetters)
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
