/*
 * Runs the service and configuration commands: printer number, feed count, rounding, settings and
 * date records, tests, remote switch-off, user data lines and advertising lines. Pure helpers
 * build the frames and map the printer's result bytes to driver codes. Each operation starts with
 * StartOperation or OpenGuard and often checks status 148 with StatusGuard and the receipt state.
 * It then sends with SendData or Ask and reads any result byte or answer with ReceiveByte or
 * ReceiveBytes. Which command and frame are used depends on the device type, read with
 * IdentifyDevice or passed in. SdPrintStart and SetPortTimeouts reopen the port with other
 * time-outs.
 */
#include "service.h"

#include <algorithm>

#include "codepage.h"
#include "connection.h"
#include "receipts.h"
#include "results.h"
#include "supervision.h"
#include "texts.h"
#include "common/cp1250.h"

namespace kolta::driver {

namespace {

constexpr uint8_t kCmosErasedBit = 0x10;   // status 148 bit 4
constexpr uint8_t kNoControllerBit = 0x80; // status 148 bit 7
constexpr uint8_t kUserDataBit = 0x02;     // status 155 bit 1
constexpr uint8_t kShortLineBit = 0x01;    // attribute bit 0
constexpr uint8_t kTallLineBit = 0x02;     // attribute bit 1
constexpr uint8_t kRawTextBit = 0x08;      // 0xC3 answer: the printer takes Windows-1250

// Types 10, 11 and 12 are treated as one family in the checks below.
bool IsSaroE(uint8_t type) { return type >= 10 && type <= 12; }

// The printers that take header lines with command 0x9C and answer a result byte.
bool TakesUserLineFrames(uint8_t type) {
    return type == 3 || type == 6 || type == 7 || type == 8 || IsSaroE(type);
}

// The same types as TakesUserLineFrames, plus type 2.
bool ReadsUserData(uint8_t type) {
    return type == 2 || type == 3 || type == 6 || type == 7 || type == 8 || IsSaroE(type);
}

// The pharmacy variants keep their user lines under another command.
uint8_t UserLineReadCommand(uint8_t type) {
    return type == 6 || type == 8 || type == 12 ? kCmdUserLineReadF : kCmdUserLineRead;
}


void Append(std::vector<uint8_t> &to, std::string_view bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Status 148: an erased clock memory or a lost printer controller stops a
// service command before it is sent.
int32_t StatusGuard(Driver &d) {
    // The erased-memory bit is checked before the controller bit, so with both set the caller sees
    // kCmosErased.
    uint8_t s148 = 0;
    if (int32_t r = ReadStatus(d, kStatusPrinter, s148); r != kOk)
        return r;
    if (s148 & kCmosErasedBit)
        return kCmosErased;
    if (s148 & kNoControllerBit)
        return kNoControllerLink;
    return kOk;
}

// A command whose answer is an ACK and one data byte.
int32_t ReadDataByte(Driver &d, uint8_t command, uint8_t &value) {
    if (int32_t r = Ask(d, command, 2); r != kOk)
        return r;
    // The data byte is taken from the first answer slot only after Ask succeeded; on failure value
    // keeps what it held.
    value = d.ex.AnswerBuffer[0];
    return kOk;
}

// Turns the boolean receive into a result code: a byte that never comes is a read time-out.
int32_t ReceiveByte(Driver &d, uint8_t &b) { return d.ex.ReceiveByte(b) ? kOk : kReadTimeout; }

// Whether the printer takes advertising text in Windows-1250 as it is.
// How the advertising-line operations start: the port open, the status in
// order, and whether the printer takes Windows-1250 text as it is.
int32_t AdvertStart(Driver &d, bool &raw) {
    if (int32_t r = StartOperation(d, {}, true, false); r != kOk)
        return r;
    if (int32_t r = StatusGuard(d); r != kOk)
        return r;
    if (int32_t r = Ask(d, kCmdAdvertConfig, 4); r != kOk)
        return r;
    // raw is written only on success, and callers start it at false.
    raw = (d.ex.AnswerBuffer[0] & kRawTextBit) != 0;
    return kOk;
}

} // namespace

// ---- Pure parts.

int32_t TransferResult(uint8_t resultByte) {
    // Maps the result byte of a data transfer. 0 is success, 108 and 200..203 are the printer's
    // refusals, and any other byte is an invalid answer.
    switch (resultByte) {
    case 0: return kOk;
    case 108: return kParameterNOutOfRange;
    case 200: return kCrcError;
    case 201: return kOrderError;
    case 202: return kRepeatedData;
    case 203: return kPrintPreviousData;
    default: return kInvalidAnswer;
    }
}

// Settings records know only 108 as a refusal, and map it to the general out-of-range code 215,
// not 223.
int32_t SettingsResult(uint8_t resultByte) {
    switch (resultByte) {
    case 0: return kOk;
    case 108: return kParameterOutOfRange;
    default: return kInvalidAnswer;
    }
}

// Only 0 and kEraseRefused are known answers; anything else is an invalid answer.
int32_t EraseResult(uint8_t answer) {
    switch (answer) {
    case 0: return kOk;
    case kEraseRefused: return kPrintPreviousData;
    default: return kInvalidAnswer;
    }
}

// For example, 47 gives 0x47. Callers keep the value in 0..99, because 100 would put 10 into the
// high nibble.
uint8_t ToBcd(uint8_t value) { return static_cast<uint8_t>((value / 10) << 4 | value % 10); }

// For example, 0x47 gives 47. Either 0x4A or 0xA1 fails and leaves value untouched.
bool FromBcd(uint8_t bcd, uint8_t &value) {
    const uint8_t tens = bcd >> 4, units = bcd & 0x0F;
    if (tens > 9 || units > 9)
        return false;
    value = static_cast<uint8_t>(tens * 10 + units);
    return true;
}

// The XOR of all the bytes; an empty span gives 0.
uint8_t XorOf(std::span<const uint8_t> bytes) {
    uint8_t x = 0;
    for (uint8_t b : bytes)
        x ^= b;
    return x;
}

// Never shortens: a text longer than width comes back whole, so callers cut it with substr.
std::string PadRight(std::string_view text, std::size_t width) {
    std::string s(text);
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

std::array<uint8_t, kHeaderLine> HeaderLineBlock(std::string_view cp1250, bool shortLine) {
    // The text is padded or cut to kHeaderLine characters before conversion.
    const std::string line = ToPrinterText(PadRight(cp1250, kHeaderLine).substr(0, kHeaderLine));
    std::array<uint8_t, kHeaderLine> block{};
    // A full-width line fills the block with its text and nothing else.
    if (!shortLine) {
        std::copy(line.begin(), line.end(), block.begin());
        return block;
    }
    // Double-width print is switched on and off around the 20 characters.
    block[0] = kEsc;
    block[1] = 0x81;
    // A short line takes 4 bytes of switches plus the first kShortHeaderLine characters. The bytes
    // after them stay zero from the block's initialiser.
    std::copy_n(line.begin(), kShortHeaderLine, block.begin() + 2);
    block[2 + kShortHeaderLine] = kEsc;
    block[3 + kShortHeaderLine] = 0x82;
    return block;
}

std::vector<uint8_t> UserLineFrame(uint8_t line, uint8_t attribute, std::string_view cp1250,
                                   uint8_t deviceType, uint32_t version) {
    std::string text(cp1250);
    // On types 10..12 with version 1, a text whose blank-trimmed length is below kHeaderLine gets
    // one leading space. The padding comes after that space, so the text moves right by one.
    if (IsSaroE(deviceType) && version == 1 && text::TrimBlanks(text).size() < kHeaderLine)
        text.insert(text.begin(), ' ');
    // Bit 0 of the attribute picks the short width. The frame is then the line number, the
    // attribute and the converted text at that width.
    const std::size_t width = (attribute & kShortLineBit) ? kShortHeaderLine : kHeaderLine;
    std::vector<uint8_t> frame{line, attribute};
    Append(frame, ToPrinterText(PadRight(text, kHeaderLine).substr(0, width)));
    return frame;
}

std::optional<std::vector<uint8_t>> UserDataPrintData(std::span<const std::string> lines) {
    std::vector<uint8_t> data;
    for (const std::string &line : lines) {
        // Each line must be exactly kShortHeaderLine or kHeaderLine bytes long; one line of any
        // other length fails the whole list.
        if (line.size() != kShortHeaderLine && line.size() != kHeaderLine)
            return std::nullopt;
        // Each line is preceded by a flag byte: 1 for a short line, 0 for a full one.
        data.push_back(line.size() == kShortHeaderLine ? 1 : 0);
        Append(data, ToPrinterText(line));
    }
    return data;
}

std::array<uint8_t, kLineAnswer> AdvertFrame(uint8_t line, std::string_view cp1250, bool convert) {
    std::string text = PadRight(cp1250, kHeaderLine).substr(0, kHeaderLine);
    if (convert)
        text = ToPrinterText(text);
    std::array<uint8_t, kLineAnswer> frame{};
    frame[0] = line;
    std::copy(text.begin(), text.end(), frame.begin() + 1);
    // The last byte is the XOR of the text bytes only. The line number in byte 0 is left out of
    // it.
    frame[kLineAnswer - 1] = XorOf(std::span(frame).subspan(1, kHeaderLine));
    return frame;
}

// ---- Shared steps.

int32_t SendWithResultByte(Driver &d, uint8_t command, std::span<const uint8_t> frame) {
    // The printer answers one extra byte after the data. It is read and mapped by TransferResult.
    if (int32_t r = SendData(d, command, 1, frame); r != kOk)
        return r;
    uint8_t b = 0;
    if (int32_t r = ReceiveByte(d, b); r != kOk)
        return r;
    return TransferResult(b);
}

// Fills the span in order and stops with kReadTimeout at the first missing byte, leaving the
// earlier bytes written. Callers therefore receive into a local array and copy it out only on
// success.
int32_t ReceiveBytes(Driver &d, std::span<uint8_t> into) {
    for (uint8_t &b : into)
        if (!d.ex.ReceiveByte(b))
            return kReadTimeout;
    return kOk;
}

// ---- Operations.

int32_t PrinterNumberWrite(Driver &d, std::string_view kasa, std::string_view kod) {
    // Only the first two characters of each string are sent. Shorter strings are refused before
    // the port is touched.
    if (kasa.size() < 2 || kod.size() < 2)
        return kParameterOutOfRange;
    if (int32_t r = StartOperation(d, texts::kWritingPrinterNumber.view(), true, true); r != kOk)
        return r;
    const uint8_t data[4] = {static_cast<uint8_t>(kasa[0]), static_cast<uint8_t>(kasa[1]),
                             static_cast<uint8_t>(kod[0]), static_cast<uint8_t>(kod[1])};
    return SendData(d, kCmdPrinterNumberWrite, 1, data);
}

int32_t FeedCountWrite(Driver &d, uint8_t count) {
    if (int32_t r = StartOperation(d, texts::kWritingFeedCount.view(), true, true); r != kOk)
        return r;
    uint8_t type = 0;
    uint32_t version = 0;
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    // Types 7, 8 and 10..12 take the newer feed-count command; all others take the older one.
    const bool newer = type == 7 || type == 8 || IsSaroE(type);
    const uint8_t data[1] = {count};
    return SendData(d, newer ? kCmdFeedCountNew : kCmdFeedCount, 1, data);
}

int32_t RoundingWrite(Driver &d, uint8_t mode) {
    if (mode > 9)
        return kParameterOutOfRange;
    if (int32_t r = StartOperation(d, texts::kWritingRounding.view(), true, true); r != kOk)
        return r;
    // The mode is sent as its ASCII digit, so 3 goes as '3' (0x33).
    const uint8_t data[1] = {static_cast<uint8_t>('0' + mode)};
    return SendData(d, kCmdRoundingWrite, 1, data);
}

int32_t RoundingRead(Driver &d, uint8_t &mode) {
    if (int32_t r = StartOperation(d, texts::kReadingRounding.view(), true, true); r != kOk)
        return r;
    return ReadDataByte(d, kCmdRoundingRead, mode);
}

int32_t SettingsByteRead(Driver &d, uint8_t &value) {
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    return ReadDataByte(d, kCmdSettingsByte, value);
}

int32_t SettingsRecordRead(Driver &d, uint8_t block, std::array<uint8_t, 3> &bytes) {
    if (int32_t r = StartOperation(d, {}, true, false); r != kOk)
        return r;
    const uint8_t data[1] = {block};
    if (int32_t r = SendData(d, kCmdSettingsRecordRead, 1, data); r != kOk)
        return r;
    uint8_t result = 0;
    if (int32_t r = ReceiveByte(d, result); r != kOk)
        return r;
    // A non-zero result byte means no record follows, so no further bytes are read and bytes keeps
    // its old value.
    if (result != 0)
        return SettingsResult(result);
    std::array<uint8_t, 3> got{};
    if (int32_t r = ReceiveBytes(d, got); r != kOk)
        return r;
    bytes = got;
    return kOk;
}

int32_t SettingsRecordWrite(Driver &d, uint8_t block, const std::array<uint8_t, 3> &bytes) {
    if (int32_t r = StartOperation(d, {}, true, false); r != kOk)
        return r;
    const uint8_t data[4] = {block, bytes[0], bytes[1], bytes[2]};
    if (int32_t r = SendData(d, kCmdSettingsRecordWrite, 1, data); r != kOk)
        return r;
    uint8_t result = 0;
    if (int32_t r = ReceiveByte(d, result); r != kOk)
        return r;
    return SettingsResult(result);
}

int32_t DateRecordRead(Driver &d, uint8_t kind, std::array<uint8_t, 3> &fields) {
    if (int32_t r = StartOperation(d, {}, true, false); r != kOk)
        return r;
    const uint8_t data[1] = {kind};
    if (int32_t r = SendData(d, kCmdDateRecordRead, 1, data); r != kOk)
        return r;
    std::array<uint8_t, 4> answer{};
    if (int32_t r = ReceiveBytes(d, answer); r != kOk)
        return r;
    // The answer is a status byte that must be 0, then three BCD fields. A field with a nibble
    // above 9, such as 0x3A, rejects the whole answer.
    if (answer[0] != 0)
        return kInvalidAnswer;
    std::array<uint8_t, 3> got{};
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!FromBcd(answer[i + 1], got[i]))
            return kInvalidAnswer;
    fields = got;
    return kOk;
}

int32_t DateRecordWrite(Driver &d, uint8_t kind, const std::array<uint8_t, 3> &fields) {
    // A field above 99 cannot be written as two BCD digits, so it is refused before the port is
    // touched.
    if (std::any_of(fields.begin(), fields.end(), [](uint8_t f) { return f > 99; }))
        return kParameterOutOfRange;
    if (int32_t r = StartOperation(d, {}, true, false); r != kOk)
        return r;
    const uint8_t data[4] = {kind, ToBcd(fields[0]), ToBcd(fields[1]), ToBcd(fields[2])};
    if (int32_t r = SendData(d, kCmdDateRecordWrite, 1, data); r != kOk)
        return r;
    uint8_t result = 0;
    if (int32_t r = ReceiveByte(d, result); r != kOk)
        return r;
    // Any non-zero result byte is reported as out of range.
    return result == 0 ? kOk : kParameterOutOfRange;
}

int32_t DisplayTest(Driver &d, uint8_t pattern) {
    if (int32_t r = StartOperation(d, texts::kDisplayTest.view(), true, false); r != kOk)
        return r;
    // Only whether the printer answers counts here.
    uint8_t s148 = 0;
    if (int32_t r = ReadStatus(d, kStatusPrinter, s148); r != kOk)
        return r;
    // An open receipt stops the test before the pattern is sent.
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    const uint8_t data[1] = {pattern};
    return SendData(d, kCmdDisplayTest, 1, data);
}

int32_t PriceBufferClear(Driver &d) {
    if (int32_t r = StartOperation(d, texts::kClearingPriceBuffer.view(), true, false); r != kOk)
        return r;
    if (int32_t r = StatusGuard(d); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    return Ask(d, kCmdPriceBufferClear, 1);
}

int32_t PromTest(Driver &d) {
    if (int32_t r = StartOperation(d, texts::kPromTest.view(), true, false); r != kOk)
        return r;
    if (int32_t r = StatusGuard(d); r != kOk)
        return r;
    return PrintCommand(d, kCmdPromTest);
}

int32_t RemoteSwitchOff(Driver &d) {
    if (int32_t r = StartOperation(d, texts::kSwitchingOff.view(), true, false); r != kOk)
        return r;
    const uint8_t data[5] = {'0', '0', '0', '0', '0'};
    return SendData(d, kCmdRemoteSwitchOff, 1, data);
}

int32_t StatusByteF3Read(Driver &d, uint8_t &s243) {
    if (int32_t r = StartOperation(d, texts::kReadingStatus.view(), true, false); r != kOk)
        return r;
    return ReadDataByte(d, kCmdStatusF3, s243);
}

int32_t ReadLockState(Driver &d, uint8_t &s94, uint8_t &s96) {
    if (int32_t r = StartOperation(d, {}, true, false); r != kOk)
        return r;
    // Both statuses are read into locals and copied out only when both reads succeed. kStatusLock
    // goes to s96 and kStatus94 to s94.
    uint8_t lock = 0, other = 0;
    if (int32_t r = ReadStatus(d, kStatusLock, lock); r != kOk)
        return r;
    if (int32_t r = ReadStatus(d, kStatus94, other); r != kOk)
        return r;
    s96 = lock;
    s94 = other;
    return kOk;
}

int32_t SdPrintStart(Driver &d) {
    // There is no StartOperation or status check here; the command goes straight out on the port
    // as it is.
    const uint8_t data[1] = {0};
    if (int32_t r = SendData(d, kCmdSdPrintStart, 1, data); r != kOk)
        return r;
    // The printer reads the card before it answers the printout's frame.
    return SetPortTimeouts(d, kSdWriteTimeoutSec, kSdReadTimeoutSec);
}

// Reopens the port with its last recorded port number and speed but new time-outs. It is refused
// with kNoPortNumber when no open is recorded or MayOpenByItself refuses.
int32_t SetPortTimeouts(Driver &d, uint16_t writeTimeoutSec, uint16_t readTimeoutSec) {
    const serial::OpenSettings last = d.link.LastOpen();
    if (last.port == 0 || !MayOpenByItself(d))
        return kNoPortNumber;
    d.link.PurgeBoth();
    if (int32_t r = d.link.CloseComm(); r != 0)
        return r;
    return d.link.OpenComm(last.port, last.baudRate, writeTimeoutSec, readTimeoutSec);
}

int32_t UserDataRead(Driver &d, int32_t lineCount, UserDataLines &data) {
    // lineCount 0 is allowed and reads no line.
    if (lineCount < 0 || lineCount > static_cast<int32_t>(kUserLines))
        return kParameterOutOfRange;
    // data is cleared after the range check, so any later failure leaves it empty rather than
    // partly filled.
    data = UserDataLines{};
    if (int32_t r = StartOperation(d, texts::kReadingUserData.view(), true, false); r != kOk)
        return r;
    uint8_t status = 0;
    if (int32_t r = ReadStatus(d, kStatusPrinter, status); r != kOk)
        return r;
    if (status & kCmosErasedBit)
        return kCmosErased;
    if (int32_t r = ReadStatus(d, kStatusUser, status); r != kOk)
        return r;
    if (!(status & kUserDataBit))
        return kNoUserData;
    uint8_t type = 0;
    uint32_t version = 0;
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    if (!ReadsUserData(type))
        return kNotForThisDevice;

    UserDataLines got;
    for (int32_t i = 1; i <= lineCount; ++i) {
        const uint8_t number[1] = {static_cast<uint8_t>(i)};
        if (int32_t r = SendData(d, UserLineReadCommand(type), 1, number); r != kOk)
            return r;
        std::array<uint8_t, kLineAnswer> answer{};
        if (int32_t r = ReceiveBytes(d, answer); r != kOk)
            return r;
        // The answer holds a first byte, the attribute, then the text. A short line yields only
        // its first kShortHeaderLine characters.
        const uint8_t attribute = answer[1];
        const std::size_t width = (attribute & kShortLineBit) ? kShortHeaderLine : kHeaderLine;
        if (attribute & kTallLineBit)
            got.Flags = static_cast<uint8_t>(got.Flags | 1u << (i - 1));
        got.Lines[static_cast<std::size_t>(i - 1)] =
            FromPrinterText(std::string_view(reinterpret_cast<const char *>(answer.data()) + 2,
                                             width));
    }
    data = std::move(got);
    return kOk;
}

int32_t UserDataPrint(Driver &d, std::span<const std::string> lines) {
    if (lines.size() > kUserLines)
        return kParameterOutOfRange;
    // Four lines are sent to be printed; for any other count the printer
    // prints what it holds.
    const bool send = lines.size() == 4;
    std::vector<uint8_t> data;
    if (send) {
        // The lines are checked and converted before the port is touched, so a line of the wrong
        // length sends nothing.
        auto built = UserDataPrintData(lines);
        if (!built)
            return kParameterOutOfRange;
        data = std::move(*built);
    }
    ShowProgress(d, texts::kPrintingUserData.view());
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = PrintControl(d, kModeCheck, d.DeviceType); r != kOk)
        return r;
    if (int32_t r = StatusGuard(d); r != kOk)
        return r;
    // With four lines the new text goes with the print command; otherwise the command to print the
    // stored lines is sent.
    const int32_t r = send ? SendData(d, kCmdUserDataPrint, 1, data)
                           : Ask(d, kCmdUserDataPrintHeld, 1);
    if (r != kOk)
        return r;
    return PrintControl(d, kModeWait, d.DeviceType);
}

int32_t UserDataLineWrite(Driver &d, uint8_t line, uint8_t attribute, std::string_view text,
                          uint8_t deviceType, uint32_t version) {
    // The caller supplies the type and version, so no identify command is sent here.
    const bool frames = TakesUserLineFrames(deviceType);
    // The older printers take the line number in the command byte: any other
    // number would make another command (0x3A itself erases the advertising).
    if (!frames && (line < 1 || line > 4))
        return kParameterOutOfRange;
    if (int32_t r = StartOperation(d, {}, true, false); r != kOk)
        return r;
    if (!frames) {
        // Older types get a fixed-size block under the command base plus the line number, with no
        // status check and no result byte.
        const auto block = HeaderLineBlock(text, attribute & kShortLineBit);
        return SendData(d, static_cast<uint8_t>(kCmdHeaderLineBase + line), 1, block);
    }
    if (int32_t r = StatusGuard(d); r != kOk)
        return r;
    const auto frame = UserLineFrame(line, attribute, text, deviceType, version);
    if (int32_t r = SendData(d, kCmdUserLineWrite, 1, frame); r != kOk)
        return r;
    uint8_t result = 0;
    if (int32_t r = ReceiveByte(d, result); r != kOk)
        return r;
    // Any non-zero result byte becomes kUserDataNotWritten.
    return result == 0 ? kOk : kUserDataNotWritten;
}

int32_t UserDataWrite(Driver &d, const std::array<uint8_t, 3> &attributes,
                      const std::array<std::string_view, 3> &texts) {
    if (int32_t r = StartOperation(d, {}, true, false); r != kOk)
        return r;
    if (int32_t r = StatusGuard(d); r != kOk)
        return r;
    // The three lines go as one block of three kHeaderLine segments. After that block is sent,
    // kCmdUserAddress2 is asked.
    std::array<uint8_t, 3 * kHeaderLine> data{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto block = HeaderLineBlock(texts[i], attributes[i] & kShortLineBit);
        std::copy(block.begin(), block.end(), data.begin() + i * kHeaderLine);
    }
    if (int32_t r = SendData(d, kCmdUserDataWrite, 1, data); r != kOk)
        return r;
    return Ask(d, kCmdUserAddress2, 1);
}

int32_t UserDataSelect(Driver &d, uint8_t selector) {
    // Any selector other than 2 picks kCmdUserAddress1.
    return Ask(d, selector == 2 ? kCmdUserAddress2 : kCmdUserAddress1, 1);
}

int32_t AdvertLineWrite(Driver &d, uint8_t line, std::string_view text) {
    // Advertising lines are numbered from 0 and must be below kAdvertLines.
    if (line >= kAdvertLines)
        return kParameterOutOfRange;
    bool raw = false;
    if (int32_t r = AdvertStart(d, raw); r != kOk)
        return r;
    // The text is converted only when the printer does not take Windows-1250 as it is.
    return SendWithResultByte(d, kCmdAdvertWrite, AdvertFrame(line, text, !raw));
}

int32_t AdvertLineRead(Driver &d, uint8_t line, std::string &text, uint8_t &attribute) {
    if (line >= kAdvertLines)
        return kParameterOutOfRange;
    bool raw = false;
    if (int32_t r = AdvertStart(d, raw); r != kOk)
        return r;
    const uint8_t data[1] = {line};
    if (int32_t r = SendData(d, kCmdAdvertRead, 1, data); r != kOk)
        return r;
    std::array<uint8_t, kLineAnswer> answer{};
    if (int32_t r = ReceiveBytes(d, answer); r != kOk)
        return r;
    // The first byte says whether the printer has the line at all.
    if (answer[0] != 0)
        return answer[0] == kRefusedByte ? kParameterNOutOfRange : kInvalidAnswer;
    // The text starts after the status and attribute bytes and is kHeaderLine long, padding
    // included.
    const std::string_view bytes(reinterpret_cast<const char *>(answer.data()) + 2, kHeaderLine);
    text = raw ? std::string(bytes) : FromPrinterText(bytes);
    attribute = answer[1];
    return kOk;
}

int32_t AdvertErase(Driver &d) {
    if (int32_t r = StartOperation(d, {}, true, false); r != kOk)
        return r;
    // No status guard is run here. The first answer byte is judged by EraseResult.
    if (int32_t r = Ask(d, kCmdAdvertErase, 2); r != kOk)
        return r;
    return EraseResult(d.ex.AnswerBuffer[0]);
}

} // namespace kolta::driver
