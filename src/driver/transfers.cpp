/*
 * Moves the picture data of the newer printers: the two 64-record pictures, the 82 page records
 * and a display file in numbered 128-byte blocks, plus erasing the pictures. Each picture, page
 * and erase operation first runs Prologue: it needs an open port and no open receipt, and it
 * identifies the device, which must hold pictures. Writes build each frame with the pure frame
 * builders and send it with SendWithResultByte, stopping at the first refusal. Reads send the
 * record number and then take the answer apart byte by byte. DisplayFileWrite skips Prologue and
 * goes straight to the port.
 */
#include "transfers.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

#include "connection.h"
#include "receipts.h"
#include "results.h"
#include "service.h"

namespace kolta::driver {

namespace {

// Bit 0 of the second byte of a record's answer.
constexpr uint8_t kPictureHeldBit = 0x01; // second byte of a record read back

// The port opened, no receipt open, and a printer that holds the pictures.
int32_t Prologue(Driver &d, uint8_t &type) {
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    uint32_t version = 0;
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    // The guards and the identification come first, so a device without pictures is refused only
    // after it has been asked its type.
    return HoldsPictures(type) ? kOk : kNotForThisDevice;
}

int32_t PictureWrite(Driver &d, uint8_t command, const PictureTable &table) {
    uint8_t type = 0;
    if (int32_t r = Prologue(d, type); r != kOk)
        return r;
    // A table has 64 records, so the numbers 0..63 fit in the record byte.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto frame = PictureFrame(static_cast<uint8_t>(i), table[i]);
        if (int32_t r = SendWithResultByte(d, command, frame); r != kOk)
            return r;
    }
    return kOk;
}

// One record back: 0, a byte whose bit 0 says a picture is held, the 24 row
// bytes, and on some printers one more byte that carries nothing for us.
int32_t ReadRecord(Driver &d, uint8_t command, uint8_t record, PictureRecord &into,
                   bool extraByte) {
    // The only data byte sent is the record number.
    const uint8_t data[1] = {record};
    if (int32_t r = SendData(d, command, 1, data); r != kOk)
        return r;
    uint8_t b = 0;
    if (!d.ex.ReceiveByte(b))
        return kReadTimeout;
    // A first answer byte other than 0 means the printer did not take this record number.
    if (b != 0)
        return kParameterNOutOfRange;
    if (!d.ex.ReceiveByte(b))
        return kReadTimeout;
    if (!(b & kPictureHeldBit))
        return kNoDisplayData;
    std::array<uint8_t, kPictureRowBytes> row{};
    if (int32_t r = ReceiveBytes(d, row); r != kOk)
        return r;
    // The extra byte is read and dropped, so the next record's answer starts with its own first
    // byte.
    if (extraByte && !d.ex.ReceiveByte(b))
        return kReadTimeout;
    std::copy(row.begin(), row.end(), into.begin() + 1);
    return kOk;
}

int32_t PictureRead(Driver &d, uint8_t command, PictureTable &table) {
    uint8_t type = 0;
    if (int32_t r = Prologue(d, type); r != kOk)
        return r;
    // Only the display read on types 10 to 12 has the trailing byte; a header graphic read never
    // does.
    const bool extraByte = command == kCmdDisplayDataRead && type >= 10 && type <= 12;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (int32_t r = ReadRecord(d, command, static_cast<uint8_t>(i), table[i], extraByte);
            r != kOk)
            return r;
    }
    return kOk;
}

int32_t Erase(Driver &d, uint8_t command) {
    uint8_t type = 0;
    if (int32_t r = Prologue(d, type); r != kOk)
        return r;
    if (int32_t r = Ask(d, command, 2); r != kOk)
        return r;
    // The result is taken from the first answer byte alone, as EraseResult maps it.
    return EraseResult(d.ex.AnswerBuffer[0]);
}

struct FileCloser {
    // No null check is needed: unique_ptr never calls its deleter for a null pointer.
    void operator()(std::FILE *f) const { std::fclose(f); }
};

} // namespace

bool HoldsPictures(uint8_t deviceType) {
    return deviceType == 7 || deviceType == 8 || (deviceType >= 10 && deviceType <= 12);
}

std::array<uint8_t, 1 + kPictureRecordSize> PictureFrame(uint8_t record,
                                                         const PictureRecord &bytes) {
    // 26 bytes: the record number at 0, then the 25 record bytes at 1..25.
    std::array<uint8_t, 1 + kPictureRecordSize> frame{};
    frame[0] = record;
    std::copy(bytes.begin(), bytes.end(), frame.begin() + 1);
    return frame;
}

