// Picture transfers: the record frames and their checks as pure functions,
// and every transfer against a scripted printer, the display file from real
// files on disk.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "driver/results.h"
#include "driver/transfers.h"
#include "report_script.h"

namespace kolta::driver {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Copies any byte container into Bytes so frames of different array types compare as hex strings.
template <class C> Bytes ToBytes(const C &c) { return Bytes(c.begin(), c.end()); }

// Joins the parts in order into one byte sequence.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// XOR of all the bytes, 0 when empty; builds the expected check byte of page and file frames.
uint8_t Xor(const Bytes &bytes) {
    uint8_t x = 0;
    for (uint8_t b : bytes)
        x ^= b;
    return x;
}

// A picture whose every byte tells its record and place.
PictureTable NumberedPicture() {
    // Byte i of record r is r*3+i cut to eight bits; record 63 therefore runs from 189 upwards.
    PictureTable t{};
    for (std::size_t r = 0; r < t.size(); ++r)
        for (std::size_t i = 0; i < t[r].size(); ++i)
            t[r][i] = static_cast<uint8_t>(r * 3 + i);
    return t;
}

// The frame for record 63 is 63 followed by the record's 25 bytes, 189 to 213.
TEST(TransferFrames, PictureRecords) {
    const PictureTable t = NumberedPicture();
    Bytes expected = {63};
    for (uint8_t i = 0; i < 25; ++i)
        expected.push_back(static_cast<uint8_t>(189 + i));
    EXPECT_EQ(Hex(ToBytes(PictureFrame(63, t[63]))), Hex(expected));
}

// A page frame is 0x7F, the record number, the record's first 160 bytes and their XOR, 163 bytes
// in all. 160 bytes of 0xFF XOR to 0, a single 0x5A gives 0x5A, and 0 to 159 XORs to 0.
TEST(TransferFrames, PageRecordsSend160BytesAndTheirXor) {
    PageRecord ones{};
    ones.fill(0xFF);
    PageRecord single{};
    single[77] = 0x5A;
    PageRecord mixed{};
    for (std::size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = static_cast<uint8_t>(i);
    const struct {
        const char *name;
        PageRecord record;
        uint8_t x;
    } cases[] = {{"all 0xFF", ones, 0x00}, {"one 0x5A", single, 0x5A}, {"0..159", mixed, 0x00}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PageRecord record = c.record;
        record[160] = 0x77; // the 161st byte stays home
        const auto frame = PageFrame(81, record);
        ASSERT_EQ(frame.size(), 163u);
        EXPECT_EQ(frame[0], 0x7F);
        EXPECT_EQ(frame[1], 81);
        EXPECT_EQ(Hex(Bytes(frame.begin() + 2, frame.end() - 1)),
                  Hex(Bytes(record.begin(), record.begin() + 160)));
        EXPECT_EQ(frame.back(), c.x);
    }
}

// A file block frame is the block number low byte first, the 128 bytes, then their XOR. Here 0x11
// ^ 0x30 = 0x21 lands at index 130, and an all-zero block ends with 0 even for block 0xFFFF.
TEST(TransferFrames, FileBlocks) {
    std::array<uint8_t, 128> bytes{};
    bytes[0] = 0x11;
    bytes[127] = 0x30;
    const auto frame = FileBlockFrame(0x0102, bytes);
    EXPECT_EQ(frame[0], 0x02) << "least significant byte first";
    EXPECT_EQ(frame[1], 0x01);
    EXPECT_EQ(frame[2], 0x11);
    EXPECT_EQ(frame[129], 0x30);
    EXPECT_EQ(frame[130], 0x21);
    bytes.fill(0);
    EXPECT_EQ(FileBlockFrame(0xFFFF, bytes).back(), 0);
}

// Only types 7, 8, 10, 11 and 12 hold pictures; 13 is checked as one more type without them.
TEST(TransferFrames, ModelsWithPictures) {
    for (uint8_t type = 0; type <= 13; ++type)
        EXPECT_EQ(HoldsPictures(type), type == 7 || type == 8 || (type >= 10 && type <= 12))
            << int(type);
}

class TransferTest : public DriverFixture {
protected:
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the directory it
    // created; TearDown removes it with everything written there.
    void SetUp() override {
        DriverFixture::SetUp();
        char pattern[] = "/tmp/kolta-transfers-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes content in binary mode and returns the path. The stream is a temporary, so the file
    // is closed before the path is used.
    fs::path WriteFile(const std::string &name, const Bytes &content) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(content.data()),
                   static_cast<std::streamsize>(content.size()));
        return path;
    }
    // Counts this process's open descriptors through /proc/self/fd; equal counts before and after
    // a transfer show it left no file open.
    static std::size_t OpenFiles() {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"),
                                                      fs::directory_iterator{}));
    }
    // One record read back: 0, a byte with bit 0 set, the row.
    static Bytes RecordAnswer(const PictureRecord &source, bool extra) {
        Bytes a = {0, 0x01};
        a.insert(a.end(), source.begin() + 1, source.end());
        if (extra)
            a.push_back(0xE5);
        return a;
    }

    fs::path dir;
};

