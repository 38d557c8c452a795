// What the printer keeps for its service commands: the feed count, rounding,
// the settings blocks, the dates, the user data (the shop's header, with a
// second address on the printers that have one), the advertising lines, the
// currency changeover, and the pictures and files of the customer display
// and the graphic receipt header. Also the decoding of the frames that carry
// them and the printouts they make, free of I/O. (The register number and
// operator code of command 0x43 live with the identity in reports_clock.h.)
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"
#include "receipt.h"

namespace kolta::emu {

struct State;
class Engine;
class Emulator;

// The service commands and the picture transfers (service_commands.cpp); the
// emulator installs them with the standard set.
void InstallServiceCommands(Engine &engine);
// The header frame of the SARO E family's first firmware (header_frame_commands.cpp).
void InstallHeaderFrame(Engine &engine);

// Switches the printer on again after command 0xFD switched it off; until
// then it answers nothing (as a silent fault: FaultControl::Clear and
// SilentNext act on it too). What it keeps stays as it was.
void PowerOn(Emulator &emulator);

inline constexpr std::size_t kUserLineWidth = 40;
inline constexpr std::size_t kShortUserLine = 20;
inline constexpr std::size_t kUserLineCount = 6;
inline constexpr std::size_t kSecondAddressLines = 3;
inline constexpr std::size_t kAdvertLines = 3;
inline constexpr std::size_t kSettingsBlocks = 5;
inline constexpr uint8_t kMaxFeedCount = 31;

// Attribute bits of a user line.
inline constexpr uint8_t kShortLine = 0x01; // 20 double-width characters
inline constexpr uint8_t kTallLine = 0x02;

// The result bytes the printer sends after a data frame.
inline constexpr uint8_t kAccepted = 0;
inline constexpr uint8_t kOutOfRange = 108;
inline constexpr uint8_t kBadXor = 200;
inline constexpr uint8_t kOutOfOrder = 201;
inline constexpr uint8_t kSentAgain = 202;
inline constexpr uint8_t kNotBeforeReport = 203;
// The second byte of an erase command's answer when the printer will not erase.
inline constexpr uint8_t kEraseRefused = 204;

// A 192 x 64 monochrome picture: per pixel row 24 bytes, 8 pixels each.
inline constexpr std::size_t kPictureRows = 64;
inline constexpr std::size_t kPictureRowBytes = 24;
// A 160 x 82 picture of palette indices, one row per record.
inline constexpr std::size_t kPageRows = 82;
inline constexpr std::size_t kPageRowBytes = 160;
inline constexpr std::size_t kFileBlock = 128;

using TextLine = std::array<uint8_t, kUserLineWidth>;

// One line of the user data: its attribute and 40 bytes of text in code page
// 852, of which a short line uses the first 20.
struct UserLine {
    uint8_t attribute = 0;
    TextLine text = BlankLine();

    static TextLine BlankLine();
    bool operator==(const UserLine &) const = default;
};

struct MonoPicture {
    std::array<std::array<uint8_t, kPictureRowBytes>, kPictureRows> rows{};
    std::bitset<kPictureRows> held; // the records received since the last erase
};

// The file of the SARO E family's colour display (its screen saver), which
// comes in numbered blocks of 128 bytes.
struct DisplayFile {
    Bytes received;                    // the blocks taken so far, in order from block 0
    std::optional<uint16_t> lastBlock; // the last block taken; none before block 0
    // The last file that came whole: a bitmap ends where its header says,
    // and the zero bytes that fill its last block are not part of it.
    Bytes file;
};

// The change of the accounting currency (command 0x89, "!"): the date in
// packed BCD (yy mm dd), the time as four digit values (hour tens and units,
// minute tens and units) and the new currency's three letters. All zero: none.
struct Changeover {
    std::array<uint8_t, 3> date{};
    std::array<uint8_t, 4> time{};
    std::array<uint8_t, 3> currency{};
};

// The rate of a second currency printed under the receipt's total.
struct ConversionRate {
    uint32_t digits = 0; // the rate without its decimal point
    uint8_t decimals = 0;
    bool print = false;
    std::array<uint8_t, 3> currency{};
};

struct ServiceState {
    ServiceState() = default;
    // With the user data that prints as this header (UTF-8 lines, each
    // centred on its 40 columns).
    explicit ServiceState(const std::vector<std::string> &header);

