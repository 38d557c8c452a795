// The emulated printer's own words (UTF-8): the explanations of its refusals
// that it hands out as block 111.
#pragma once

#include <string_view>

namespace kolta::emu::texts {

inline constexpr std::string_view kUnknownCommand = "Nieznany rozkaz: ";
inline constexpr std::string_view kUnknownBlock = "Nieznany blok: ";
inline constexpr std::string_view kUnknownFrame = "Nieznane polecenie ramki: ";
inline constexpr std::string_view kNotOnThisModel = "Rozkaz niedostępny w tym modelu drukarki: ";
inline constexpr std::string_view kRefused = "Rozkaz odrzucony.";
inline constexpr std::string_view kNoPaper = "Brak papieru.";
inline constexpr std::string_view kNoRefusal = "Brak odmowy.";

} // namespace kolta::emu::texts
