// The printer's text is code page 852, the driver's and its callers' text is
// Windows-1250. Only the 18 Polish letters differ between what we send and
// what the printer prints; every other byte passes unchanged, both ways.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolta::driver {

// One of Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż, in Windows-1250.
bool IsPolishLetter(uint8_t cp1250);

uint8_t ToPrinterByte(uint8_t cp1250);
uint8_t FromPrinterByte(uint8_t cp852);

// Byte by byte, so a letter is converted once even where one letter's code
// on one side is another letter's code on the other (Ą is 0xA5 in
// Windows-1250, ą is 0xA5 in code page 852).
std::string ToPrinterText(std::string_view cp1250);
std::string FromPrinterText(std::string_view cp852);

} // namespace kolta::driver
