// The service commands and the picture transfers on the emulator, driven by
// the driver's own operations over a pseudo-terminal: what one operation
// stores the next one reads back (or the printout shows), and what the
// printer refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "common/cp1250.h"
#include "driver/clock.h"
#include "driver/connection.h"
#include "driver/receipts.h"
#include "driver/results.h"
#include "driver/service.h"
#include "driver/transfers.h"
#include "emulator/emulator.h"
#include "printout_lines.h"

namespace kolta::emu {
namespace {

using namespace printout;

namespace drv = kolta::driver;
namespace fs = std::filesystem;
using drv::kOk;

// A printer and a driver connected to it; the printer outlives the driver's port.
struct Shop {
    // Like Bench, but with a port timeout in seconds; the power test passes 1 so that waiting on a
    // silent printer stays short.
    explicit Shop(const State &s, int32_t timeoutSec = 2) : emu(s) {
        connected = drv::CommunicationInit(d, emu.Bind(1), 9600, timeoutSec);
    }
    explicit Shop(Model m, int32_t timeoutSec = 2) : Shop(State::For(m), timeoutSec) {}

    // What the printer keeps once it has taken everything sent so far: it
    // serves commands in order, so an answered status read comes after them.
    ServiceState Service() {
        // The byte read is discarded. A failed read only marks the test failed and still returns
        // the snapshot.
        uint8_t s148 = 0;
        EXPECT_EQ(drv::ReadStatus(d, 148, s148), kOk);
        return emu.Snapshot().service;
    }
    // Newest printed document, or an empty string when nothing was printed.
    std::string LastDocument() {
        const auto docs = emu.Journal().Documents();
        return docs.empty() ? std::string() : docs.back();
    }

