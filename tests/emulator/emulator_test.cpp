// The emulator as the driver meets it: every exchange goes through the driver's
// own Exchanger over a serial Link opened on the emulator's pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "driver/exchange.h"
#include "driver/results.h"
#include "emulator/codepage.h"
#include "emulator/emulator.h"
#include "serial/comm.h"

namespace kolta::emu {
namespace {

using driver::Exchanger;

// Waits for a condition the emulator's thread brings about, with a generous bound.
template <typename F> bool Eventually(F condition) {
    // This busy-waits with yield for up to 20 seconds, for changes made on the emulator's own
    // thread.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class EmulatorTest : public ::testing::Test {
protected:
    // Start may be called again within one test. The link is closed before the reassignment
    // destroys the old emulator, so the link never stays open on an emulator that is gone.
    void Start(const State &s, uint16_t readTimeoutSec = 2) {
        link.CloseComm();
        emu = std::make_unique<Emulator>(s);
        // An ASSERT in this helper returns only from Start. The calling test goes on, with later
        // checks failing instead.
        ASSERT_EQ(link.OpenComm(emu->Bind(1), 9600, 2, readTimeoutSec), 0)
            << link.LastCommErrorText();
    }
    void Start(Model m = {}, uint16_t readTimeoutSec = 2) { Start(State::For(m), readTimeoutSec); }

    uint8_t Run(uint8_t command, uint8_t answerLen) {
        // The answer and the second data buffer land in the members answer and data, which later
        // calls overwrite.
        return ex.Exchange(command, answerLen, 0, answer, data);
    }
    // One status byte as the driver reads it: status commands alone, the rest acknowledged.
    uint8_t StatusByte(uint8_t command) {
        // ClassOf requires an out parameter for the record size. It is not used here.
        int recordSize = 0;
        const bool oneByte = driver::ClassOf(command, recordSize) == driver::CommandClass::Status;
        // Status commands answer one byte. Others are read as two, and answer[0] still holds the
        // status byte.
        EXPECT_EQ(Run(command, oneByte ? 1 : 2), driver::kOk) << "command " << int(command);
        return answer[0];
    }
    // The print-progress pattern from a fresh pair of status bytes 148 and 149.
    std::string Pattern() {
        // Each call sends two commands to the emulator, so calling Pattern can itself advance a
        // running print job. The tests count calls with that in mind.
        const uint8_t s148 = StatusByte(148);
        const uint8_t s149 = StatusByte(149);
        std::string p;
        // There are three characters: bit 1 of byte 148, then bits 0 and 6 of byte 149. For
        // example, s148 = 0x02 and s149 = 0x01 give "110".
        p += (s148 & 2) ? '1' : '0';
        p += (s149 & 1) ? '1' : '0';
        p += (s149 & 64) ? '1' : '0';
        return p;
    }
    uint8_t ReadBlock(uint8_t n, Bytes &payload) {
        uint8_t buf[driver::kMaxFramePayload] = {};
        uint16_t len = 0;
        const uint8_t r = ex.ReadBlock(n, buf, len);
        // On failure, len is not trusted and the payload is left empty.
        payload.assign(buf, buf + (r == driver::kOk ? len : 0));
        return r;
    }
    uint8_t SendFrame(const Bytes &frame, Bytes &payload) {
        uint8_t buf[driver::kMaxFramePayload] = {};
        uint16_t len = 0;
        const uint8_t r =
            ex.BlockExchange(frame.data(), static_cast<uint16_t>(frame.size()), buf, len);
        payload.assign(buf, buf + (r == driver::kOk ? len : 0));
        return r;
    }

    std::unique_ptr<Emulator> emu; // outlives the link
    serial::Link link;
    // Members are built in declaration order, so the link already exists when the Exchanger takes
    // it.
    Exchanger ex{link};
    uint8_t answer[512] = {};
    uint8_t data[512] = {};
};

// ------------------------------------------------------------ identification

struct Identity {
    // Holds the first nonzero exchange result. It stays 0 when both exchanges succeed or when only
    // the first one is needed.
    uint8_t result = 0;
    // Type 9 is what Identify returns for any first byte it does not list. A type-9 model is
    // therefore recognised by falling through.
    uint8_t type = 9;
    uint32_t version = 0;
};

// Decodes the answers as the driver's IdentifyDevice does.
Identity Identify(Exchanger &ex) {
    uint8_t a[512] = {};
    uint8_t d[512] = {};
    Identity id;
    if ((id.result = ex.Exchange(255, 2, 0, a, d)) != 0)
        return id;
    const uint8_t b = a[0];
    // Bytes 2, 5 and 17 settle the type at once: 0, 4 and 1 respectively, with no second command.
    if (b == 2 || b == 5 || b == 17) {
        id.type = b == 2 ? 0 : b == 5 ? 4 : 1;
        return id;
    }
    if (b != 18 && b != 44)
        return id;
    const uint8_t r = ex.Exchange(254, 4, 0, a, d);
    // A NAK to 254 is itself an answer rather than a failure: 18 gives type 5 and 44 gives type 2.
    if (r == driver::kNak) {
        id.type = b == 18 ? 5 : 2;
        return id;
    }
    if ((id.result = r) != 0)
        return id;
    const uint8_t c = a[0];
    id.version = a[1];
    // Example: b = 44 and c = 129 give type 11, the pair the program test in cli_test.cpp expects
    // from --type 11.
    if (b == 18)
        id.type = c == 130 ? 12 : c == 125 ? 8 : 6;
    else
        id.type = c == 124 ? 7 : c == 128 ? 10 : c == 129 ? 11 : 3;
    return id;
}

TEST_F(EmulatorTest, EveryModelIdentifiesAsItsType) {
    for (uint8_t type = 0; type < kTypeCount; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << int(type));
        Start(Model{type, 4});
        EXPECT_EQ(Run(35, 1), driver::kOk);
        const Identity id = Identify(ex);
        EXPECT_EQ(id.result, driver::kOk);
        EXPECT_EQ(id.type, type);
        // Only the models that answer command 254 report their version.
        const bool versioned = ExtendedIdentificationByte(type).has_value();
        EXPECT_EQ(id.version, versioned ? 4u : 0u);
        // Command 254 must be sent exactly once to models whose first byte is 18 or 44, even when
        // it is refused, and never to any other model.
        EXPECT_EQ(emu->CountOf(254),
                  (IdentificationByte(type) == 18 || IdentificationByte(type) == 44) ? 1u : 0u);
    }
}

// ------------------------------------------------------------- status bytes

struct StatusCase {
    const char *name;
    // Applied through Update to the emulator's state, between the two reads of one case.
    void (*change)(State &);
    uint8_t command;
    uint8_t mask;
    uint8_t before; // byte & mask in the default state
    uint8_t after;  // byte & mask after the change
};

TEST_F(EmulatorTest, StatusBytesFollowTheState) {
    const StatusCase cases[] = {
        {"no manufacturer data", [](State &s) { s.manufacturerData = false; }, 155, 0x01, 0x01, 0},
        {"no manufacturer data", [](State &s) { s.manufacturerData = false; }, 91, 0x01, 0x01, 0},
        {"no user data", [](State &s) { s.userData = false; }, 155, 0x02, 0x02, 0},
        {"read-only module", [](State &s) { s.readOnly = true; }, 155, 0x04, 0, 0x04},
        {"training mode", [](State &s) { s.fiscal = false; }, 155, 0x08, 0x08, 0},
        {"training mode", [](State &s) { s.fiscal = false; }, 91, 0x08, 0x08, 0},
        {"module software", [](State &s) { s.moduleSoftware = 12; }, 91, 0xF0, 0x10, 0xC0},
        {"overdue daily report", [](State &s) { s.dailyReportDue = true; }, 148, 0x08, 0, 0x08},
        {"CMOS erased", [](State &s) { s.cmosErased = true; }, 148, 0x10, 0, 0x10},
        {"CMOS erased", [](State &s) { s.cmosErased = true; }, 84, 0x10, 0, 0x10},
        {"no customer display", [](State &s) { s.customerDisplay = false; }, 148, 0x40, 0, 0x40},
        {"no controller link", [](State &s) { s.controllerLink = false; }, 148, 0x80, 0, 0x80},
        {"no controller link", [](State &s) { s.controllerLink = false; }, 149, 0x80, 0, 0x80},
        {"no controller link", [](State &s) { s.controllerLink = false; }, 84, 0x80, 0, 0x80},
        {"no paper", [](State &s) { s.paper = false; }, 149, 0x02, 0, 0x02},
        {"no paper", [](State &s) { s.paper = false; }, 85, 0x02, 0, 0x02},
        {"no paper", [](State &s) { s.paper = false; }, 95, 0x04, 0, 0x04},
        {"printer failure", [](State &s) { s.printerFailure = true; }, 149, 0x04, 0, 0x04},
        {"printer failure", [](State &s) { s.printerFailure = true; }, 85, 0x04, 0, 0x04},
        {"receipt cancelled", [](State &s) { s.receiptCancelled = true; }, 149, 0x10, 0, 0x10},
        {"service jumper", [](State &s) { s.serviceJumper = true; }, 150, 0x40, 0, 0x40},
        {"service jumper", [](State &s) { s.serviceJumper = true; }, 86, 0x40, 0, 0x40},
        {"drawer open", [](State &s) { s.drawerOpen = true; }, 86, 0x08, 0x08, 0},
        {"locked", [](State &s) { s.lockBits = 0x81; }, 96, 0xFF, 0, 0x81},
        {"cancel reason", [](State &s) { s.cancelReason = 'A'; }, 80, 0xFF, 0, 'A'},
        {"low battery", [](State &s) { s.lowBattery = true; }, 243, 0x02, 0, 0x02},
    };
    Start(Model{8, 3}); // a SARO F keeps every status byte
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", command " << int(c.command));
        // Each case starts from the model's defaults, so no earlier change leaks into it.
        emu->Update([](State &s) { s = State::For(s.model); });
        // Example: for module software, the default reads 0x10 under mask 0xF0, while 12 reads
        // 0xC0, which is 12 in the high four bits.
        EXPECT_EQ(StatusByte(c.command) & c.mask, c.before);
        emu->Update(c.change);
        EXPECT_EQ(StatusByte(c.command) & c.mask, c.after);
    }
}

