// The two text-oriented mechanisms of the newer printers: text frames of
// command words and key/value arguments (ESC 0xB0 ... ESC 0xB3, answered by
// an ACK, a NAK or a length-prefixed answer frame), and the named device
// parameters of command 207.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "driver.h"

namespace kolta::driver {

inline constexpr uint8_t kFrameBegin = 0xB0;
inline constexpr uint8_t kFrameSeparator = 0xB1;
inline constexpr uint8_t kFrameEnd = 0xB3;

inline constexpr uint8_t kCmdParameter = 207;
inline constexpr uint8_t kParameterWrite = 1;
inline constexpr uint8_t kParameterRead = 2;
// Name and value fields of a parameter record.
inline constexpr std::size_t kParameterField = 40;
inline constexpr std::size_t kParameterWriteRecord = 1 + 2 * kParameterField;
inline constexpr std::size_t kParameterReadRecord = 1 + kParameterField;

// A text frame being built, and after "MFE" the printer's answer to it.
struct TextFrame {
    std::array<uint8_t, kBufferSize> Frame{};
    std::array<uint8_t, kMaxFramePayload> Answer{};
    // Bytes of Frame in use while building; after "MFE" the payload's length.
    uint16_t Len = 0;

    std::string Payload() const {
        return std::string(reinterpret_cast<const char *>(Answer.data()), Len);
    }
};

// Adds one token to the frame:
//   "MFB"  starts a new frame (ESC 0xB0);
//   "MFB1" adds the argument separator (ESC 0xB1);
//   "LF", "SP" add a line feed or a blank;
//   "MFE"  closes the frame (ESC 0xB3), sends it and takes the answer;
//   anything else is added as text, without its leading and trailing blanks
//   and control characters.
// Token names are compared exactly. Only "MFE" talks to the printer; its
// result is the exchange's. A token that would make the frame longer than its
// 512 bytes is refused with 215 and leaves the frame as it was.
int32_t AddFrameToken(Driver &d, TextFrame &frame, std::string_view token);

// One whole frame: "MFB", the tokens in order, "MFE". payload gets what the
// answer frame carries (empty after a plain ACK).
int32_t SendTextFrame(Driver &d, std::initializer_list<std::string_view> tokens,
                      std::string &payload);

// ---- Named parameters (command 207).

// The records as they go on the wire; the name and value are placed as given,
// padded with blanks. Callers keep both within 40 characters.
std::array<uint8_t, kParameterWriteRecord> ParameterWriteRecord(std::string_view name,
                                                                std::string_view value);
std::array<uint8_t, kParameterReadRecord> ParameterReadRecord(std::string_view name);
// The result code of the status byte that follows a parameter record.
int32_t ParameterStatusResult(uint8_t status);

// Names and values longer than 40 characters are refused with 215 before
// anything is sent.
int32_t WriteParameter(Driver &d, std::string_view name, std::string_view value);
// The value without the padding the printer returns (bytes below 32).
int32_t ReadParameter(Driver &d, std::string_view name, std::string &value);

} // namespace kolta::driver
