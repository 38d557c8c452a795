/*
 * Builds and sends text frames token by token, and reads and writes named device parameters with
 * command 207. AddFrameToken appends escape pairs or trimmed text into a TextFrame's fixed buffer.
 * On "MFE" it hands the built bytes to the exchange, which fills Answer and puts the payload
 * length into Len. SendTextFrame wraps a token list between "MFB" and "MFE". WriteParameter and
 * ReadParameter pass OpenGuard and ReceiptGuard, send a blank-padded record and read one status
 * byte; a read then takes 40 value bytes.
 */
#include "frames.h"

#include <algorithm>

#include "connection.h"
#include "receipts.h"
#include "results.h"
#include "texts.h"
#include "common/cp1250.h"

namespace kolta::driver {

namespace {


// The whole group is checked against the buffer before any byte is written, so a refused token
// leaves Frame and Len unchanged; with Len one short of Frame.size(), a two-byte escape pair is
// refused.
int32_t Append(TextFrame &f, std::initializer_list<uint8_t> bytes) {
    if (f.Len + bytes.size() > f.Frame.size())
        return kParameterOutOfRange;
    for (uint8_t b : bytes)
        f.Frame[f.Len++] = b;
    return kOk;
}

// Same all-or-nothing check as Append; the characters are copied as raw bytes with no code page
// conversion.
int32_t AppendText(TextFrame &f, std::string_view text) {
    if (f.Len + text.size() > f.Frame.size())
        return kParameterOutOfRange;
    for (char c : text)
        f.Frame[f.Len++] = static_cast<uint8_t>(c);
    return kOk;
}

// Copies at most kParameterField bytes and writes no terminator, so the rest of the field keeps
// the caller's fill; a 45-character name puts only its first 40 in place.
void Place(uint8_t *field, std::string_view text) {
    std::copy_n(text.begin(), std::min(text.size(), kParameterField), field);
}

// The status byte after a parameter record; 21 when it does not come.
int32_t ParameterStatus(Driver &d) {
    uint8_t status = 0;
    if (!d.ex.ReceiveByte(status))
        return kReadTimeout;
    return ParameterStatusResult(status);
}

} // namespace

int32_t AddFrameToken(Driver &d, TextFrame &f, std::string_view token) {
    if (token == "MFB") {
        // Clearing Frame and Len lets one TextFrame be reused for a new frame.
        f.Frame.fill(0);
        f.Len = 0;
        return Append(f, {kEsc, kFrameBegin});
    }
    if (token == "MFB1")
        return Append(f, {kEsc, kFrameSeparator});
    if (token == "LF")
        return Append(f, {10});
    if (token == "SP")
        return Append(f, {32});
    if (token == "MFE") {
        // If the closing pair does not fit, nothing is sent.
        if (int32_t r = Append(f, {kEsc, kFrameEnd}); r != kOk)
            return r;
        uint16_t payloadLen = 0;
        const int32_t r = d.ex.BlockExchange(f.Frame.data(), f.Len, f.Answer.data(), payloadLen);
        // On failure Len becomes 0, so Payload() returns an empty string instead of reading the
        // build length out of Answer.
        f.Len = r == kOk ? payloadLen : 0;
        return r;
    }
    return AppendText(f, text::TrimBlanks(token));
}

int32_t SendTextFrame(Driver &d, std::initializer_list<std::string_view> tokens,
                      std::string &payload) {
    payload.clear();
    TextFrame f;
    // A fresh frame always has room for the opening pair, so its result needs no check.
    AddFrameToken(d, f, "MFB");
    for (std::string_view token : tokens) {
        if (int32_t r = AddFrameToken(d, f, token); r != kOk)
            return r;
    }
    if (int32_t r = AddFrameToken(d, f, "MFE"); r != kOk)
        return r;
    // payload was cleared first, so it stays empty on every failure path.
    payload = f.Payload();
    return kOk;
}

std::array<uint8_t, kParameterWriteRecord> ParameterWriteRecord(std::string_view name,
                                                                std::string_view value) {
    std::array<uint8_t, kParameterWriteRecord> record;
    // Blanks pad both fields; the write record is the operation byte, the name at 1..40 and the
    // value at 41..80, 81 bytes in all.
    record.fill(' ');
    record[0] = kParameterWrite;
    Place(&record[1], name);
    Place(&record[1 + kParameterField], value);
    return record;
}

std::array<uint8_t, kParameterReadRecord> ParameterReadRecord(std::string_view name) {
    std::array<uint8_t, kParameterReadRecord> record;
    record.fill(' ');
    record[0] = kParameterRead;
    Place(&record[1], name);
    return record;
}

int32_t ParameterStatusResult(uint8_t status) {
    switch (status) {
    case 0: return kOk;
    case 108: return kParameterNOutOfRange;
    case 200: return kCrcError;
    case 201: return kOrderError;
    case 202: return kRepeatedData;
    case 203: return kPrintPreviousData;
    // Any status not listed is treated as an invalid answer.
    default: return kInvalidAnswer;
    }
}

int32_t WriteParameter(Driver &d, std::string_view name, std::string_view value) {
    ShowProgress(d, texts::kWritingParameter.view());
    // Checked before any exchange, so Place never cuts either field here.
    if (name.size() > kParameterField || value.size() > kParameterField)
        return kParameterOutOfRange;
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    // The printer acknowledges the command before it takes the record.
    if (int32_t r = SendData(d, kCmdParameter, 1, ParameterWriteRecord(name, value)); r != kOk)
        return r;
    return ParameterStatus(d);
}

int32_t ReadParameter(Driver &d, std::string_view name, std::string &value) {
    ShowProgress(d, texts::kReadingParameter.view());
    value.clear();
    if (name.size() > kParameterField)
        return kParameterOutOfRange;
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    if (int32_t r = SendData(d, kCmdParameter, 1, ParameterReadRecord(name)); r != kOk)
        return r;
    if (int32_t r = ParameterStatus(d); r != kOk)
        return r;
    std::string read;
    // Exactly 40 bytes are read whatever the value's length, and bytes below 32 are dropped
    // wherever they occur; "ABC" followed by 37 NULs gives "ABC". A timeout part-way leaves value
    // empty.
    for (std::size_t i = 0; i < kParameterField; ++i) {
        uint8_t b = 0;
        if (!d.ex.ReceiveByte(b))
            return kReadTimeout;
        // The printer pads the value with NUL bytes.
        if (b >= ' ')
            read.push_back(static_cast<char>(b));
    }
    value = std::move(read);
    return kOk;
}

} // namespace kolta::driver