struct StatusRecordCase {
    Model model;
    // Decides which optional commands the model must answer.
    int count; // status bytes the driver reads: 4, 6 or 7
    bool has93;
};

TEST_F(EmulatorTest, StatusRecordAnswersWhatTheDriverReadsOfEachModel) {
    const StatusRecordCase cases[] = {
        {{0, 0}, 4, false}, {{3, 2}, 4, false}, {{3, 3}, 6, false}, {{6, 5}, 4, true},
        {{6, 6}, 6, true},  {{7, 1}, 7, false}, {{8, 1}, 7, true},  {{10, 2}, 6, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.model.type) << " v" << c.model.version);
        Start(c.model);
        // All models answer these four commands. Commands 95 and 80 need at least six bytes, 243
        // is checked only at seven, and 93 is checked per has93.
        for (uint8_t command : {91, 84, 85, 86})
            EXPECT_EQ(Run(command, 2), driver::kOk) << int(command);
        EXPECT_EQ(Run(95, 2), c.count >= 6 ? driver::kOk : driver::kNak);
        EXPECT_EQ(Run(80, 2), c.count >= 6 ? driver::kOk : driver::kNak);
        if (c.count == 7) {
            EXPECT_EQ(Run(243, 2), driver::kOk);
        }
        EXPECT_EQ(Run(93, 2), c.has93 ? driver::kOk : driver::kNak);
    }
}