std::array<uint8_t, 3 + kPageRecordSent> PageFrame(uint8_t record, const PageRecord &bytes) {
    std::array<uint8_t, 3 + kPageRecordSent> frame{};
    // 163 bytes: the mark, the record number, 160 bytes, then their XOR. The 161st byte of the
    // record is never sent.
    frame[0] = kPageRecordMark;
    frame[1] = record;
    const auto sent = std::span(bytes).first<kPageRecordSent>();
    std::copy(sent.begin(), sent.end(), frame.begin() + 2);
    // The XOR covers only the 160 bytes that are sent, not the mark or the record number.
    frame.back() = XorOf(sent);
    return frame;
}

std::array<uint8_t, 3 + kFileBlock> FileBlockFrame(uint16_t block,
                                                   std::span<const uint8_t, kFileBlock> bytes) {
    std::array<uint8_t, 3 + kFileBlock> frame{};
    // Least significant byte first: block 300 (0x012C) becomes 0x2C, 0x01.
    frame[0] = static_cast<uint8_t>(block);
    frame[1] = static_cast<uint8_t>(block >> 8);
    std::copy(bytes.begin(), bytes.end(), frame.begin() + 2);
    frame.back() = XorOf(bytes);
    return frame;
}

int32_t DisplayDataWrite(Driver &d, const PictureTable &table) {
    return PictureWrite(d, kCmdDisplayDataWrite, table);
}

int32_t HeaderGraphicWrite(Driver &d, const PictureTable &table) {
    return PictureWrite(d, kCmdHeaderGraphicWrite, table);
}

int32_t DisplayPagesWrite(Driver &d, const PageTable &table) {
    uint8_t type = 0;
    if (int32_t r = Prologue(d, type); r != kOk)
        return r;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto frame = PageFrame(static_cast<uint8_t>(i), table[i]);
        if (int32_t r = SendWithResultByte(d, kCmdDisplayPagesWrite, frame); r != kOk)
            return r;
    }
    return kOk;
}

int32_t DisplayFileWrite(Driver &d, const std::filesystem::path &file) {
    // A file the block numbers cannot cover is refused before anything is sent.
    std::error_code ec;
    // When the size cannot be known, as for a pipe, ec is set and this check is skipped; the
    // block-number check in the loop then stands guard.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxDisplayFile)
        return kParameterOutOfRange;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
    if (!f)
        return kParameterOutOfRange;

    std::array<uint8_t, kFileBlock> block{};
    uint32_t number = 0;
    for (;;) {
        // Zeroing before each read means a short final read leaves zeros after the data, which is
        // the fill the ending block needs.
        block.fill(0);
        const std::size_t n = std::fread(block.data(), 1, block.size(), f.get());
        if (std::ferror(f.get()))
            return kParameterOutOfRange;
        // A file that grew, or one without a size (a pipe), may still run out of numbers.
        if (number > 0xFFFF)
            return kParameterOutOfRange;
        // Any short read, even one of 0 bytes, makes this block the last one.
        if (n < block.size())
            break;
        const auto frame = FileBlockFrame(static_cast<uint16_t>(number), block);
        if (int32_t r = SendWithResultByte(d, kCmdDisplayFileWrite, frame); r != kOk)
            return r;
        ++number;
    }
    // The file is closed before the last frame goes out, so it is not held open during the final
    // exchange.
    f.reset();
    // The rest of the file, however short, zero-filled: the block that tells
    // the printer the file has ended.
    const auto frame = FileBlockFrame(static_cast<uint16_t>(number), block);
    // block still holds the last n bytes read, followed by zeros.
    return SendWithResultByte(d, kCmdDisplayFileWrite, frame);
}

int32_t DisplayDataRead(Driver &d, PictureTable &table) {
    return PictureRead(d, kCmdDisplayDataRead, table);
}

int32_t HeaderGraphicRead(Driver &d, PictureTable &table) {
    return PictureRead(d, kCmdHeaderGraphicRead, table);
}

int32_t DisplayDataErase(Driver &d) { return Erase(d, kCmdDisplayDataErase); }

int32_t HeaderGraphicErase(Driver &d) { return Erase(d, kCmdHeaderGraphicErase); }

} // namespace kolta::driver