    Emulator emu;
    drv::Driver d;
    int32_t connected = -1;
};

// The non-fiscal state lets the header-line writes below proceed without fiscal mode's limits on
// those lines.
State Training(Model m) {
    State s = State::For(m);
    s.fiscal = false;
    return s;
}

// Converts UTF-8 test text to the Windows-1250 bytes the driver sends, one byte per Polish letter.
std::string Cp(std::string_view utf8) {
    return text::Utf8ToCp1250(utf8);
}

// -------------------------------------------------------------- settings

TEST(ServiceFlow, SettingsRoundingFeedAndRegisterNumberAreKept) {
    Shop shop(Model{10, 2});
    ASSERT_EQ(shop.connected, kOk);
    auto &d = shop.d;

    // Blocks 0 to 4 each get three bytes derived from the block number, for example block 2 → {2,
    // 12, 202}, so a mix-up between blocks shows on read.
    for (uint8_t block = 0; block < 5; ++block) {
        const std::array<uint8_t, 3> written = {block, static_cast<uint8_t>(block + 10),
                                                static_cast<uint8_t>(block + 200)};
        EXPECT_EQ(drv::SettingsRecordWrite(d, block, written), kOk) << int(block);
    }
    for (uint8_t block = 0; block < 5; ++block) {
        std::array<uint8_t, 3> got{};
        EXPECT_EQ(drv::SettingsRecordRead(d, block, got), kOk);
        EXPECT_EQ(got, (std::array<uint8_t, 3>{block, static_cast<uint8_t>(block + 10),
                                               static_cast<uint8_t>(block + 200)}));
    }
    // Block 5 is refused both ways, and the refused read leaves the caller's {7, 7, 7} untouched.
    std::array<uint8_t, 3> untouched = {7, 7, 7};
    EXPECT_EQ(drv::SettingsRecordRead(d, 5, untouched), drv::kParameterOutOfRange);
    EXPECT_EQ(drv::SettingsRecordWrite(d, 5, {1, 2, 3}), drv::kParameterOutOfRange);
    EXPECT_EQ(untouched, (std::array<uint8_t, 3>{7, 7, 7}));

    // Modes 2, 0 and 9 each read back as written, 0 included.
    for (uint8_t mode : {2, 0, 9}) {
        uint8_t got = 99;
        EXPECT_EQ(drv::RoundingWrite(d, mode), kOk);
        EXPECT_EQ(drv::RoundingRead(d, got), kOk);
        EXPECT_EQ(got, mode);
    }

    // Up to 31 extra lines; a larger count leaves the setting as it was.
    for (auto [count, kept] : {std::pair<uint8_t, uint8_t>{12, 12}, {31, 31}, {32, 31}}) {
        uint8_t got = 99;
        EXPECT_EQ(drv::FeedCountWrite(d, count), kOk);
        EXPECT_EQ(drv::SettingsByteRead(d, got), kOk);
        EXPECT_EQ(got, kept) << int(count);
    }

    // Command 0xD8 answers what command 0x43 wrote.
    for (auto [kasa, kod] : {std::pair{"07", "AB"}, {"42", " 7"}}) {
        int32_t number = 0;
        std::string code;
        EXPECT_EQ(drv::PrinterNumberWrite(d, kasa, kod), kOk);
        EXPECT_EQ(drv::PrinterNumber(d, number, code), kOk);
        EXPECT_EQ(number, std::stoi(kasa));
        EXPECT_EQ(code, kod);
    }
}

TEST(ServiceFlow, OlderPrintersTakeTheFeedCountWithTheLineFeedCommand) {
    Shop shop(Model{3, 6});
    ASSERT_EQ(shop.connected, kOk);
    // Model {3,6} keeps the count in service.feedCount, checked through the state since its
    // settings-byte read gets NAK.
    EXPECT_EQ(drv::FeedCountWrite(shop.d, 5), kOk);
    EXPECT_EQ(shop.Service().feedCount, 5);
    uint8_t got = 0;
    EXPECT_EQ(drv::SettingsByteRead(shop.d, got), drv::kNak) << "the SARO family's command";
}

TEST(ServiceFlow, DateRecordsByKind) {
    Shop shop(Model{10, 2});
    ASSERT_EQ(shop.connected, kOk);
    const struct {
        uint8_t kind;
        std::array<uint8_t, 3> fields;
        int32_t result;
    } writes[] = {
        {1, {27, 3, 15}, kOk},
        {0, {26, 1, 1}, kOk},
        {1, {27, 13, 1}, drv::kParameterOutOfRange}, // no 13th month
        {0, {26, 2, 0}, drv::kParameterOutOfRange},  // no day 0
        {2, {27, 1, 1}, drv::kParameterOutOfRange},  // no such kind
    };
    // The fields are two-digit year, month and day, for example {27, 3, 15}. Month 13, day 0 and
    // kind 2 are refused with kParameterOutOfRange.
    for (const auto &w : writes)
        EXPECT_EQ(drv::DateRecordWrite(shop.d, w.kind, w.fields), w.result) << int(w.fields[1]);

    const struct {
        uint8_t kind;
        int32_t result;
        std::array<uint8_t, 3> fields;
    } reads[] = {
        {1, kOk, {27, 3, 15}},
        {0, kOk, {26, 1, 1}},
        {2, drv::kInvalidAnswer, {}},
    };
    // Kinds 1 and 0 return what was written. Kind 2 gives kInvalidAnswer and leaves got all zero.
    for (const auto &r : reads) {
        std::array<uint8_t, 3> got{};
        EXPECT_EQ(drv::DateRecordRead(shop.d, r.kind, got), r.result) << int(r.kind);
        EXPECT_EQ(got, r.fields) << int(r.kind);
    }

    // All zero: no date any more.
    std::array<uint8_t, 3> got = {1, 1, 1};
    // An all-zero record is accepted and reads back as zeros, which this test takes to mean no
    // date.
    EXPECT_EQ(drv::DateRecordWrite(shop.d, 1, {0, 0, 0}), kOk);
    EXPECT_EQ(drv::DateRecordRead(shop.d, 1, got), kOk);
    EXPECT_EQ(got, (std::array<uint8_t, 3>{0, 0, 0}));
}

// Command 0x89: the changeover of the accounting currency and the conversion rate.
TEST(ServiceFlow, CurrencyChangeoverAndRate) {
    Shop shop(Model{10, 2});
    ASSERT_EQ(shop.connected, kOk);
    auto &d = shop.d;
    // Sends the block with command 0x89 and reads the printer's one-byte answer, 0 meaning
    // accepted. The 0xEE start value makes a missing byte visible.
    const auto verdict = [&](const Bytes &data) {
        uint8_t v = 0xEE;
        EXPECT_EQ(drv::SendData(d, 0x89, 1, data), kOk);
        EXPECT_EQ(drv::ReceiveBytes(d, std::span(&v, 1)), kOk);
        return v;
    };
    const Bytes changeover = {'!', 0x27, 0x01, 0x01, 1, 2, 3, 0, 'E', 'U', 'R', 0};
    EXPECT_EQ(verdict(changeover), 0);
    // This block differs from the first only in bytes 4 to 6, and the printer answers 108, which
    // the test labels 24:00.
    EXPECT_EQ(verdict({'!', 0x27, 0x01, 0x01, 2, 4, 0, 0, 'E', 'U', 'R', 0}), 108) << "24:00";

    std::array<uint8_t, 3> date{};
    // The accepted changeover shows up as date record kind 0, {27, 1, 1}.
    EXPECT_EQ(drv::DateRecordRead(d, 0, date), kOk);
    EXPECT_EQ(date, (std::array<uint8_t, 3>{27, 1, 1}));
    std::array<uint8_t, 15> record{};
    // A request with '"' returns a 15-byte record whose bytes 1 to 10 equal bytes 1 to 10 of the
    // changeover sent.
    EXPECT_EQ(drv::SendData(d, 0x89, 1, Bytes{'"'}), kOk);
    EXPECT_EQ(drv::ReceiveBytes(d, record), kOk);
    EXPECT_EQ(Bytes(record.begin() + 1, record.begin() + 11),
              Bytes(changeover.begin() + 1, changeover.begin() + 11));

    // Rate 4.3123, printed on receipts.
    EXPECT_EQ(verdict({'1', 0x73, 0xA8, 0x00, 0x00, 4, 1}), 0);
    const ConversionRate rate = shop.Service().conversion;
    EXPECT_EQ(rate.digits, 43123u);
    EXPECT_EQ(rate.decimals, 4);
    EXPECT_TRUE(rate.print);

    // After a sale the currency waits for the daily report.
    shop.emu.Update([](State &s) { s.receiptNumber = 1; });
    // Once a receipt has been issued, the same changeover gets 203 instead of 0.
    EXPECT_EQ(verdict(changeover), 203);
}

// ------------------------------------------------------------- user data

TEST(ServiceFlow, UserLinesComeBackAndPrintAsTheHeader) {
    Shop shop(Training({10, 2}));
    ASSERT_EQ(shop.connected, kOk);
    auto &d = shop.d;
    const struct {
        uint8_t attribute;
        std::string text; // Windows-1250
        std::size_t width;
    } lines[] = {
        {0, Cp("  APTEKA \"POD ŁOSIEM\""), 40},
        {1, Cp("ul. Źródlana 5"), 20},
        {2, Cp("90-001 Łódź"), 40},
        {3, Cp("tel. 42 000 00 00"), 20},
        {0, "", 40},
        {2, Cp("NIP 725-000-00-00"), 40},
    };
    // The last two arguments are the model's type and version, 10 and 2.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(drv::UserDataLineWrite(d, static_cast<uint8_t>(i + 1), lines[i].attribute,
                                         lines[i].text, 10, 2),
                  kOk)
            << i;