TEST_F(EmulatorTest, CountersAndFiscalRule) {
    State s = State::For({7, 1});
    s.receiptNumber = 0x1234;
    s.fiscalRule = 7;
    Start(s);
    ASSERT_EQ(Run(102, 3), driver::kOk);
    // The receipt number comes low byte first. 0x34 + 256 × 0x12 = 52 + 4608 = 0x1234.
    EXPECT_EQ(answer[0] + 256 * answer[1], 0x1234);
    ASSERT_EQ(Run(247, 8), driver::kOk);
    EXPECT_EQ(answer[0] + 256 * answer[1], 0x1234);
    // The fiscal rule is read with RSSequence instead of a plain exchange.
    ASSERT_EQ(ex.RSSequence(245, 2, 0, answer, data), driver::kOk);
    EXPECT_EQ(answer[0], 7);

    Start(Model{3, 3}); // an ORVIK knows neither
    EXPECT_EQ(Run(247, 8), driver::kNak);
    // Refused on the ORVIK even through a plain exchange.
    EXPECT_EQ(Run(245, 2), driver::kNak);
}

// ---------------------------------------------------------------- printing

TEST_F(EmulatorTest, PrintJobShowsUnderWayForItsPollsThenComplete) {
    struct Case {
        bool documentFlag;
        const char *underWay;
    };
    // documentFlag decides only the first character: bit 1 of byte 148 while the job runs.
    for (const Case c : {Case{true, "110"}, Case{false, "010"}}) {
        SCOPED_TRACE(c.underWay);
        State s = State::For({10, 1});
        s.printPolls = 3;
        s.documentFlag = c.documentFlag;
        Start(s);
        EXPECT_EQ(Pattern(), "000");
        // The job is started directly on the emulator, not through the link.
        emu->StartPrintJob("RAPORT");
        // Three Pattern calls match printPolls = 3. The next call must then see the job complete.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Pattern(), c.underWay) << "poll " << i;
        EXPECT_EQ(Pattern(), "000");
    }
}