// For types 7 and 10, each of the 64 records is an ACKed command followed by the record number and
// the whole record, answered with 0. Identify comes first in every script, as each transfer
// identifies the printer again.
TEST_F(TransferTest, PicturesGoRecordByRecord) {
    const PictureTable table = NumberedPicture();
    const struct {
        const char *name;
        uint8_t type;
        uint8_t command;
        std::function<int32_t(Driver &, const PictureTable &)> write;
    } cases[] = {
        {"DisplayDataWrite", 7, 0x2D, DisplayDataWrite},
        {"HeaderGraphicWrite", 10, 0xEB, HeaderGraphicWrite},
    };
    Open(9);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Printer p(pty);
        p.Identify(c.type);
        for (std::size_t r = 0; r < 64; ++r) {
            Bytes frame = {static_cast<uint8_t>(r)};
            frame.insert(frame.end(), table[r].begin(), table[r].end());
            p.Acked(c.command).Expect(frame).Send({0});
        }
        p.Start();
        EXPECT_EQ(c.write(d, table), kOk);
        EXPECT_TRUE(p.Done());
    }
}

// Records 0 to 4 are answered 0, and record 5 is answered 202, which ends the transfer as
// kRepeatedData with no record 6 sent.
TEST_F(TransferTest, RefusedRecordEndsTheTransferWithItsCode) {
    const PictureTable table = NumberedPicture();
    Open(8);
    Printer p(pty);
    p.Identify(8);
    for (uint8_t r = 0; r <= 5; ++r) {
        p.Acked(0x2D).Expect(Cat({{r}, ToBytes(table[r])}));
        p.Send({static_cast<uint8_t>(r == 5 ? 202 : 0)});
    }
    p.Start();
    EXPECT_EQ(DisplayDataWrite(d, table), kRepeatedData);
    EXPECT_TRUE(p.Done()) << "six records, then nothing";
}

// Each byte is r+5i, and all 82 page frames are answered 0. In the second script, answer 200 to
// page 0 ends the transfer as kCrcError after one page.
TEST_F(TransferTest, PagesGoWithTheirMarkAndXor) {
    PageTable table{};
    for (std::size_t r = 0; r < table.size(); ++r)
        for (std::size_t i = 0; i < table[r].size(); ++i)
            table[r][i] = static_cast<uint8_t>(r + 5 * i);
    Open(7);
    Printer p(pty);
    p.Identify(7);
    for (std::size_t r = 0; r < 82; ++r) {
        const Bytes row(table[r].begin(), table[r].begin() + 160);
        p.Acked(0x89).Expect(Cat({{0x7F, static_cast<uint8_t>(r)}, row, {Xor(row)}})).Send({0});
    }
    p.Start();
    EXPECT_EQ(DisplayPagesWrite(d, table), kOk);
    EXPECT_TRUE(p.Done());

    const Bytes row0(table[0].begin(), table[0].begin() + 160);
    Printer q(pty);
    q.Identify(7).Acked(0x89).Expect(Cat({{0x7F, 0}, row0, {Xor(row0)}})).Send({200}).Start();
    EXPECT_EQ(DisplayPagesWrite(d, table), kCrcError);
    EXPECT_TRUE(q.Done());
}

