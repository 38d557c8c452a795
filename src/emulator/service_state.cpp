/*
 * Holds the helpers behind the printer's service commands. Type predicates decide which commands a
 * model type takes, and decoders read header line blocks and display file blocks. User lines are
 * stored as code page 852 bytes in ServiceState. PrintedLine turns them into trimmed UTF-8.
 * LineInUse puts the active second address in place of indices 0..2, and PrintedHeader collects
 * the non-empty results. UserDataChanged copies that header into State::header. Within this file
 * that is the only place the copy is refreshed. The printouts are built as UTF-8 text with no I/O.
 */
#include "service_state.h"

#include <algorithm>

#include "codepage.h"
#include "printouts.h"
#include "state.h"
#include "texts.h"

namespace kolta::emu {

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kDoubleWidthOn = 0x81;

// Only spaces are stripped, not tabs or other whitespace, and an empty or all-space view gives an
// empty result. For "  AB " first is 2 and the last non-space is 3, so the length is 3 - 2 + 1 =
// 2.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Uses local time; the 16-character result fits the 32-byte buffer with room to spare.
std::string DateTimeText(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    std::array<char, 32> buf{};
    std::strftime(buf.data(), buf.size(), "%Y-%m-%d %H:%M", &t);
    return buf.data();
}

// Shared end of the printouts: a rule, a row with an empty first part and the date and time, then
// the centred model name.
std::string Foot(const State &s, std::time_t when) {
    return Rule() + Row("", DateTimeText(when)) + Centre(ModelName(s.model.type));
}

// 0x25 gives 2 * 10 + 5 = 25. ValidBcdDate checks IsBcd first, so nibbles above 9 never reach it
// there.
uint8_t BcdValue(uint8_t bcd) {
    return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F));
}

bool IsBcd(uint8_t b) {
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

} // namespace

TextLine UserLine::BlankLine() {
    TextLine t;
    t.fill(' ');
    return t;
}

// Lines past the sixth are dropped, and each line is cut to 40 bytes after conversion; unfilled
// lines stay blank. Centring counts bytes: a 10-byte line is indented (40 - 10) / 2 = 15, and an
// odd remainder leaves the extra space on the right.
ServiceState::ServiceState(const std::vector<std::string> &header) {
    for (std::size_t i = 0; i < header.size() && i < userLines.size(); ++i) {
        Bytes text = Utf8ToCp852(header[i]);
        text.resize(std::min(text.size(), kUserLineWidth));
        const std::size_t indent = (kUserLineWidth - text.size()) / 2;
        std::copy(text.begin(), text.end(), userLines[i].text.begin() + indent);
    }
}

bool IsSaroFamily(uint8_t type) {
    return IsSaro(type) || IsSaroE(type);
}

bool HoldsPictures(uint8_t type) {
    return IsSaroFamily(type);
}

bool TakesUserLineFrames(uint8_t type) {
    return type == 3 || type == 6 || IsSaroFamily(type);
}

bool TakesHeaderBlocks(uint8_t type) {
    // Types 3 and 6 and the IsSaroFamily types never take header blocks, and neither does any type
    // at or above kTypeCount.
    return !TakesUserLineFrames(type) && type < kTypeCount;
}

bool ReadsUserLines(uint8_t type, uint8_t command) {
    const bool pharmacy = type == 6 || type == 8 || type == 12;
    const bool reads = type == 2 || type == 3 || TakesUserLineFrames(type);
    // A reading type answers only the command that matches its kind. Type 6 with 0x9E gives true,
    // type 2 with 0x9E gives false, and type 2 with any other command gives true.
    return reads && (command == 0x9E) == pharmacy;
}

bool KeepsSecondAddress(uint8_t type) {
    return type == 1 || type == 2 || type == 5;
}

bool KeepsPriceBuffer(uint8_t type) {
    return type == 4 || type == 5 || type == 6 || type == 8 || type == 12;
}

bool KeepsCurrency(uint8_t type) {
    return type == 3 || type == 6 || IsSaroFamily(type);
}

uint8_t XorOf(const uint8_t *bytes, std::size_t n) {
    uint8_t x = 0;
    for (std::size_t i = 0; i < n; ++i)
        x ^= bytes[i];
    return x;
}

UserLine UserLineFromBlock(const Bytes &block) {
    UserLine line;
    // A short line is recognised only by its ESC 0x81 lead, and only the 20 bytes after it are
    // copied. The closing ESC 0x82 and the zero fill are ignored, and a shorter block leaves the
    // rest blank.
    if (block.size() >= 2 && block[0] == kEsc && block[1] == kDoubleWidthOn) {
        line.attribute = kShortLine;
        const std::size_t n = std::min(kShortUserLine, block.size() - 2);
        std::copy_n(block.begin() + 2, n, line.text.begin());
        return line;
    }
    // A plain block keeps attribute 0 and copies at most 40 bytes; blocks shorter than that keep
    // trailing blanks.
    std::copy_n(block.begin(), std::min(kUserLineWidth, block.size()), line.text.begin());
    return line;
}