TEST_F(EmulatorTest, PaperRunsOutDuringAJobAndTheJobResumesOnCommand42) {
    State s = State::For({3, 3});
    s.printPolls = 4;
    s.documentFlag = false;
    Start(s);
    emu->Faults().PaperOutDuringNextJob(1);
    emu->StartPrintJob("PARAGON");
    // The job stops at once with bit 0 of byte 149 set.
    EXPECT_EQ(Pattern(), "010");
    EXPECT_NE(StatusByte(149) & 0x02, 0) << "no paper";
    EXPECT_NE(StatusByte(85) & 0x40, 0) << "stopped for want of paper";
    // Command 42 is refused for as long as the paper is missing.
    EXPECT_EQ(Run(42, 1), driver::kNak) << "no resuming without paper";
    EXPECT_NE(StatusByte(149) & 0x02, 0) << "polls do not bring the paper back";

    emu->LoadPaper();
    // With paper loaded, bit 6 of byte 149 joins the pattern. The job stays in that state until
    // command 42.
    EXPECT_EQ(Pattern(), "011");
    EXPECT_EQ(Pattern(), "011") << "stands until resumed";
    EXPECT_EQ(Run(42, 1), driver::kOk);
    int printing = 0;
    std::string p;
    // The loop stops at 100 calls, so a job that never ends cannot hang the test.
    while ((p = Pattern()) == "010" && printing < 100)
        ++printing;
    EXPECT_EQ(p, "000");
    EXPECT_EQ(printing, 3) << "the rest of the document";
    EXPECT_EQ(StatusByte(149) & 0x02, 0);
}

TEST_F(EmulatorTest, JournalKeepsEveryPrintedDocument) {
    // mkstemp creates the file. Its descriptor is closed because the journal is attached by path.
    char path[] = "/tmp/kolta-journal-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    Start();
    ASSERT_TRUE(emu->Journal().AppendToFile(path));
    emu->StartPrintJob("PARAGON FISKALNY\nŁódź, ul. Żółta 1");
    emu->StartPrintJob("RAPORT DOBOWY\n");
    EXPECT_EQ(
        emu->Journal().Documents(),
        (std::vector<std::string>{"PARAGON FISKALNY\nŁódź, ul. Żółta 1\n", "RAPORT DOBOWY\n"}));
    EXPECT_EQ(emu->Journal().Text(), "PARAGON FISKALNY\nŁódź, ul. Żółta 1\nRAPORT DOBOWY\n");
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    // Only the presence of both documents in the file is checked, not the file's exact content.
    EXPECT_NE(content.str().find("Łódź, ul. Żółta 1\n"), std::string::npos);
    EXPECT_NE(content.str().find("RAPORT DOBOWY\n"), std::string::npos);
    unlink(path);
}

// ------------------------------------------------------------------- rates

// Reads the rate table the way the driver's ReadVAT does: newest format first.
struct RateRead {
    uint8_t result = 0;
    int count = 0;
    std::vector<uint32_t> rates;
};