    uint8_t feedCount = 0; // lines fed after a printout (0..31)
    uint8_t rounding = 0;  // 0 grosz, 1 ten grosz, 2 zloty
    // Blocks 0..4 of three bytes. Block 0 byte 1: bit 0 one-line print, bit 1
    // no leading zeros, bit 2 positive display, bit 3 takes Windows-1250 text,
    // bit 5 19200 b/s; block 2 byte 3 bit 0 28800 b/s; block 3: advertising
    // delay, minutes to switch off, receive time-out; block 4: backlight,
    // contrast, volume.
    std::array<std::array<uint8_t, 3>, kSettingsBlocks> settings = {
        {{0x04, 0, 0}, {0, 0, 0}, {0, 0, 0}, {46, 30, 0}, {12, 8, 8}}};
    // The next service review, packed BCD yy mm dd (all zero: none).
    std::array<uint8_t, 3> reviewDate{};
    Changeover changeover;
    ConversionRate conversion;
    std::optional<uint8_t> displayTest; // the last pattern shown
    // The pharmacy printers' price buffer (status 93 bits 0 and 1).
    bool priceBufferHeld = false;
    bool priceBufferFull = false;
    // Switched off by command 0xFD: the printer answers nothing until PowerOn.
    bool poweredOff = false;

    std::array<UserLine, kUserLineCount> userLines{};
    // The second user address (lines 1..3) of the printers that keep one,
    // and whether it is the one printed.
    std::optional<std::array<UserLine, kSecondAddressLines>> secondAddress;
    bool secondAddressActive = false;

    // Advertising lines 0..2 as they came (40 bytes, code page 852 or
    // Windows-1250 as block 0 says); none: the line holds no text.
    std::array<std::optional<TextLine>, kAdvertLines> advert{};

    MonoPicture screenSaver;
    MonoPicture headerGraphic;
    std::array<std::array<uint8_t, kPageRowBytes>, kPageRows> pages{};
    std::bitset<kPageRows> pagesHeld;
    DisplayFile displayFile;
};

// ---- Which models keep which commands.

// The SARO and the SARO E families: settings blocks, advertising lines.
bool IsSaroFamily(uint8_t type);
bool HoldsPictures(uint8_t type);
// The user lines go one by one with command 0x9C and a result byte.
bool TakesUserLineFrames(uint8_t type);
// The older printers take header line n with command 0x3A + n (lines 1..4).
bool TakesHeaderBlocks(uint8_t type);
// Command 0x9D reads the user lines back, or 0x9E on the pharmacy models.
bool ReadsUserLines(uint8_t type, uint8_t command);
// Types 1, 2 and 5 keep a second user address.
bool KeepsSecondAddress(uint8_t type);
bool KeepsPriceBuffer(uint8_t type);
// Command 0x89: the currency functions and, on the printers with pictures, page records.
bool KeepsCurrency(uint8_t type);

// ---- The frames.

// The XOR of the bytes, the check of a data frame.
uint8_t XorOf(const uint8_t *bytes, std::size_t n);

// A header line block of the older printers and of command 0xD7: 40
// characters, or a short line: ESC 0x81, 20 characters, ESC 0x82, zero bytes.
UserLine UserLineFromBlock(const Bytes &block);

// Why the printer keeps user line n (1..6) as it is; empty when it takes it.
// In fiscal mode the tax number line is part of the fiscal record (line 6 on
// the SARO, line 4 on the others up to the ORVIK F; the SARO E family takes
// its tax number at fiscalisation), and the printers with a second address
// change lines 1..3 only through it.
std::string_view UserLineRefusal(const State &s, std::size_t line);

// A user line as it prints: its 20 or 40 characters, trimmed, UTF-8.
std::string PrintedLine(const UserLine &line);
// User line index (0..5) of the address in use.
const UserLine &LineInUse(const ServiceState &s, std::size_t index);
// The header printed on documents: the lines of the address in use, each
// trimmed, UTF-8, empty lines left out.
std::vector<std::string> PrintedHeader(const ServiceState &s);
// Puts the user data into the printed header and reports it present (status 155 bit 1).
void UserDataChanged(State &s);

// Answer of the user line reads: 0, the attribute, 40 text bytes.
Bytes UserLineAnswer(const UserLine &line);
// Answer of command 0x38: 0, bit 0 set when the line holds text, 40 text bytes.
Bytes AdvertAnswer(const std::optional<TextLine> &line);

// BCD date yy mm dd with a real month and day, or all zero.
bool ValidBcdDate(const std::array<uint8_t, 3> &date);

// A block of the display file (block number, its 128 bytes): the result byte.
// Blocks go in order from 0; block 0 starts a new file; the last block
// taken, sent again, is answered 202 and not taken twice.
uint8_t TakeFileBlock(DisplayFile &f, uint16_t block, const uint8_t *bytes);

// The printouts (UTF-8).
// Command 0x33: four lines of 20 or 40 characters printed as a header would be.
std::string HeaderControlPrintout(const State &s, const std::vector<std::string> &lines,
                                  std::time_t when);
std::string PromTestPrintout(const State &s, std::time_t when);

} // namespace kolta::emu