// For every one of the seven operations, an open receipt gives kReceiptOpen before any byte is
// sent. With the receipt closed, printers of types 0, 3, 6 and 9 give kNotForThisDevice after
// nothing but identification.
TEST_F(TransferTest, PrologueRefusals) {
    PictureTable picture{};
    PageTable pages{};
    const std::pair<const char *, std::function<int32_t()>> operations[] = {
        {"DisplayDataWrite", [&] { return DisplayDataWrite(d, picture); }},
        {"HeaderGraphicWrite", [&] { return HeaderGraphicWrite(d, picture); }},
        {"DisplayPagesWrite", [&] { return DisplayPagesWrite(d, pages); }},
        {"DisplayDataRead", [&] { return DisplayDataRead(d, picture); }},
        {"HeaderGraphicRead", [&] { return HeaderGraphicRead(d, picture); }},
        {"DisplayDataErase", [&] { return DisplayDataErase(d); }},
        {"HeaderGraphicErase", [&] { return HeaderGraphicErase(d); }},
    };
    Open(7);
    for (const auto &[name, run] : operations) {
        SCOPED_TRACE(name);
        d.ReceiptOpen = true;
        EXPECT_EQ(run(), kReceiptOpen);
        EXPECT_TRUE(NothingSent());
        d.ReceiptOpen = false;
        // Identified afresh, whatever the driver last knew.
        for (uint8_t type : {0, 3, 6, 9}) {
            Printer p(pty);
            p.Identify(type).Start();
            EXPECT_EQ(run(), kNotForThisDevice) << int(type);
            EXPECT_TRUE(p.Done());
        }
    }
}

// The block count is size/128 + 1, so 300 and 256 bytes give 3, 0 and 127 give 1, and 128 gives 2.
// Each block carries its number low byte first, 128 bytes zero-padded past the end of the file,
// and their XOR. The type and the open receipt set here do not stop it.
TEST_F(TransferTest, DisplayFileInBlocksOf128) {
    const struct {
        std::size_t size;
        std::size_t blocks;
    } cases[] = {{300, 3}, {256, 3}, {0, 1}, {127, 1}, {128, 2}};
    Open(10);
    d.DeviceType = 3; // the file transfer does not look at the type
    d.ReceiptOpen = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        Bytes content(c.size);
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<uint8_t>(i * 7 + 1);
        const fs::path file = WriteFile("screen.bmp", content);
        Printer p(pty);
        for (std::size_t b = 0; b < c.blocks; ++b) {
            Bytes block(128, 0);
            for (std::size_t i = 0; i < 128 && b * 128 + i < content.size(); ++i)
                block[i] = content[b * 128 + i];
            p.Acked(0xCC).Expect(Cat({{static_cast<uint8_t>(b), 0}, block, {Xor(block)}}));
            p.Send({0});
        }
        p.Start();
        EXPECT_EQ(DisplayFileWrite(d, file), kOk);
        EXPECT_TRUE(p.Done());
    }
}

// Block 0 is answered 0 and block 1 gets 201, so the transfer stops with kOrderError and the third
// block is never sent. A NAK to the first command gives kNak. In both cases the descriptor count
// returns to its earlier value.
TEST_F(TransferTest, DisplayFileRefusedBlockStopsAndClosesTheFile) {
    const fs::path file = WriteFile("screen.bmp", Bytes(300, 0x42));
    Open(10);
    const std::size_t before = OpenFiles();
    const Bytes full = Cat({Bytes(128, 0x42), {0}}); // an even count of equal bytes: XOR 0
    Printer p(pty);
    p.Acked(0xCC).Expect(Cat({{0, 0}, full})).Send({0});
    p.Acked(0xCC).Expect(Cat({{1, 0}, full})).Send({201}).Start();
    EXPECT_EQ(DisplayFileWrite(d, file), kOrderError);
    EXPECT_TRUE(p.Done()) << "two blocks, then nothing";
    EXPECT_EQ(OpenFiles(), before);

    Printer q(pty); // a NAK to the command ends it as well
    q.Refused(0xCC).Start();
    EXPECT_EQ(DisplayFileWrite(d, file), kNak);
    EXPECT_TRUE(q.Done());
    EXPECT_EQ(OpenFiles(), before);
}

// A missing file, a directory and a file one byte over kMaxDisplayFile each give
// kParameterOutOfRange, with nothing sent and no descriptor left open. A file of exactly
// kMaxDisplayFile bytes is sent, and answer 203 to its zero-filled block 0 gives
// kPrintPreviousData.
TEST_F(TransferTest, DisplayFileThatCannotBeSentSendsNothing) {
    const fs::path big = dir / "big.bmp";
    std::ofstream(big).close();
    fs::resize_file(big, kMaxDisplayFile + 1); // sparse: costs no disk
    const fs::path largest = dir / "largest.bmp";
    std::ofstream(largest).close();
    fs::resize_file(largest, kMaxDisplayFile);
    Open(10);
    const std::size_t before = OpenFiles();
    for (const fs::path &file : {dir / "missing.bmp", dir, big}) {
        EXPECT_EQ(DisplayFileWrite(d, file), kParameterOutOfRange) << file;
        EXPECT_TRUE(NothingSent()) << file;
        EXPECT_EQ(OpenFiles(), before) << file;
    }
    // The largest file still goes: its first block is numbered 0.
    Printer p(pty);
    p.Acked(0xCC).Expect(Cat({{0, 0}, Bytes(128, 0), {0}})).Send({203}).Start();
    EXPECT_EQ(DisplayFileWrite(d, largest), kPrintPreviousData);
    EXPECT_TRUE(p.Done());
}