// The formats are tried newest first, moving on only after a NAK. Any other failure returns at
// once with that result.
RateRead ReadRates(Exchanger &ex) {
    uint8_t a[512] = {};
    uint8_t d[512] = {};
    RateRead rr;
    if ((rr.result = ex.Exchange(209, 15, 0, a, d)) == 0) {
        rr.count = 7;
        for (int i = 0; i < 7; ++i) {
            // Each rate is two bytes, high byte first: 2300 comes as 0x08, 0xFC. A word of 0x8000
            // or more means unused, and exactly 0x4000 means exempt.
            const unsigned w = a[2 * i] * 256u + a[2 * i + 1];
            rr.rates.push_back(w >= 0x8000 ? kRateUnused : w == 0x4000 ? kRateExempt : w);
        }
        return rr;
    }
    if (rr.result != driver::kNak)
        return rr;
    if ((rr.result = ex.Exchange(208, 13, 0, a, d)) == 0) {
        rr.count = 6;
        for (int i = 0; i < 6; ++i) {
            const unsigned w = a[2 * i] * 256u + a[2 * i + 1];
            // In the six-rate format, only words of 0xFF00 or more mean unused. It has no exempt
            // mark.
            rr.rates.push_back(w >= 0xFF00 ? kRateUnused : w);
        }
        return rr;
    }
    if (rr.result != driver::kNak)
        return rr;
    if ((rr.result = ex.Exchange(112, 5, 0, a, d)) == 0) {
        rr.count = 4;
        for (int i = 0; i < 4; ++i)
            rr.rates.push_back(a[i] == 255 ? kRateUnused : a[i] * 100u);
    }
    return rr;
}

TEST_F(EmulatorTest, EachGenerationAnswersItsOwnRateCommand) {
    // Indexed by type: the number of rates each type's format carries.
    const int expectedCount[kTypeCount] = {4, 6, 6, 7, 4, 6, 7, 7, 7, 7, 7, 7, 7};
    for (uint8_t type = 0; type < kTypeCount; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << int(type));
        State s = State::For({type, 1});
        // The first four rates are whole hundreds, so even the four-rate format carries them
        // exactly.
        s.rates = {2300, 800, 500, 0, kRateUnused, 700, kRateExempt};
        Start(s);
        RateRead rr = ReadRates(ex);
        ASSERT_EQ(rr.result, driver::kOk);
        ASSERT_EQ(rr.count, expectedCount[type]);
        const std::vector<uint32_t> all = {2300, 800, 500, 0, kRateUnused, 700, kRateExempt};
        EXPECT_EQ(rr.rates, std::vector<uint32_t>(all.begin(), all.begin() + rr.count));
    }
}

TEST_F(EmulatorTest, UndefinedRatesAreMarkedAsTheRateCheckExpects) {
    // Types 0, 1 and 3 cover the four-, six- and seven-rate formats, one each.
    for (uint8_t type : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "type " << int(type));
        State s = State::For({type, 1});
        s.rates.fill(kRateUnused);
        Start(s);
        const RateFormat f = RateFormatOf(type);
        const uint8_t command = f == RateFormat::Seven ? 209 : f == RateFormat::Six ? 208 : 112;
        const int n = RateCount(f);
        // The answer length is 5 for four rates, otherwise 2n + 1: 13 for six and 15 for seven.
        ASSERT_EQ(Run(command, static_cast<uint8_t>(f == RateFormat::Four ? 5 : 2 * n + 1)),
                  driver::kOk);
        for (int i = 0; i < n; ++i) {
            // Only the first byte of each rate is checked: the seven-rate form needs its high bit,
            // the others need 255.
            const uint8_t first = f == RateFormat::Four ? answer[i] : answer[2 * i];
            if (f == RateFormat::Seven)
                EXPECT_GE(first, 128) << "rate " << i;
            else
                EXPECT_EQ(first, 255) << "rate " << i;
        }
    }
}

// ------------------------------------------------------------------ blocks

