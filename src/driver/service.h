// Service commands: the register number and operator code, lines to feed,
// rounding, the settings blocks and date records, tests, remote switch-off,
// the SD-card printout start, the user (receipt header) data and the
// advertising lines. Each is a short run of exchanges used by the service
// tool and koltactl; none of them is exported.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"

namespace kolta::driver {

inline constexpr uint8_t kCmdPrinterNumberWrite = 0x43;
inline constexpr uint8_t kCmdFeedCount = 0x46;    // the older models
inline constexpr uint8_t kCmdFeedCountNew = 0xED; // SARO and SARO E family
inline constexpr uint8_t kCmdRoundingWrite = 0x74;
inline constexpr uint8_t kCmdRoundingRead = 0xD2;
inline constexpr uint8_t kCmdSettingsByte = 0xEE;
inline constexpr uint8_t kCmdSettingsRecordRead = 0xDF;
inline constexpr uint8_t kCmdSettingsRecordWrite = 0xDE;
inline constexpr uint8_t kCmdDateRecordRead = 0xFA;
inline constexpr uint8_t kCmdDateRecordWrite = 0xF9;
inline constexpr uint8_t kCmdDisplayTest = 0x32;
inline constexpr uint8_t kCmdPriceBufferClear = 0x77;
inline constexpr uint8_t kCmdPromTest = 0x27;
inline constexpr uint8_t kCmdRemoteSwitchOff = 0xFD;
inline constexpr uint8_t kCmdStatusF3 = 0xF3;
inline constexpr uint8_t kStatusLock = 0x60; // status 96: the lock bits
inline constexpr uint8_t kStatus94 = 0x5E;   // status 94
inline constexpr uint8_t kCmdSdPrintStart = 0x5B;
inline constexpr uint8_t kCmdUserLineWrite = 0x9C;
inline constexpr uint8_t kCmdUserLineRead = 0x9D;
inline constexpr uint8_t kCmdUserLineReadF = 0x9E; // ORVIK F, SARO F, SARO F E
inline constexpr uint8_t kCmdUserDataPrint = 0x33;
inline constexpr uint8_t kCmdUserDataPrintHeld = 0xF1;
inline constexpr uint8_t kCmdUserDataWrite = 0xD7;
inline constexpr uint8_t kCmdUserAddress2 = 0x68;
inline constexpr uint8_t kCmdUserAddress1 = 0x69;
// The older printers take header line n with command 0x3A + n (lines 1..4).
inline constexpr uint8_t kCmdHeaderLineBase = 0x3A;
inline constexpr uint8_t kCmdAdvertConfig = 0xC3;
inline constexpr uint8_t kCmdAdvertWrite = 0x2E;
inline constexpr uint8_t kCmdAdvertRead = 0x38;
inline constexpr uint8_t kCmdAdvertErase = 0x3A;
inline constexpr uint8_t kStatusPrinter = 0x94; // status 148
inline constexpr uint8_t kStatusUser = 0x9B;    // status 155

inline constexpr std::size_t kHeaderLine = 40;
inline constexpr std::size_t kShortHeaderLine = 20;
inline constexpr std::size_t kUserLines = 6;
// A user line or an advertising line as the printer sends it back: a first
// byte, the attribute, 40 text bytes.
inline constexpr std::size_t kLineAnswer = 42;
inline constexpr uint8_t kEraseRefused = 204;
inline constexpr uint8_t kAdvertLines = 3;
// The first byte of a line read back for a line the printer does not have.
inline constexpr uint8_t kRefusedByte = 108;

// The time-outs the printer needs while it prints from its SD card.
inline constexpr uint16_t kSdWriteTimeoutSec = 3;
inline constexpr uint16_t kSdReadTimeoutSec = 65535;

// ---- Pure parts.

// What the result byte sent after a picture or text frame means: 0 accepted,
// 108 out of range (223), 200..203 the printer's data errors (232..235).
int32_t TransferResult(uint8_t resultByte);
// The result byte after a settings block: 0 accepted, 108 a block number the
// printer does not have (215), anything else 23.
int32_t SettingsResult(uint8_t resultByte);
// The second byte of an erase command's answer.
int32_t EraseResult(uint8_t answer);

// Packed BCD, the tens in the high nibble. ToBcd takes 0..99.
uint8_t ToBcd(uint8_t value);
// False when a nibble is not a decimal digit.
bool FromBcd(uint8_t bcd, uint8_t &value);

// The XOR of the bytes, the check the printer makes of a data frame.
uint8_t XorOf(std::span<const uint8_t> bytes);

// Spaces added up to width (the text is left as it is when it is longer).
std::string PadRight(std::string_view text, std::size_t width);

// A header line as the older printers and the three-line write take it: 40
// characters in code page 852, or for a short (double-width) line ESC 0x81,
// its first 20 characters, ESC 0x82 and zero bytes up to 40.
std::array<uint8_t, kHeaderLine> HeaderLineBlock(std::string_view cp1250, bool shortLine);

// The data of command 0x9C: line number, attribute, then 20 characters when
// attribute bit 0 (short line) is set, else 40, in code page 852. The first
// SARO E firmware wants one leading space on a line shorter than 40.
std::vector<uint8_t> UserLineFrame(uint8_t line, uint8_t attribute, std::string_view cp1250,
                                   uint8_t deviceType, uint32_t version);

// The data of the control printout: per line 1 (20 characters) or 0 (40),
// then the line in code page 852. Nothing when a line is neither 20 nor 40
// characters long.
std::optional<std::vector<uint8_t>> UserDataPrintData(std::span<const std::string> lines);

// The data of command 0x2E: line number, 40 text bytes, their XOR. The text is
// cut or padded to 40 and converted to code page 852 unless the printer takes
// Windows-1250.
std::array<uint8_t, kLineAnswer> AdvertFrame(uint8_t line, std::string_view cp1250, bool convert);

// ---- Operations. Texts are Windows-1250. Checks made before anything is sent
// answer 215 ("Parametr przekazany do funkcji poza zakresem.").

// The register number and operator code, the first two characters of each
// (215 when either is shorter).
int32_t PrinterNumberWrite(Driver &d, std::string_view kasa, std::string_view kod);
// Lines fed after a printout.
int32_t FeedCountWrite(Driver &d, uint8_t count);
// Rounding mode 0..9, sent as its digit.
int32_t RoundingWrite(Driver &d, uint8_t mode);
int32_t RoundingRead(Driver &d, uint8_t &mode);
int32_t SettingsByteRead(Driver &d, uint8_t &value);
// One settings block of three bytes (blocks 0..4 on the SARO family).
int32_t SettingsRecordRead(Driver &d, uint8_t block, std::array<uint8_t, 3> &bytes);
int32_t SettingsRecordWrite(Driver &d, uint8_t block, const std::array<uint8_t, 3> &bytes);
// A date record (kind 0: the euro changeover, 1: the next service review),
// three fields of 0..99 that travel in packed BCD.
int32_t DateRecordRead(Driver &d, uint8_t kind, std::array<uint8_t, 3> &fields);
// A refusal by the printer answers 215.
int32_t DateRecordWrite(Driver &d, uint8_t kind, const std::array<uint8_t, 3> &fields);
int32_t DisplayTest(Driver &d, uint8_t pattern);
int32_t PriceBufferClear(Driver &d);
// The fiscal-memory write test; waits until its printout is done.
int32_t PromTest(Driver &d);
int32_t RemoteSwitchOff(Driver &d);
// Status byte 243 (bit 2: a TFT display is fitted).
int32_t StatusByteF3Read(Driver &d, uint8_t &s243);
// Status bytes 94 and 96 (the lock bits).
int32_t ReadLockState(Driver &d, uint8_t &s94, uint8_t &s96);

// Asks the printer to start an SD-card printout (the frame naming it follows
// from the caller). 0 means started (the old "true"): the port then waits up
// to 65535 s for an answer and 3 s for a byte to leave; the caller puts its
// time-outs back with SetPortTimeouts when the printout is over. Any other
// code means not started (the old "false"); the caller shows its message.
int32_t SdPrintStart(Driver &d);
// Reopens the port as it was last opened, with new time-outs.
int32_t SetPortTimeouts(Driver &d, uint16_t writeTimeoutSec, uint16_t readTimeoutSec);

// The user data (receipt header). The user-data and advertising operations
// run while a receipt is open too.
struct UserDataLines {
    std::array<std::string, kUserLines> Lines; // 20 or 40 characters each
    // Bit i - 1 set: line i has attribute bit 1 (the taller print).
    uint8_t Flags = 0;
};
// Reads lines 1..lineCount (0..6).
int32_t UserDataRead(Driver &d, int32_t lineCount, UserDataLines &data);
// The control printout. Four lines of 20 or 40 characters are sent and
// printed; with any other number the printer prints the header it holds.
int32_t UserDataPrint(Driver &d, std::span<const std::string> lines);
// One header line. On the older printers (types 0, 1, 2, 4, 5, 9) the line
// number must be 1..4; the command byte is made from it.
int32_t UserDataLineWrite(Driver &d, uint8_t line, uint8_t attribute, std::string_view text,
                          uint8_t deviceType, uint32_t version);
// Three header lines at once (the second user address), then switches to it.
// Attribute bit 0: short line.
int32_t UserDataWrite(Driver &d, const std::array<uint8_t, 3> &attributes,
                      const std::array<std::string_view, 3> &texts);
// Selector 2: the second user address; anything else the first.
int32_t UserDataSelect(Driver &d, uint8_t selector);

// Advertising lines 0..2 (215 for another, before anything is sent), 40 characters.
int32_t AdvertLineWrite(Driver &d, uint8_t line, std::string_view text);
// attribute bit 0 set: the line holds text. A first answer byte other than 0
// is the printer's refusal: 223 for 108 (no such line), 23 for any other;
// text and attribute are then left as they were.
int32_t AdvertLineRead(Driver &d, uint8_t line, std::string &text, uint8_t &attribute);
int32_t AdvertErase(Driver &d);

// ---- Shared with the picture transfers.

// Sends a data frame and takes the result byte the printer answers it with.
int32_t SendWithResultByte(Driver &d, uint8_t command, std::span<const uint8_t> frame);
// Reads n raw bytes after an exchange; 21 when one does not come.
int32_t ReceiveBytes(Driver &d, std::span<uint8_t> into);

} // namespace kolta::driver