    drv::UserDataLines got;
    ASSERT_EQ(drv::UserDataRead(d, 6, got), kOk);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(got.Lines[i], drv::PadRight(lines[i].text, lines[i].width)) << i;
    EXPECT_EQ(got.Flags, 0b101100) << "the tall lines 3, 4 and 6";

    // The printer prints them, trimmed and centred, over every document.
    const std::vector<std::string> header = {"APTEKA \"POD ŁOSIEM\"", "ul. Źródlana 5",
                                             "90-001 Łódź", "tel. 42 000 00 00",
                                             "NIP 725-000-00-00"};
    // The stored header drops the empty fifth line and trims the others, leaving five lines.
    EXPECT_EQ(shop.emu.Snapshot().header, header);
    // An empty list prints the stored lines centred in 40 columns. "APTEKA \"POD ŁOSIEM\"" has 19
    // characters, so (40 − 19) / 2 = 10 blanks lead it; "90-001 Łódź" has 11, so 14 blanks.
    EXPECT_EQ(drv::UserDataPrint(d, {}), kOk);
    const std::string doc = shop.LastDocument();
    EXPECT_TRUE(HasLine(doc, "          APTEKA \"POD ŁOSIEM\"")) << doc;
    EXPECT_TRUE(HasLine(doc, "              90-001 Łódź")) << doc;
}