TEST_F(EmulatorTest, StatusBlockCarriesTheJumpers) {
    struct Case {
        const char *name;
        void (*change)(State &);
        std::size_t byte;
        uint8_t bit;
    };
    const Case cases[] = {
        {"service", [](State &s) { s.serviceJumper = true; }, 1, 0x08},
        {"ClearRAM", [](State &s) { s.clearRamJumper = true; }, 10, 0x20},
        {"ClearAll", [](State &s) { s.clearAllJumper = true; }, 17, 0x01},
    };
    Start(Model{11, 2});
    Bytes block;
    ASSERT_EQ(ReadBlock(102, block), driver::kOk);
    ASSERT_GE(block.size(), 18u) << "the status window reads up to byte 17";
    for (const auto &c : cases)
        EXPECT_EQ(block[c.byte] & c.bit, 0) << c.name;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the defaults and sets one jumper. Cases are compared by address,
        // so exactly that one bit may show.
        emu->Update([](State &s) { s = State::For(s.model); });
        emu->Update(c.change);
        ASSERT_EQ(ReadBlock(102, block), driver::kOk);
        for (const auto &other : cases)
            EXPECT_EQ(block[other.byte] & other.bit, &other == &c ? other.bit : 0) << other.name;
    }
}

TEST_F(EmulatorTest, SdStateBlockAndFrameCarryTheStateDigits) {
    State s = State::For({12, 1});
    s.sdState = 5;
    Start(s);
    Bytes payload;
    ASSERT_EQ(ReadBlock(101, payload), driver::kOk);
    ASSERT_GE(payload.size(), 7u);
    // sdState 5 comes back as two ASCII digits at payload bytes 5 and 6.
    EXPECT_EQ(payload[5], '0');
    EXPECT_EQ(payload[6], '5');
    Bytes frame;
    ASSERT_EQ(SendFrame({27, 0xB0, 'L', 'e', 'S', 27, 0xB3}, frame), driver::kOk);
    // The text frame must answer with exactly the same payload as block 101.
    EXPECT_EQ(frame, payload);
}

TEST_F(EmulatorTest, RefusalBlockExplainsTheLastRefusalInThePrintersCodePage) {
    Start(Model{10, 1});
    EXPECT_EQ(Run(0x01, 1), driver::kNak);
    Bytes text;
    ASSERT_EQ(ReadBlock(111, text), driver::kOk);
    // Block 111 holds the text of the last refusal in code page 852, converted here for
    // comparison.
    EXPECT_EQ(Cp852ToUtf8(text), "Nieznany rozkaz: 1");

    EXPECT_EQ(Run(93, 2), driver::kNak); // no price buffer on a SARO E
    ASSERT_EQ(ReadBlock(111, text), driver::kOk);
    EXPECT_EQ(Cp852ToUtf8(text), "Rozkaz niedostępny w tym modelu drukarki: 93");
    EXPECT_NE(std::find(text.begin(), text.end(), 0xA9), text.end()) << "ę in code page 852";
}

TEST_F(EmulatorTest, FramesOutsideTheTableAndOldModelsAreRefused) {
    Start(Model{10, 1});
    Bytes payload;
    // Block 115 and the unregistered frame word "%r" are both refused.
    EXPECT_EQ(ReadBlock(115, payload), driver::kNak);
    EXPECT_EQ(SendFrame({27, 0xB0, '%', 'r', 27, 0xB1, 'x', 27, 0xB3}, payload), driver::kNak);
    // The next command still works, so the refused frame left no bytes behind to be taken as a
    // command.
    EXPECT_EQ(Run(35, 1), driver::kOk) << "the whole frame was taken in";

    Start(Model{7, 1}); // SARO: no frames
    EXPECT_EQ(ReadBlock(102, payload), driver::kNak);
}

// ------------------------------------------------- the engine's extension points