namespace kolta::emu::texts {

inline constexpr std::string_view kHeaderControlTitle = "WYDRUK KONTROLNY NAGŁÓWKA";
inline constexpr std::string_view kPromTestTitle = "TEST PAMIĘCI FISKALNEJ";
inline constexpr std::string_view kPromTestResult = "ZAPIS I ODCZYT POPRAWNY";
inline constexpr std::string_view kFiscalNipLine =
    "Linia z numerem NIP zapisana w pamięci fiskalnej.";
inline constexpr std::string_view kFirstAddressFixed =
    "W trybie fiskalnym adres zmienia się drugim adresem użytkownika.";
inline constexpr std::string_view kNoSecondAddress = "Brak drugiego adresu użytkownika.";
inline constexpr std::string_view kBadUserLine = "Błędny numer linii danych użytkownika.";
inline constexpr std::string_view kBadHeaderFrame = "Błędna ramka nagłówka.";
inline constexpr std::string_view kBadDate = "Błędna data.";
inline constexpr std::string_view kBadRegisterNumber = "Błędny numer kasy.";
inline constexpr std::string_view kBadFeedCount = "Błędna liczba wysuwów.";
inline constexpr std::string_view kBadRounding = "Błędny sposób zaokrąglania.";
inline constexpr std::string_view kBadSwitchOff = "Błędny rozkaz wyłączenia.";
inline constexpr std::string_view kBadDisplayPattern = "Błędny wzór testu wyświetlacza.";
inline constexpr std::string_view kBadCurrencyFunction = "Nieznana funkcja waluty: ";
inline constexpr std::string_view kBadSettingsBlock = "Nieznany blok ustawień.";
inline constexpr std::string_view kBadRecordNumber = "Błędny numer rekordu.";
inline constexpr std::string_view kBadChecksum = "Błędna suma kontrolna danych.";
inline constexpr std::string_view kBlockOutOfOrder = "Blok danych poza kolejnością.";
inline constexpr std::string_view kBlockSentAgain = "Blok danych przesłany ponownie.";
inline constexpr std::string_view kBadAdvertLine = "Błędny numer linii reklamowej.";
inline constexpr std::string_view kBadCurrencyData = "Błędne dane waluty.";
inline constexpr std::string_view kNoPicture = "Drukarka nie przyjmuje tego obrazu.";

} // namespace kolta::emu::texts
