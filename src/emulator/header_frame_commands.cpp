// The header frame of the SARO E family's first firmware, which takes the six
// user lines in one text frame instead of one command 0x9C per line:
//
//   ESC 0xB0 'h', then per line: [attribute] characters LF, then ESC 0xB3
//
// The attribute byte is there for any but a plain full-width line: bit 0 the
// taller print, bit 1 a short line of 20 double-width characters. The text
// comes in code page 852, or in Windows-1250 when settings block 0 says the
// printer takes that.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/cp852.h"
#include "engine.h"
#include "service_state.h"
#include "state.h"

namespace kolta::emu {

namespace {

constexpr char kLineEnd = '\n';
constexpr uint8_t kFrameTall = 0x01;
constexpr uint8_t kFrameShort = 0x02;
constexpr uint8_t kTakesWindows1250 = 0x08; // settings block 0, first byte

uint8_t FromWindows1250(uint8_t b) {
    for (const auto &letter : text::kPolishLetters)
        if (letter.cp1250 == b)
            return letter.cp852;
    return b;
}

// The lines of the frame's body; none when it is not six lines.
std::optional<std::array<UserLine, kUserLineCount>> ParseHeader(std::string_view body,
                                                                bool windows1250) {
    std::array<UserLine, kUserLineCount> lines{};
    for (UserLine &line : lines) {
        const auto end = body.find(kLineEnd);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view text = body.substr(0, end);
        body.remove_prefix(end + 1);
        if (!text.empty() && static_cast<uint8_t>(text[0]) <= (kFrameTall | kFrameShort)) {
            const auto attribute = static_cast<uint8_t>(text[0]);
            if (attribute == 0)
                return std::nullopt;
            line.attribute =
                static_cast<uint8_t>(((attribute & kFrameShort) != 0 ? kShortLine : 0) |
                                     ((attribute & kFrameTall) != 0 ? kTallLine : 0));
            text.remove_prefix(1);
        }
        const std::size_t width =
            (line.attribute & kShortLine) != 0 ? kShortUserLine : kUserLineWidth;
        if (text.size() > width || std::any_of(text.begin(), text.end(), [](char c) {
                return static_cast<uint8_t>(c) < ' ';
            }))
            return std::nullopt;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto b = static_cast<uint8_t>(text[i]);
            line.text[i] = windows1250 ? FromWindows1250(b) : b;
        }
    }
    if (!body.empty())
        return std::nullopt;
    return lines;
}

void HeaderFrame(Request &r) {
    if (!Keeps(r, HasFrames(r.CurrentModel().type)))
        return;
    const std::string_view body = std::string_view(r.Word()).substr(1);
    bool taken = false;
    {
        auto p = r.Lock();
        const bool windows1250 = (p->service.settings[0][0] & kTakesWindows1250) != 0;
        if (const auto lines = ParseHeader(body, windows1250); lines && r.Arguments().empty()) {
            p->service.userLines = *lines;
            UserDataChanged(*p);
            taken = true;
        }
    }
    if (taken)
        r.Ack();
    else
        r.Nak(texts::kBadHeaderFrame);
}

} // namespace

void InstallHeaderFrame(Engine &e) {
    e.RegisterFramePrefix("h", HeaderFrame);
}

} // namespace kolta::emu