TEST_F(EmulatorTest, RegisteredHandlersReadDataAndAnswerRecordsAndFrames) {
    Start();
    // A command with data and a second answer: the sum of its three data bytes.
    emu->Register(0xE1, [](Request &r) {
        // The handler acknowledges first and only then reads its three data bytes: 1 + 2 + 39 =
        // 42.
        r.Ack();
        Bytes d;
        if (r.ReadData(d, 3))
            r.Send({static_cast<uint8_t>(d[0] + d[1] + d[2])});
    });
    ex.SendBuffer[0] = 1;
    ex.SendBuffer[1] = 2;
    ex.SendBuffer[2] = 39;
    ex.ExchangeEx(0xE1, 1, 1, 3);
    // ExchangeEx reports through LastResult and AnswerBuffer instead of returning them.
    EXPECT_EQ(ex.LastResult, driver::kOk);
    EXPECT_EQ(ex.AnswerBuffer[0], 42);

    // A record list (command 233: records of 20 bytes) ends at the 0xFF mark.
    emu->Register(233, [](Request &r) { r.AckRecords({Bytes(20, 'a'), Bytes(20, 'b')}); });
    // Up to 200 bytes are asked for. The two 20-byte records fill bytes 0 to 39, and the 0xFF mark
    // lands at byte 40.
    ASSERT_EQ(Run(233, 200), driver::kOk);
    EXPECT_EQ(answer[0], 'a');
    EXPECT_EQ(answer[39], 'b');
    EXPECT_EQ(answer[40], 0xFF);

    // A text frame's word and arguments.
    emu->RegisterFrame(
        "%r", [](Request &r) { r.FrameAnswer(Bytes(r.Arguments().begin(), r.Arguments().end())); });
    Bytes payload;
    ASSERT_EQ(SendFrame({27, 0xB0, '%', 'r', 27, 0xB1, 'k', 27, 'z', '1', 27, 0xB3}, payload),
              driver::kOk);
    // Everything between ESC 0xB1 and the closing ESC 0xB3 is the argument, including the embedded
    // ESC 'z'.
    EXPECT_EQ(payload, (Bytes{'k', 27, 'z', '1'}));
}

TEST_F(EmulatorTest, CommandLogListsWhatWasReceivedAndNoiseIsIgnored) {
    Start();
    // A stray ESC (an exchange the driver gave up after its first byte) included.
    for (uint8_t noise : {0x00, 0x41, 0x06, 0x1B})
        ASSERT_TRUE(link.WriteByte(noise));
    // None of the noise bytes may be logged or disturb the exchanges that follow.
    EXPECT_EQ(Run(149, 1), driver::kOk);
    EXPECT_EQ(Run(155, 1), driver::kOk);
    Bytes block;
    EXPECT_EQ(ReadBlock(102, block), driver::kOk);
    // The block read shows in the log as 0xA0, not as 102.
    EXPECT_EQ(emu->Commands(), (std::vector<uint8_t>{149, 155, 0xA0}));
    EXPECT_EQ(emu->CountOf(148), 0u);
    // Clearing empties the log only. The emulator keeps serving.
    emu->ClearCommands();
    EXPECT_TRUE(emu->Commands().empty());
}

// ------------------------------------------------------------------ faults

TEST_F(EmulatorTest, FaultsStrikeTheNextCommandsOnly) {
    struct Case {
        const char *name;
        void (*arm)(FaultControl);
        std::vector<uint8_t> results; // of successive exchanges of command 254 (answer 4)
    };
    const Case cases[] = {
        {"NAK twice",
         [](FaultControl f) { f.NakNext(2); },
         {driver::kNak, driver::kNak, driver::kOk}},
        {"silent", [](FaultControl f) { f.SilentNext(1); }, {driver::kReadTimeout, driver::kOk}},
        {"wrong byte",
         [](FaultControl f) { f.WrongFirstByteNext(0x33); },
         {driver::kInvalidAnswer, driver::kOk}},
        {"wrong byte 1",
         [](FaultControl f) { f.WrongFirstByteNext(1); },
         {driver::kServiceJumper, driver::kOk}},
        {"cut after 2",
         [](FaultControl f) { f.CutNextAnswer(2); },
         {driver::kReadTimeout, driver::kOk}},
        {"cut after 4", [](FaultControl f) { f.CutNextAnswer(4); }, {driver::kOk, driver::kOk}},
    };
    // The one-second read timeout makes the silent and cut cases fail quickly.
    Start(Model{10, 1}, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.arm(emu->Faults());
        // Only the listed exchanges are affected, and the last result of each case shows the fault
        // has worn off.
        for (std::size_t i = 0; i < c.results.size(); ++i)
            EXPECT_EQ(Run(254, 4), c.results[i]) << "exchange " << i;
    }
}