TEST(ServiceFlow, ControlPrintoutShowsTheLinesSent) {
    Shop shop(Model{7, 2});
    ASSERT_EQ(shop.connected, kOk);
    const std::vector<std::string> lines = {
        drv::PadRight(Cp("NOWY SKLEP"), 40), drv::PadRight(Cp("ul. Ślęża 4"), 20),
        drv::PadRight(Cp("50-001 Wrocław"), 40), drv::PadRight(Cp("NIP 123-456-32-18"), 40)};
    const std::vector<std::string> before = shop.emu.Snapshot().header;
    // The given lines are printed centred the same way: "NOWY SKLEP" has 10 characters and gets 15
    // blanks, "50-001 Wrocław" has 14 and gets 13.
    ASSERT_EQ(drv::UserDataPrint(shop.d, lines), kOk);
    const std::string doc = shop.LastDocument();
    for (std::string_view expected :
         {"               NOWY SKLEP", "              ul. Ślęża 4", "             50-001 Wrocław"})
        EXPECT_TRUE(HasLine(doc, expected)) << doc;
    EXPECT_EQ(shop.emu.Snapshot().header, before) << "a control printout stores nothing";
}

TEST(ServiceFlow, FiscalPrintersKeepTheirTaxNumberLine) {
    const struct {
        Model model;
        bool fiscal;
        uint8_t line;
        int32_t result;
    } cases[] = {
        {{7, 2}, true, 6, drv::kUserDataNotWritten},
        {{7, 2}, true, 5, kOk},
        {{7, 2}, false, 6, kOk},
        {{3, 6}, true, 4, drv::kUserDataNotWritten},
        {{10, 2}, true, 6, kOk}, // the SARO E takes its tax number at fiscalisation
        {{10, 2}, true, 7, drv::kUserDataNotWritten},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.model.type) << " line " << int(c.line));
        State s = State::For(c.model);
        s.fiscal = c.fiscal;
        Shop shop(s);
        ASSERT_EQ(shop.connected, kOk);
        const auto before = shop.Service().userLines;
        EXPECT_EQ(drv::UserDataLineWrite(shop.d, c.line, 0, "NIP 111-111-11-11", c.model.type,
                                         c.model.version),
                  c.result);
        EXPECT_EQ(shop.Service().userLines != before, c.result == kOk);
    }
}

// The ORVIK I takes header lines in the command byte and keeps a second
// address, the only way to change lines 1..3 in fiscal mode.
TEST(ServiceFlow, OlderPrinterHeaderBlocksAndTheSecondAddress) {
    Shop shop(Training({2, 1}));
    ASSERT_EQ(shop.connected, kOk);
    auto &d = shop.d;
    EXPECT_EQ(drv::UserDataLineWrite(d, 1, 1, Cp("SKLEP ŻAK"), 2, 1), kOk);
    EXPECT_EQ(drv::UserDataLineWrite(d, 2, 0, Cp("ul. Polna 1"), 2, 1), kOk);
    EXPECT_EQ(drv::UserDataLineWrite(d, 4, 0, Cp("NIP 725-000-00-00"), 2, 1), kOk);
    drv::UserDataLines got;
    ASSERT_EQ(drv::UserDataRead(d, 4, got), kOk);
    EXPECT_EQ(got.Lines[0], drv::PadRight(Cp("SKLEP ŻAK"), 20)) << "a short line";
    EXPECT_EQ(got.Lines[1], drv::PadRight(Cp("ul. Polna 1"), 40));

    shop.emu.Update([](State &s) { s.fiscal = true; });
    // In fiscal mode, selecting address 2 fails while it holds nothing.
    EXPECT_EQ(drv::UserDataSelect(d, 2), drv::kNak) << "no second address yet";
    // The write returns kOk, yet the header below does not contain it.
    EXPECT_EQ(drv::UserDataLineWrite(d, 1, 0, "KEPT OUT", 2, 1), kOk) << "no result byte here";
    ASSERT_EQ(drv::UserDataWrite(d, {0, 0, 1}, {Cp("SKLEP ŻAK II"), Cp("ul. Leśna 2"), "ABC"}),
              kOk);
    const std::vector<std::string> second = {"SKLEP ŻAK II", "ul. Leśna 2", "ABC",
                                             "NIP 725-000-00-00"};
    EXPECT_EQ(shop.emu.Snapshot().header, second);
    ASSERT_EQ(drv::UserDataRead(d, 3, got), kOk);
    EXPECT_EQ(got.Lines[2], drv::PadRight("ABC", 20));

    // Selecting address 1 restores the first set, whose third line is still the printer's initial
    // text.
    EXPECT_EQ(drv::UserDataSelect(d, 1), kOk);
    // Line 3 was never written: it is still the one the printer came with.
    const std::vector<std::string> first = {"SKLEP ŻAK", "ul. Polna 1", "90-001 Łódź",
                                            "NIP 725-000-00-00"};
    EXPECT_EQ(shop.emu.Snapshot().header, first);
}

