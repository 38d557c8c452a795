/*
 * Reads the printer's status or settings bytes through the driver and turns single bits into
 * yes/no answers or a reason code. It also reports a block command's failure, with the printer's
 * own explanation when one is given, and filters typed text for the printer. Every reading check
 * shows the driver's message, resets the cursor and progress text, and sets failed, so callers
 * only decide what a false means.
 */
#include "shell/checks.h"

#include <algorithm>
#include <array>

#include "driver/codepage.h"
#include "driver/exchange.h"
#include "driver/results.h"
#include "driver/service.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"

namespace kolta::shell {

namespace {

// On any non-zero result the caller gets false with failed set, so a false from a bit check is a
// real answer only while failed stays false.
bool ReadStatus(Tool &tool, driver::StatusRecord &s, bool &failed) {
    failed = false;
    const int32_t r = driver::ReadStatusBytes(tool.Driver(), s);
    if (r == driver::kOk)
        return true;
    failed = true;
    tool.ArrowCursor();
    tool.Messages().Error(FromCp1250(driver::ErrMessage(r)));
    tool.ClearProgress();
    return false;
}

// Types 7, 8 and 10 to 12 (SARO, SARO F and the SARO E family in the help text) are the only ones
// whose settings block 0 is read for the code page bit.
bool TakesCodePageFlag(uint8_t t) { return t == 7 || t == 8 || (t >= 10 && t <= 12); }

// Block 102 is read up to byte 17.
constexpr uint16_t kJumperBytes = 18;

} // namespace

bool CheckTrainingMode(Tool &tool, bool &failed) {
    driver::StatusRecord s;
    return ReadStatus(tool, s, failed) && (s.S91 & 0x08) != 0;
}

bool CheckDrawerOpen(Tool &tool, bool &failed) {
    driver::StatusRecord s;
    return ReadStatus(tool, s, failed) && (s.S86 & 0x08) == 0;
}

bool CheckReadOnlyMode(Tool &tool, bool &failed) {
    driver::StatusRecord s;
    return ReadStatus(tool, s, failed) && (s.S91 & 0x04) != 0;
}

bool CheckCmosErased(Tool &tool, bool &failed) {
    driver::StatusRecord s;
    return ReadStatus(tool, s, failed) && (s.S84 & 0x10) != 0;
}

bool CheckCodePageFlag(Tool &tool, bool &failed) {
    failed = false;
    driver::Driver &d = tool.Driver();
    if (!TakesCodePageFlag(d.DeviceType))
        return false;
    std::array<uint8_t, 3> bytes{};
    const int32_t r = driver::SettingsRecordRead(d, 0, bytes);
    if (r != driver::kOk) {
        failed = true;
        tool.ArrowCursor();
        tool.Messages().Error(FromCp1250(driver::ErrMessage(r)));
        tool.ClearProgress();
        return false;
    }
    return (bytes[0] & 0x08) != 0;
}

// Each later test overwrites reason, so with S84 bit 4 and S85 bit 1 both set the result is 6, not
// 1. S95 and S243 are looked at only when Count shows the printer sent them (at least 5 and 7).
int ReadyReason(const driver::StatusRecord &s) {
    int reason = 0;
    if (s.S84 & 0x10)
        reason = 1;
    if (s.S91 & 0x04)
        reason = 2;
    if (s.Count >= 5 && (s.S95 & 0x40))
        reason = 3;
    if (s.Count >= 7 && (s.S243 & 0x02))
        reason = 7;
    if (s.S84 & 0x80)
        reason = 4;
    if (s.S85 & 0x04)
        reason = 5;
    if (s.S85 & 0x02)
        reason = 6;
    return reason;
}

QString ReadyMessage(int reason) {
    switch (reason) {
    case 1: return Utf8(texts::kCmosErased);
    case 2: return Utf8(texts::kReadOnly);
    case 3: return Utf8(texts::kNoProgrammingVoltage);
    case 4: return Utf8(texts::kNoControllerLink);
    case 5: return Utf8(texts::kPrinterFailure);
    case 6: return Utf8(texts::kNoPaper);
    case 7: return Utf8(texts::kLowBattery);
    default: return Utf8(texts::kUndefinedError);
    }
}

bool CheckPrinterReady(Tool &tool, int &reason, bool &failed) {
    reason = 0;
    tool.HourglassCursor();
    driver::StatusRecord s;
    if (!ReadStatus(tool, s, failed))
        return false;
    tool.ArrowCursor();
    reason = ReadyReason(s);
    return reason == 0;
}

bool CheckJumpers(Tool &tool, bool serviceRequired) {
    driver::Driver &d = tool.Driver();
    if (d.DeviceType < 10 || d.DeviceType > 12)
        return true;
    std::array<uint8_t, driver::kMaxFramePayload> block{};
    uint16_t len = 0;
    int32_t r = d.ex.ReadBlock(102, block.data(), len);
    // A short block is no verdict on the jumpers.
    if (r == driver::kOk && len < kJumperBytes)
        r = driver::kInvalidAnswer;
    if (r != driver::kOk) {
        ShowBlockError(tool, r);
        return false;
    }
    // Block byte 1 bit 3 is the service jumper, byte 10 bit 5 ClearRAM and byte 17 bit 0 ClearAll;
    // the kJumperBytes length check guarantees byte 17 arrived.
    const bool service = (block[1] & 0x08) != 0;
    const bool clearRam = (block[10] & 0x20) != 0;
    const bool clearAll = (block[17] & 0x01) != 0;
    // Every objection is tested before returning, so ClearRAM on with the service jumper off shows
    // two boxes.
    if (!clearRam && !clearAll && service == serviceRequired)
        return true;
    MessageService &msg = tool.Messages();
    if (clearRam)
        msg.Error(Utf8(texts::kJumperClearRam));
    if (clearAll)
        msg.Error(Utf8(texts::kJumperClearAll));
    if (serviceRequired && !service)
        msg.Error(Utf8(texts::kJumperServiceOff));
    if (!serviceRequired && service)
        msg.Error(Utf8(texts::kJumperServiceOn));
    return false;
}

void ShowBlockError(Tool &tool, int32_t code) {
    driver::Driver &d = tool.Driver();
    if (code == driver::kNak) {
        std::array<uint8_t, driver::kMaxFramePayload> block{};
        uint16_t len = 0;
        // If block 111 cannot be read or holds only NULs and spaces, code stays NAK and only the
        // NAK's message shows; otherwise the generic failure line follows the printer's words.
        if (d.ex.ReadBlock(111, block.data(), len) == driver::kOk) {
            // The printer's words come in its code page; shown as they are meant.
            std::string words(reinterpret_cast<const char *>(block.data()), len);
            while (!words.empty() && (words.back() == '\0' || words.back() == ' '))
                words.pop_back();
            // An empty block explains nothing: the NAK's own message says more.
            if (!words.empty()) {
                tool.Messages().Error(FromCp1250(driver::FromPrinterText(words)));
                code = driver::kOperationFailed;
            }
        }
    }
    if (code != driver::kOk)
        tool.Messages().Error(FromCp1250(driver::ErrMessage(code)));
}

std::string PrepareTextForPrinter(std::string_view cp1250, bool windows1250Printer) {
    constexpr std::size_t kMaxIn = 255;
    std::string out;
    // At most 255 input bytes are looked at; a longer text is cut before filtering, so the output
    // can be shorter still.
    for (std::size_t i = 0; i < std::min(cp1250.size(), kMaxIn); ++i) {
        const auto b = static_cast<uint8_t>(cp1250[i]);
        // The text is the user's, in Windows-1250, whatever the printer takes:
        // its Polish letters are kept, and converted for a code page 852 printer.
        if ((b < 32 || b > 126) && !driver::IsPolishLetter(b))
            continue;
        // Example: a Polish letter passes unchanged to a Windows-1250 printer and through
        // ToPrinterByte otherwise; a tab (9) is dropped either way.
        out += static_cast<char>(windows1250Printer ? b : driver::ToPrinterByte(b));
    }
    return out;
}

std::string PrepareTextForPrinter(Tool &tool, std::string_view cp1250) {
    if (cp1250.empty())
        return {};
    bool failed = false;
    // A failed flag read has already shown its error and leaves flag false, as does any type
    // without the flag, so such text is prepared for code page 852.
    const bool flag = CheckCodePageFlag(tool, failed);
    return PrepareTextForPrinter(cp1250, flag);
}

} // namespace kolta::shell