std::string_view UserLineRefusal(const State &s, std::size_t line) {
    // The range check comes first, so a line of 0 or 7 is refused even outside fiscal mode.
    if (line < 1 || line > kUserLineCount)
        return texts::kBadUserLine;
    if (!s.fiscal)
        return {};
    const uint8_t type = s.model.type;
    if (IsSaroE(type))
        return {};
    const std::size_t nipLine = IsSaro(type) ? 6 : 4;
    if (line == nipLine)
        return texts::kFiscalNipLine;
    if (KeepsSecondAddress(type) && line <= kSecondAddressLines)
        return texts::kFirstAddressFixed;
    return {};
}

std::string PrintedLine(const UserLine &line) {
    // Only the first 20 bytes of a short line print, whatever the rest holds.
    const std::size_t width = (line.attribute & kShortLine) != 0 ? kShortUserLine : kUserLineWidth;
    const std::string utf8 = Cp852ToUtf8(Bytes(line.text.begin(), line.text.begin() + width));
    return std::string(Trim(utf8));
}

const UserLine &LineInUse(const ServiceState &s, std::size_t index) {
    // The second address replaces indices 0..2 only when it exists and is active. Indices 3..5
    // always come from userLines.
    if (s.secondAddressActive && s.secondAddress && index < kSecondAddressLines)
        return (*s.secondAddress)[index];
    return s.userLines[index];
}

std::vector<std::string> PrintedHeader(const ServiceState &s) {
    std::vector<std::string> header;
    for (std::size_t i = 0; i < s.userLines.size(); ++i) {
        std::string text = PrintedLine(LineInUse(s, i));
        // Blank lines are left out, so the header can hold fewer than six lines.
        if (!text.empty())
            header.push_back(std::move(text));
    }
    return header;
}

void UserDataChanged(State &s) {
    s.header = PrintedHeader(s.service);
    // Set even when every line is blank, so the status bit stays on.
    s.userData = true;
}

Bytes UserLineAnswer(const UserLine &line) {
    Bytes answer{0, line.attribute};
    answer.insert(answer.end(), line.text.begin(), line.text.end());
    // Blanks answer bytes 22..41, so a short line's unused tail always goes out as spaces.
    if ((line.attribute & kShortLine) != 0)
        std::fill(answer.begin() + 2 + kShortUserLine, answer.end(), ' ');
    return answer;
}

Bytes AdvertAnswer(const std::optional<TextLine> &line) {
    const TextLine text = line.value_or(UserLine::BlankLine());
    // An absent line answers flag 0 followed by 40 spaces.
    Bytes answer{0, static_cast<uint8_t>(line ? 1 : 0)};
    answer.insert(answer.end(), text.begin(), text.end());
    return answer;
}

bool ValidBcdDate(const std::array<uint8_t, 3> &date) {
    if (date == std::array<uint8_t, 3>{})
        return true;
    // The all-zero case is accepted before this check. After it, 0x25 0x02 0x31 passes with month
    // 2 and day 31, because days are not checked against the month.
    if (!std::all_of(date.begin(), date.end(), IsBcd))
        return false;
    const uint8_t month = BcdValue(date[1]);
    const uint8_t day = BcdValue(date[2]);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

uint8_t TakeFileBlock(DisplayFile &f, uint16_t block, const uint8_t *bytes) {
    // The repeat check comes first, so a resent block 0 answers 202 instead of restarting the
    // file.
    if (f.lastBlock && block == *f.lastBlock)
        return kSentAgain;
    // Block 0 always discards what came before, even in the middle of a transfer. Any other block
    // must follow the last one, so nothing but block 0 is taken first.
    if (block == 0) {
        f.received.clear();
    } else if (!f.lastBlock || block != *f.lastBlock + 1) {
        return kOutOfOrder;
    }
    // Exactly kFileBlock bytes are read from bytes.
    f.received.insert(f.received.end(), bytes, bytes + kFileBlock);
    f.lastBlock = block;
    // A bitmap gives its length at bytes 2..5.
    const Bytes &r = f.received;
    if (r.size() >= 6 && r[0] == 'B' && r[1] == 'M') {
        const std::size_t size =
            r[2] | r[3] << 8 | r[4] << 16 | static_cast<std::size_t>(r[5]) << 24;
        if (size <= r.size())
            f.file.assign(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(size));
    }
    return kAccepted;
}

std::string HeaderControlPrintout(const State &s, const std::vector<std::string> &lines,
                                  std::time_t when) {
    std::string out;
    // Lines are centred as given, with no trimming or width limit.
    for (const std::string &line : lines)
        out += Centre(line);
    return out + Centre(texts::kHeaderControlTitle) + Foot(s, when);
}

std::string PromTestPrintout(const State &s, std::time_t when) {
    return Head(s, texts::kPromTestTitle) + Centre(texts::kPromTestResult) + Foot(s, when);
}

} // namespace kolta::emu