// ------------------------------------------------------------ advertising

TEST(ServiceFlow, AdvertisingLinesWithTheirCheckAndCodePage) {
    Shop shop(Model{10, 2});
    ASSERT_EQ(shop.connected, kOk);
    auto &d = shop.d;
    const std::string promo = Cp("Promocja: żółte tulipany");
    EXPECT_EQ(drv::AdvertLineWrite(d, 0, promo), kOk);
    std::string text;
    uint8_t attribute = 9;
    // The written line reads back padded to 40 with attribute 1, while an unwritten line reads
    // attribute 0.
    EXPECT_EQ(drv::AdvertLineRead(d, 0, text, attribute), kOk);
    EXPECT_EQ(text, drv::PadRight(promo, 40));
    EXPECT_EQ(attribute, 1);
    EXPECT_EQ(drv::AdvertLineRead(d, 1, text, attribute), kOk);
    EXPECT_EQ(attribute, 0) << "never written";

    // Block 0 bit 3: the printer takes Windows-1250 as it is.
    ASSERT_EQ(drv::SettingsRecordWrite(d, 0, {0x0C, 0, 0}), kOk);
    const std::string lodz = Cp("Łódź");
    EXPECT_EQ(drv::AdvertLineWrite(d, 2, lodz), kOk);
    EXPECT_EQ(shop.Service().advert[2]->at(0), 0xA3) << "Ł in Windows-1250";
    EXPECT_EQ(drv::AdvertLineRead(d, 2, text, attribute), kOk);
    EXPECT_EQ(text, drv::PadRight(lodz, 40));

    auto frame = drv::AdvertFrame(1, "ABC", true);
    frame.back() ^= 0x01;
    EXPECT_EQ(drv::SendWithResultByte(d, 0x2E, frame), drv::kCrcError);
    EXPECT_EQ(drv::SendWithResultByte(d, 0x2E, drv::AdvertFrame(3, "ABC", true)),
              drv::kParameterNOutOfRange);
    EXPECT_FALSE(shop.Service().advert[1]);

    EXPECT_EQ(drv::AdvertErase(d), kOk);
    EXPECT_EQ(drv::AdvertLineRead(d, 0, text, attribute), kOk);
    EXPECT_EQ(attribute, 0);
}

// -------------------------------------------------------------- pictures

drv::PictureTable Picture(uint8_t seed) {
    // Each row holds 24 bytes, seed + 7r + i taken modulo 256, and byte 24 is their XOR. For
    // example, seed 7 starts row 0 with 7, 8, 9.
    drv::PictureTable t{};
    for (std::size_t r = 0; r < t.size(); ++r) {
        uint8_t x = 0;
        for (std::size_t i = 0; i < 24; ++i)
            x ^= t[r][i] = static_cast<uint8_t>(seed + 7 * r + i);
        t[r][24] = x;
    }
    return t;
}

// Bytes 1..24 of what came back against bytes 0..23 of what was sent.
bool SameRows(const drv::PictureTable &sent, const drv::PictureTable &read) {
    // Read rows carry one leading byte, so read byte i + 1 is compared with sent byte i. The check
    // byte is not compared.
    for (std::size_t r = 0; r < sent.size(); ++r)
        if (!std::equal(sent[r].begin(), sent[r].begin() + 24, read[r].begin() + 1))
            return false;
    return true;
}