// Each record is asked for by its number. Types 10 and 12 answer with the extra byte, which the
// read must accept.
TEST_F(TransferTest, PicturesComeBackIntoBytes1To24) {
    const PictureTable source = NumberedPicture();
    const struct {
        const char *name;
        uint8_t type;
        uint8_t command;
        bool extra;
        std::function<int32_t(Driver &, PictureTable &)> read;
    } cases[] = {
        {"DisplayDataRead", 7, 0x2F, false, DisplayDataRead},
        {"DisplayDataRead", 10, 0x2F, true, DisplayDataRead},
        {"DisplayDataRead", 12, 0x2F, true, DisplayDataRead},
        {"HeaderGraphicRead", 11, 0xEA, false, HeaderGraphicRead},
        {"HeaderGraphicRead", 8, 0xEA, false, HeaderGraphicRead},
    };
    Open(9);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << int(c.type));
        Printer p(pty);
        p.Identify(c.type);
        for (uint8_t r = 0; r < 64; ++r)
            p.Acked(c.command).Expect({r}).Send(RecordAnswer(source[r], c.extra));
        p.Start();
        PictureTable table{};
        // Byte 0 of every record is preset to 0xEE and must survive; only bytes 1 to 24 are filled
        // from the answers.
        for (auto &record : table)
            record[0] = 0xEE;
        EXPECT_EQ(c.read(d, table), kOk);
        EXPECT_TRUE(p.Done());
        for (std::size_t r = 0; r < 64; ++r) {
            PictureRecord expected = source[r];
            expected[0] = 0xEE; // left as it was
            ASSERT_EQ(table[r], expected) << r;
        }
    }
}

// Only record 0 is asked for. After a leading 0, a second byte with bit 0 clear (0x00, 0xFE) gives
// kNoDisplayData, while a lone 1 or 108 gives kParameterNOutOfRange. Type 10 answering without its
// extra byte gives kReadTimeout.
TEST_F(TransferTest, ReadBackRefusals) {
    const struct {
        uint8_t type;
        Bytes answer;
        int32_t result;
    } cases[] = {
        {7, {0, 0x00}, kNoDisplayData},
        {10, {0, 0xFE}, kNoDisplayData},
        {7, {1}, kParameterNOutOfRange},
        {7, {108}, kParameterNOutOfRange},
        // The SARO E family sends one byte more; without it the read runs out.
        {10, Cat({{0, 1}, Bytes(24, 0)}), kReadTimeout},
    };
    Open(9, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << Hex(c.answer));
        Printer p(pty);
        p.Identify(c.type).Acked(0x2F).Expect({0}).Send(c.answer).Start();
        PictureTable table{};
        EXPECT_EQ(DisplayDataRead(d, table), c.result);
        EXPECT_TRUE(p.Done()) << "record 0 only";
    }
}

// Each erase command is sent alone, with no record. Answer 0 gives kOk, 204 gives
// kPrintPreviousData, 1 gives kInvalidAnswer, and kN alone gives kNak.
TEST_F(TransferTest, EraseAnswers) {
    const struct {
        uint8_t command;
        std::function<int32_t(Driver &)> erase;
    } commands[] = {{0x39, DisplayDataErase}, {0xEC, HeaderGraphicErase}};
    const std::pair<Bytes, int32_t> answers[] = {
        {{kA, 0}, kOk}, {{kA, 204}, kPrintPreviousData}, {{kA, 1}, kInvalidAnswer}, {{kN}, kNak}};
    Open(11);
    for (const auto &c : commands) {
        for (const auto &[answer, result] : answers) {
            SCOPED_TRACE(testing::Message() << int(c.command) << " " << Hex(answer));
            Printer p(pty);
            p.Identify(11).Expect({kE, c.command}).Send(answer).Start();
            EXPECT_EQ(c.erase(d), result);
            EXPECT_TRUE(p.Done());
        }
    }
}

} // namespace
} // namespace kolta::driver
