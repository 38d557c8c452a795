// The two pictures of the newer printers (SARO, SARO F and the SARO E
// family): the customer display's graphic screen saver and the graphic
// receipt header. They go to the printer in numbered records, each confirmed
// by a result byte, come back record by record, and can be erased.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>

#include "driver.h"

namespace kolta::driver {

inline constexpr uint8_t kCmdDisplayDataWrite = 0x2D;
inline constexpr uint8_t kCmdHeaderGraphicWrite = 0xEB;
inline constexpr uint8_t kCmdDisplayPagesWrite = 0x89;
inline constexpr uint8_t kCmdDisplayFileWrite = 0xCC;
inline constexpr uint8_t kCmdDisplayDataRead = 0x2F;
inline constexpr uint8_t kCmdHeaderGraphicRead = 0xEA;
inline constexpr uint8_t kCmdDisplayDataErase = 0x39;
inline constexpr uint8_t kCmdHeaderGraphicErase = 0xEC;
// The first byte of every page record frame.
inline constexpr uint8_t kPageRecordMark = 0x7F;

// A 192 x 64 monochrome picture: per pixel row, 24 bytes of pixels (bit 1 a
// dark pixel) and their XOR. Read back, bytes 1..24 of a record hold the row.
inline constexpr std::size_t kPictureRecords = 64;
inline constexpr std::size_t kPictureRecordSize = 25;
inline constexpr std::size_t kPictureRowBytes = 24;
// A 160 x 82 picture of palette indices: one record of 161 bytes per row, of
// which the first 160 are sent.
inline constexpr std::size_t kPageRecords = 82;
inline constexpr std::size_t kPageRecordSize = 161;
inline constexpr std::size_t kPageRecordSent = 160;
// A file goes in blocks of 128 bytes numbered from 0 in 16 bits.
inline constexpr std::size_t kFileBlock = 128;
// The largest file whose blocks the numbering reaches: 65536 blocks, the last
// one holding at most 127 bytes (a file always ends with a block that is not full).
inline constexpr std::uintmax_t kMaxDisplayFile = 65536 * kFileBlock - 1;

using PictureRecord = std::array<uint8_t, kPictureRecordSize>;
using PictureTable = std::array<PictureRecord, kPictureRecords>;
using PageRecord = std::array<uint8_t, kPageRecordSize>;
using PageTable = std::array<PageRecord, kPageRecords>;

// ---- Pure parts.

// Types 7, 8, 10, 11, 12 hold the pictures.
bool HoldsPictures(uint8_t deviceType);
// Record number, then the record's 25 bytes.
std::array<uint8_t, 1 + kPictureRecordSize> PictureFrame(uint8_t record,
                                                         const PictureRecord &bytes);
// 0x7F, record number, the first 160 bytes, their XOR.
std::array<uint8_t, 3 + kPageRecordSent> PageFrame(uint8_t record, const PageRecord &bytes);
// Block number (least significant byte first), 128 bytes, their XOR.
std::array<uint8_t, 3 + kFileBlock> FileBlockFrame(uint16_t block,
                                                   std::span<const uint8_t, kFileBlock> bytes);

// ---- Operations. A record the printer refuses ends the transfer with the
// code of its result byte; the records before it stay in the printer.

int32_t DisplayDataWrite(Driver &d, const PictureTable &table);
int32_t HeaderGraphicWrite(Driver &d, const PictureTable &table);
int32_t DisplayPagesWrite(Driver &d, const PageTable &table);
// Sends a file as it is, in 128-byte blocks; the last block is filled up
// with zero bytes, and a file whose length is a multiple of 128 (an empty
// one too) ends with an all-zero block. The port must be open and the
// printer one of the SARO E family: nothing here checks either. A file that
// cannot be opened or read, or one longer than kMaxDisplayFile, answers 215.
int32_t DisplayFileWrite(Driver &d, const std::filesystem::path &file);
// Fill bytes 1..24 of every record; byte 0 is left as it was. 238 when the
// printer holds no picture.
int32_t DisplayDataRead(Driver &d, PictureTable &table);
int32_t HeaderGraphicRead(Driver &d, PictureTable &table);
int32_t DisplayDataErase(Driver &d);
int32_t HeaderGraphicErase(Driver &d);

} // namespace kolta::driver