TEST(ServiceFlow, PicturesComeBackAndAreErased) {
    using Write = int32_t (*)(drv::Driver &, const drv::PictureTable &);
    using Read = int32_t (*)(drv::Driver &, drv::PictureTable &);
    using Erase = int32_t (*)(drv::Driver &);
    const struct {
        const char *name;
        Write write;
        Read read;
        Erase erase;
    } pictures[] = {
        {"screen saver", drv::DisplayDataWrite, drv::DisplayDataRead, drv::DisplayDataErase},
        {"graphic header", drv::HeaderGraphicWrite, drv::HeaderGraphicRead,
         drv::HeaderGraphicErase},
    };
    // Both models run both pictures, seeded with the model type so the two tables differ. A read
    // before the write and after the erase must give kNoDisplayData.
    for (Model model : {Model{7, 2}, Model{10, 2}}) {
        Shop shop(model);
        ASSERT_EQ(shop.connected, kOk);
        for (const auto &p : pictures) {
            SCOPED_TRACE(testing::Message() << p.name << " on type " << int(model.type));
            drv::PictureTable read{};
            EXPECT_EQ(p.read(shop.d, read), drv::kNoDisplayData);
            const auto sent = Picture(model.type);
            EXPECT_EQ(p.write(shop.d, sent), kOk);
            EXPECT_EQ(p.read(shop.d, read), kOk);
            EXPECT_TRUE(SameRows(sent, read));
            EXPECT_EQ(p.erase(shop.d), kOk);
            EXPECT_EQ(p.read(shop.d, read), drv::kNoDisplayData);
        }
    }
}

TEST(ServiceFlow, PictureRecordsRefused) {
    Shop shop(Model{8, 2});
    ASSERT_EQ(shop.connected, kOk);
    auto bad = Picture(1);
    // Inverting row 5's check byte stops the write with kCrcError, and rows 0 to 4 remain held.
    bad[5][24] ^= 0xFF;
    EXPECT_EQ(drv::DisplayDataWrite(shop.d, bad), drv::kCrcError);
    const ServiceState s = shop.Service();
    EXPECT_EQ(s.screenSaver.held.count(), 5u) << "the records before the refused one stay";

    // The graphic header changes only before the day's first receipt.
    shop.emu.Update([](State &st) { st.receiptNumber = 1; });
    EXPECT_EQ(drv::HeaderGraphicWrite(shop.d, Picture(2)), drv::kPrintPreviousData);
    EXPECT_EQ(drv::HeaderGraphicErase(shop.d), drv::kPrintPreviousData);
    EXPECT_EQ(drv::DisplayDataErase(shop.d), kOk);
}

TEST(ServiceFlow, PageRecordsAreStored) {
    Shop shop(Model{7, 20});
    ASSERT_EQ(shop.connected, kOk);
    drv::PageTable table{};
    // Each byte is r × 3 + i truncated to 8 bits. All rows must be held, each equal to what was
    // sent.
    for (std::size_t r = 0; r < table.size(); ++r)
        for (std::size_t i = 0; i < table[r].size(); ++i)
            table[r][i] = static_cast<uint8_t>(r * 3 + i);
    ASSERT_EQ(drv::DisplayPagesWrite(shop.d, table), kOk);
    const ServiceState s = shop.Service();
    EXPECT_TRUE(s.pagesHeld.all());
    for (std::size_t r = 0; r < table.size(); ++r)
        EXPECT_TRUE(std::equal(s.pages[r].begin(), s.pages[r].end(), table[r].begin())) << r;
}

// A file for the colour display: a bitmap whose header gives its length.
struct TempBitmap {
    // The process id and size in the name keep concurrent runs and the three sizes on distinct
    // files.
    explicit TempBitmap(std::size_t size)
        : path(fs::temp_directory_path() /
               ("kolta_display_" + std::to_string(getpid()) + "_" + std::to_string(size))) {
        bytes.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 13 + 1);
        bytes[0] = 'B';
        bytes[1] = 'M';
        for (int i = 0; i < 4; ++i)
            bytes[2 + i] = static_cast<uint8_t>(size >> (8 * i));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Runs on every exit from the test body, so an ASSERT that returns early still removes the
    // file.
    ~TempBitmap() { fs::remove(path); }
    fs::path path;
    Bytes bytes;
};

