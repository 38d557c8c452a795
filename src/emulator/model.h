// The printer models the emulator can play: what each one answers to the
// identification commands, which rate table it keeps and which commands it knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kolta::emu {

// Device types as the driver numbers them: 0..12, 9 being "some other device".
inline constexpr uint8_t kTypeCount = 13;

struct Model {
    uint8_t type = 10;
    // The driver reads one byte of it (command 254); the rest is ours.
    uint32_t version = 1;
};

// The wire format of the rate table a model keeps.
enum class RateFormat {
    Four,  // command 112: 4 bytes, whole percent, 255 = not in use
    Six,   // command 208: 6 big-endian pairs, 0xFF00 = not in use
    Seven, // command 209: 7 big-endian pairs, 0x8000 = not in use, 0x4000 = exempt
};

RateFormat RateFormatOf(uint8_t type);
int RateCount(RateFormat format);
// Bytes of the whole table on the wire.
std::size_t RateTableSize(RateFormat format);

// The name the driver gives the model (UTF-8).
std::string_view ModelName(uint8_t type);

// First answer of identification (command 255).
uint8_t IdentificationByte(uint8_t type);
// First data byte of the extended identification (command 254); none when the
// model refuses the command.
std::optional<uint8_t> ExtendedIdentificationByte(uint8_t type);

inline bool IsSaro(uint8_t type) {
    return type == 7 || type == 8;
}
inline bool IsSaroE(uint8_t type) {
    return type >= 10 && type <= 12;
}
// Models that keep the status bytes 95 and 80 (the driver reads them on exactly these).
bool HasExtendedStatus(const Model &model);
// Status byte 243: the SARO models and the other devices answer it, and the
// SARO E family reports its TFT display there.
inline bool HasStatus243(uint8_t type) {
    return type >= 7 && type <= 12;
}
// Status byte 93: the pharmacy models with a price buffer.
inline bool HasStatus93(uint8_t type) {
    return type == 6 || type == 8;
}
// Command 245 (fiscal rule) and command 247 (receipt counter record).
inline bool HasFiscalRule(uint8_t type) {
    return IsSaro(type) || IsSaroE(type);
}
// Block reads and text frames belong to the SARO E family's protocol.
inline bool HasFrames(uint8_t type) {
    return IsSaroE(type);
}
// The SARO TE: a SARO E or EFV from version 2, with a colour TFT display.
inline bool HasTft(const Model &model) {
    return (model.type == 10 || model.type == 11) && model.version >= 2;
}

} // namespace kolta::emu
