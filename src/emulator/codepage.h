// The printer's character set: code page 852, of which the Polish letters are
// the only non-ASCII characters the printer and its driver exchange.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolta::emu {

// UTF-8 text to printer bytes; a character outside ASCII and the 18 Polish
// letters becomes '?'.
std::vector<uint8_t> Utf8ToCp852(std::string_view utf8);
// Printer bytes to UTF-8; a byte above 127 that is not a Polish letter becomes '?'.
std::string Cp852ToUtf8(const std::vector<uint8_t> &bytes);

} // namespace kolta::emu