TEST(ServiceFlow, DisplayFileArrivesWhole) {
    Shop shop(Model{10, 2});
    ASSERT_EQ(shop.connected, kOk);
    // For each size, the file the printer assembled must equal the bytes written to disk.
    for (std::size_t size : {300u, 256u, 1000u}) {
        TempBitmap file(size);
        ASSERT_EQ(drv::DisplayFileWrite(shop.d, file.path), kOk) << size;
        EXPECT_EQ(shop.Service().displayFile.file, file.bytes) << size;
    }
}

TEST(ServiceFlow, DisplayFileBlocksOutOfOrderOrRepeatedAreRefused) {
    std::array<uint8_t, 128> block{};
    block.fill(0x5A);
    const struct {
        const char *name;
        std::vector<uint16_t> blocks;
        std::vector<int32_t> results;
    } cases[] = {
        {"in order", {0, 1, 2}, {kOk, kOk, kOk}},
        {"a block left out", {0, 2}, {kOk, drv::kOrderError}},
        {"no block 0", {1}, {drv::kOrderError}},
        {"sent again", {0, 1, 1, 2}, {kOk, kOk, drv::kRepeatedData, kOk}},
        {"block 0 again", {0, 0}, {kOk, drv::kRepeatedData}},
        {"a new file", {0, 1, 0, 1}, {kOk, kOk, kOk, kOk}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop(Model{11, 2});
        ASSERT_EQ(shop.connected, kOk);
        // Each case gets a fresh printer of model {11,2}. A gap or a missing block 0 gives
        // kOrderError. A repeat gives kRepeatedData without breaking the sequence, as block 2
        // after 0, 1, 1 shows. Block 0 after others starts a new file.
        for (std::size_t i = 0; i < c.blocks.size(); ++i)
            EXPECT_EQ(drv::SendWithResultByte(shop.d, drv::kCmdDisplayFileWrite,
                                              drv::FileBlockFrame(c.blocks[i], block)),
                      c.results[i])
                << "block " << i;
    }
    Shop shop(Model{12, 2});
    ASSERT_EQ(shop.connected, kOk);
    // On model {12,2}, a spoiled block 0 is refused with kCrcError and nothing is kept as
    // received.
    auto frame = drv::FileBlockFrame(0, block);
    frame.back() ^= 0x01;
    EXPECT_EQ(drv::SendWithResultByte(shop.d, drv::kCmdDisplayFileWrite, frame), drv::kCrcError);
    EXPECT_TRUE(shop.Service().displayFile.received.empty());
}

// ------------------------------------------------ tests, status and power

TEST(ServiceFlow, TestsStatusAndLockState) {
    State s = State::For({8, 2});
    // ReadLockState returns lockBits as s96 and status94 as s94. priceBufferHeld shows as bit 0x01
    // of S93 until PriceBufferClear.
    s.lockBits = 0x05;
    s.status94 = 0x20;
    s.service.priceBufferHeld = true;
    Shop shop(s);
    ASSERT_EQ(shop.connected, kOk);
    auto &d = shop.d;

    // The display test number is kept in service.displayTest.
    EXPECT_EQ(drv::DisplayTest(d, 3), kOk);
    EXPECT_EQ(shop.Service().displayTest, 3);

    const std::size_t printed = shop.emu.Journal().Count();
    // The fiscal memory test prints exactly one document.
    EXPECT_EQ(drv::PromTest(d), kOk);
    EXPECT_EQ(shop.emu.Journal().Count(), printed + 1);
    EXPECT_NE(shop.LastDocument().find("TEST PAMIĘCI FISKALNEJ"), std::string::npos);

    uint8_t s94 = 0, s96 = 0;
    EXPECT_EQ(drv::ReadLockState(d, s94, s96), kOk);
    EXPECT_EQ(s96, 0x05);
    EXPECT_EQ(s94, 0x20);

    drv::StatusRecord status;
    ASSERT_EQ(drv::ReadStatusBytes(d, status), kOk);
    ASSERT_TRUE(status.Has93);
    EXPECT_EQ(status.S93, 0x01) << "the price buffer holds data";
    EXPECT_EQ(drv::PriceBufferClear(d), kOk);
    ASSERT_EQ(drv::ReadStatusBytes(d, status), kOk);
    EXPECT_EQ(status.S93, 0x00);
}

TEST(ServiceFlow, StatusF3TellsATftDisplay) {
    for (auto [model, tft] : {std::pair{Model{10, 2}, true}, {Model{10, 1}, false}}) {
        Shop shop(model);
        ASSERT_EQ(shop.connected, kOk);
        // 0xFF as the start value catches a read that writes nothing. Bit 0x04 of status byte 0xF3
        // is set on {10,2} and clear on {10,1}.
        uint8_t s243 = 0xFF;
        EXPECT_EQ(drv::StatusByteF3Read(shop.d, s243), kOk);
        EXPECT_EQ((s243 & 0x04) != 0, tft) << model.version;
    }
}

TEST(ServiceFlow, SwitchedOffPrinterIsSilentUntilPoweredOn) {
    Shop shop(Model{10, 2}, 1);
    ASSERT_EQ(shop.connected, kOk);
    // After the switch-off the printer answers nothing, so the status read ends in kReadTimeout
    // after the 1-second port timeout. poweredOff stays set until PowerOn.
    ASSERT_EQ(drv::RemoteSwitchOff(shop.d), kOk);
    uint8_t s243 = 0;
    EXPECT_EQ(drv::StatusByteF3Read(shop.d, s243), drv::kReadTimeout);
    EXPECT_TRUE(shop.emu.Snapshot().service.poweredOff);

    PowerOn(shop.emu);
    EXPECT_EQ(drv::StatusByteF3Read(shop.d, s243), kOk);
    EXPECT_FALSE(shop.Service().poweredOff);
}

// Command 0x5B is also the status read 91: the printer knows the SD printout
// start by its data byte, answers it with the ACK alone and leaves no stray
// status byte for the next exchange's purge to hide.
TEST(ServiceFlow, SdPrintoutStartIsToldFromTheStatusReadByItsDataByte) {
    std::mutex m; // the trace outlives the printer's thread
    Bytes sent;
    Shop shop(Model{10, 2});
    ASSERT_EQ(shop.connected, kOk);
    // However slow the machine, the data byte comes within this wait.
    shop.emu.SetTrailingDataWait(10000);
    // Gathers every byte the printer sent. The printer's thread calls the trace, hence the mutex.
    shop.emu.SetTrace([&](TraceDirection direction, const Bytes &bytes) {
        std::lock_guard lock(m);
        if (direction == TraceDirection::Sent)
            sent.insert(sent.end(), bytes.begin(), bytes.end());
    });
    ASSERT_EQ(drv::SdPrintStart(shop.d), kOk);
    ASSERT_EQ(drv::SetPortTimeouts(shop.d, 2, 2), kOk);
    EXPECT_EQ(drv::RoundingWrite(shop.d, 1), kOk); // answered: the start was served before it
    {
        std::lock_guard lock(m);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0], 6) << "the acknowledgement";
        EXPECT_EQ(sent[1], 6) << "the rounding's ACK next, no status byte between";
    }
    // The printer kept the start's data byte, 0.
    EXPECT_EQ(shop.emu.Snapshot().sdPrintoutStart, std::optional<uint8_t>(0));
    uint8_t mode = 0;
    // Reading back mode 1 shows the rounding write after the start took effect.
    EXPECT_EQ(drv::RoundingRead(shop.d, mode), kOk);
    EXPECT_EQ(mode, 1);
}

TEST(ServiceFlow, StatusReadWithoutDataIsAnsweredOnEveryModel) {
    // Each of the three models, in training mode, answers a status read with bit 0x08 of S91
    // clear, and records no SD printout start.
    for (Model model : {Model{10, 2}, Model{12, 1}, Model{7, 1}}) {
        SCOPED_TRACE(int(model.type));
        State s = Training(model);
        Shop shop(s);
        ASSERT_EQ(shop.connected, kOk);
        drv::StatusRecord status;
        ASSERT_EQ(drv::ReadStatusBytes(shop.d, status), kOk);
        EXPECT_EQ(status.S91 & 0x08, 0) << "training mode";
        EXPECT_FALSE(shop.emu.Snapshot().sdPrintoutStart.has_value());
        uint8_t mode = 0xFF;
        EXPECT_EQ(drv::RoundingRead(shop.d, mode), kOk) << "no stray byte before the next answer";
    }
}

} // namespace
} // namespace kolta::emu