TEST_F(EmulatorTest, BlockCutAtAnyPointIsAReadFailure) {
    Start(Model{10, 1}, 1);
    // A whole block answer is 4 bytes plus the status block. Any cut short of that must fail.
    const std::size_t whole = 4 + kStatusBlockSize;
    for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4},
                             std::size_t{21}, whole - 1}) {
        SCOPED_TRACE(keep);
        emu->Faults().CutNextAnswer(keep);
        Bytes block;
        EXPECT_EQ(ReadBlock(102, block), driver::kWriteTimeout);
    }
    // A cut exactly at the whole length leaves the answer intact.
    emu->Faults().CutNextAnswer(whole);
    Bytes block;
    EXPECT_EQ(ReadBlock(102, block), driver::kOk);
    EXPECT_EQ(block.size(), kStatusBlockSize);
}

TEST_F(EmulatorTest, PrinterFailureFaultShowsInTheStatus) {
    Start();
    emu->Faults().PrinterFailure(true);
    EXPECT_EQ(StatusByte(149) & 0x04, 0x04);
    emu->Faults().PrinterFailure(false);
    EXPECT_EQ(StatusByte(149) & 0x04, 0);
}

TEST_F(EmulatorTest, LineErrorFiresAtTheNextCommandAndSpoilsTheLink) {
    Start();
    std::atomic<int> done{0};
    // The hook runs on the emulator's thread. It spoils the test's link with a parity error and
    // counts its calls.
    emu->OnLineError([&] {
        link.InjectLineError(serial::CE_RXPARITY);
        ++done;
    });
    EXPECT_EQ(Run(35, 1), driver::kOk);
    EXPECT_EQ(done, 0) << "only when armed";
    emu->Faults().LineErrorAtNextCommand();
    const uint8_t first = Run(35, 1);
    // The error lands while the exchange runs: it spoils it if the driver
    // looks after the command byte is out, and the next one in any case.
    EXPECT_TRUE(first == driver::kOk || first == driver::kWriteTimeout) << int(first);
    // The driver may have given up before the hook returned: the link must
    // outlive the hook.
    ASSERT_TRUE(Eventually([&] { return done == 1; }));
    // Once the error is in place, the next exchange fails to write.
    EXPECT_EQ(Run(35, 1), driver::kWriteTimeout);
    EXPECT_EQ(emu->CountOf(35), 2u) << "the spoiled exchange never sends its command";
    EXPECT_EQ(done, 1);
}

TEST_F(EmulatorTest, HangUpAtTheNextCommandClosesTheLine) {
    Start(Model{10, 1}, 1);
    emu->Faults().HangUpAtNextCommand();
    EXPECT_NE(Run(35, 1), driver::kOk);
    // An armed hang-up happens on the emulator's thread, so the test waits for Serving to turn
    // false.
    EXPECT_TRUE(Eventually([&] { return !emu->Serving(); }));
    EXPECT_NE(Run(35, 1), driver::kOk);
}

TEST_F(EmulatorTest, HangUpClosesTheLineAtOnce) {
    Start(Model{10, 1}, 1);
    EXPECT_EQ(Run(35, 1), driver::kOk);
    // A direct HangUp is synchronous: Serving is false as soon as it returns.
    emu->HangUp();
    EXPECT_FALSE(emu->Serving());
    EXPECT_NE(Run(35, 1), driver::kOk);
}

TEST_F(EmulatorTest, StopEndsTheEngineEvenInsideACommand) {
    Start();
    emu->SetDataTimeout(600000); // the command below would wait ten minutes for its data
    emu->Register(0xE0, [](Request &r) {
        // The handler acknowledges, then blocks in ReadData for ten bytes that are never sent.
        r.Ack();
        Bytes d;
        r.ReadData(d, 10);
    });
    // Run succeeds on the acknowledgment alone, while the handler is still waiting.
    ASSERT_EQ(Run(0xE0, 1), driver::kOk);
    // Stop runs on another thread, so a stop that hangs shows up as a timed-out wait rather than a
    // stuck test.
    auto stopped = std::async(std::launch::async, [&] { emu->Stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // get() rethrows any exception that Stop raised.
    stopped.get();
    EXPECT_FALSE(emu->Serving());
}

} // namespace
} // namespace kolta::emu
