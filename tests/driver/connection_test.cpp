// Connection, identification, guards and print supervision against a scripted
// printer: the exact commands sent and the result of every answer.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/connection.h"
#include "driver/results.h"
#include "driver/supervision.h"
#include "pty.h"
#include "scripted_peer.h"

namespace kolta::driver {
namespace {

using test::Bytes;
using test::Pty;
using test::ScriptedPeer;

// Every command the scripts expect starts with this byte.
constexpr uint8_t kEscB = 0x1B;

class DriverTest : public ::testing::Test {
protected:
    // The pty stands in as port 1, and port holds the number the driver must open.
    void SetUp() override { port = pty.Bind(1); }
    void Open() {
        ASSERT_EQ(d.link.OpenComm(port, 9600, 2, 2), 0) << d.link.LastCommErrorText();
    }
    // A status command answered with its status byte.
    static void Status(ScriptedPeer &p, uint8_t command, uint8_t value) {
        p.Expect({kEscB, command}).Send({value});
    }
    // The answer is an ACK byte (0x06) followed by the command's data. Status, by contrast,
    // answers with the bare status byte.
    static void Acked(ScriptedPeer &p, uint8_t command, Bytes data) {
        data.insert(data.begin(), 0x06);
        p.Expect({kEscB, command}).Send(data);
    }
    // Beyond the script finishing, nothing further may arrive within ReadFor(30), so an extra
    // command fails the test.
    void Check(ScriptedPeer &p) {
        EXPECT_TRUE(p.Finish()) << p.Failure();
        EXPECT_EQ(pty.ReadFor(30), Bytes{}) << "nothing more was sent";
    }

    Pty pty;
    uint8_t port = 0;
    Driver d;
};

// One identification: the answer to 255, whether 254 is refused, 254's first two answer bytes, and
// the type and version expected.
struct IdentCase {
    uint8_t b;        // answer to 255
    bool nak254;      // 254 refused
    uint8_t c, v;     // answer to 254
    uint8_t type;
    uint32_t version;
};

// The type comes from 255's answer. Only 18 and 44 lead to asking 254, whose first byte refines
// the type and whose second is the version. For example, 44 with 254 refused is type 2; 44 with
// 0x7B and 4 is type 3, version 4; 18 with '}' is type 8. An unknown 99 is type 9, and version
// stays 0 whenever 254 is not asked.
TEST_F(DriverTest, IdentifiesAllThirteenTypes) {
    Open();
    const IdentCase cases[] = {
        {2, false, 0, 0, 0, 0},      {17, false, 0, 0, 1, 0},    {44, true, 0, 0, 2, 0},
        {44, false, 0x7B, 4, 3, 4},  {5, false, 0, 0, 4, 0},     {18, true, 0, 0, 5, 0},
        {18, false, 0x7B, 6, 6, 6}, {44, false, '|', 2, 7, 2}, {18, false, '}', 3, 8, 3},
        {99, false, 0, 0, 9, 0},     {44, false, 128, 1, 10, 1}, {44, false, 129, 2, 11, 2},
        {18, false, 130, 4, 12, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        ScriptedPeer p(pty);
        Acked(p, 255, {c.b});
        if (c.b == 18 || c.b == 44) {
            if (c.nak254)
                p.Expect({kEscB, 254}).Send({21});
            else
                Acked(p, 254, {c.c, c.v, 0x00});
        }
        p.Start();
        uint8_t type = 0xEE;
        uint32_t version = 0xEE;
        EXPECT_EQ(IdentifyDevice(d, type, version), kOk);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(version, c.version);
        Check(p);
    }
}

// CommunicationInit sends 35 first. A NAK (21) to it skips the print wait and goes straight to
// identification: 2 gives type 0. The port number and Initialised are stored.
TEST_F(DriverTest, InitialisationWithANakTo35SkipsThePrintWait) {
    ScriptedPeer p(pty);
    p.Expect({kEscB, 35}).Send({21});
    Acked(p, 255, {2});
    p.Start();
    EXPECT_EQ(CommunicationInit(d, port, 9600, 2), kOk);
    Check(p);
    EXPECT_EQ(d.DeviceType, 0);
    EXPECT_TRUE(d.Initialised);
    EXPECT_EQ(d.PortNumber, port);
}

// An acknowledged 35 starts print supervision, polling 149 and 148 until the pattern reads done.
// Identification then gives type 10, version 2. DeviceName gives the SARO E name, but PDeviceName
// has only "NIEZNANE" for type 10.
TEST_F(DriverTest, InitialisationWaitsForThePrintThenIdentifies) {
    ScriptedPeer p(pty);
    Acked(p, 35, {});
    Status(p, 149, 0x00);                          // no paper problem
    Status(p, 149, 0x01);                          // printing: pattern 010
    Status(p, 148, 0x00);
    Status(p, 149, 0x01);
    Status(p, 149, 0x01);                          // the extra look while printing
    Status(p, 149, 0x00);                          // done: 000
    Status(p, 148, 0x00);
    Status(p, 149, 0x00);
    Acked(p, 255, {44});
    Acked(p, 254, {128, 2, 0});
    p.Start();
    EXPECT_EQ(CommunicationInit(d, port, 9600, 2), kOk);
    Check(p);
    EXPECT_EQ(d.DeviceType, 10);
    EXPECT_EQ(d.DeviceVersion, 2u);
    std::string name;
    EXPECT_EQ(DeviceName(d, name), kOk);
    EXPECT_EQ(name, "KOLTA SARO E");
    EXPECT_EQ(PDeviceName(d, name), kOk);
    EXPECT_EQ(name, "NIEZNANE");
}

// Silence to 35 gives kReadTimeout and leaves the driver uninitialised with type kTypeOther. The
// next operation reruns the whole initialisation by itself.
TEST_F(DriverTest, FailedInitialisationIsRetriedOnDemandAndEndStopsThat) {
    ScriptedPeer p(pty);
    p.Expect({kEscB, 35}); // silence: 21
    p.Start();
    EXPECT_EQ(CommunicationInit(d, port, 9600, 1), kReadTimeout);
    EXPECT_TRUE(p.Finish());
    EXPECT_FALSE(d.Initialised);
    EXPECT_EQ(d.DeviceType, kTypeOther);

    // The next operation reopens the port by itself and identifies the printer.
    ScriptedPeer again(pty);
    again.Expect({kEscB, 35}).Send({21});
    Acked(again, 255, {44});
    Acked(again, 254, {'|', 1, 0});
    again.Start();
    std::string name;
    EXPECT_EQ(DeviceName(d, name), kOk);
    EXPECT_EQ(name, "KOLTA SARO");
    Check(again);
    EXPECT_EQ(PDeviceNameText(7), "Nowa drukarka fiskalna");

    // After CommunicationEnd nothing reopens the port. Name and supervision give kNoPortNumber,
    // while RatesPresent reports the failed write as kWriteTimeout.
    EXPECT_EQ(CommunicationEnd(d), kOk);
    EXPECT_EQ(DeviceName(d, name), kNoPortNumber);
    EXPECT_EQ(name, "");
    uint8_t present = 0;
    EXPECT_EQ(PrintControl(d, kModeWait, 7), kNoPortNumber);
    EXPECT_EQ(RatesPresent(d, present), kWriteTimeout) << "the port is closed: not a lack of rates";
}

// The ReceiptOpen flag is checked before any byte is written, which the empty read below proves.
TEST_F(DriverTest, ReceiptGuardRefusesWithoutTalkingToThePrinter) {
    Open();
    d.ReceiptOpen = true;
    EXPECT_EQ(PrintResume(d), kReceiptOpen);
    EXPECT_EQ(ReceiptConditions(d), kReceiptOpen);
    EXPECT_EQ(CheckReceiptConditions(d), kReceiptOpen);
    int32_t number = 0;
    EXPECT_EQ(ReadLastReceiptNumber(d, number), kReceiptOpen);
    EXPECT_EQ(pty.ReadFor(30), Bytes{});
}

// Both tables are indexed by type, and every type from 13 up gives "NIEZNANE". Type 9's display
// name carries the Windows-1250 byte 0xA5, while the P name is plain ASCII. The longest name is 33
// bytes, which fits callers' 34-byte buffers with the terminator.
TEST_F(DriverTest, NamesOfEveryType) {
    EXPECT_EQ(DeviceNameText(0), "QZ300A 5-stawkowa");
    EXPECT_EQ(DeviceNameText(4), "QZ300B 5-st. (apteczna)");
    EXPECT_EQ(DeviceNameText(9), "INNE URZ\xA5" "DZENIE");
    EXPECT_EQ(PDeviceNameText(9), "INNE URZADZENIE");
    EXPECT_EQ(DeviceNameText(12), "KOLTA SARO F E");
    EXPECT_EQ(PDeviceNameText(8), "Nowa drukarka fiskalna (apteczna)");
    EXPECT_EQ(DeviceNameText(13), "NIEZNANE");
    EXPECT_EQ(DeviceNameText(255), "NIEZNANE");
    std::size_t longest = 0;
    for (int t = 0; t < 14; ++t)
        longest = std::max({longest, DeviceNameText(uint8_t(t)).size(), PDeviceNameText(uint8_t(t)).size()});
    EXPECT_EQ(longest, 33u) << "callers give 34 bytes";
}

struct StatusCountCase {
    uint8_t b, c, v; // identification
    int count;
    bool has93;
};

// Count status commands are sent from the list 91, 84, 85, 86, 95, 80, 243, in that order, so S91
// gets 0x10, S86 0x13, S80 0x15 and S243 0x16. Only type 18 adds 93. ORVIK II version 3 already
// reads six statuses, but ORVIK F needs version 6 for six.
TEST_F(DriverTest, StatusRecordLengthFollowsTypeAndVersion) {
    Open();
    const StatusCountCase cases[] = {
        {44, 0x7B, 2, 4, false}, // ORVIK II version 2
        {44, 0x7B, 3, 6, false}, // ORVIK II version 3
        {18, 0x7B, 5, 4, true},  // ORVIK F version 5
        {18, 0x7B, 6, 6, true},  // ORVIK F version 6
        {44, '|', 1, 7, false},  // SARO
        {18, '}', 1, 7, true},   // SARO F
        {44, 128, 1, 6, false},  // SARO E
        {2, 0, 0, 4, false},     // QZ300A
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.b) << "/" << int(c.c) << " v" << int(c.v));
        ScriptedPeer p(pty);
        for (int round = 0; round < 2; ++round) { // the open guard, then the record's own
            Acked(p, 255, {c.b});
            if (c.b != 2)
                Acked(p, 254, {c.c, c.v, 0});
            if (round == 0)
                break;
        }
        const uint8_t commands[] = {91, 84, 85, 86, 95, 80, 243};
        for (int i = 0; i < c.count; ++i)
            Acked(p, commands[i], {uint8_t(0x10 + i)});
        if (c.has93)
            Acked(p, 93, {0x93});
        p.Start();
        StatusRecord s;
        d.Unidentified = false;
        EXPECT_EQ(ReadStatusBytes(d, s), kOk);
        EXPECT_EQ(s.Count, c.count);
        EXPECT_EQ(s.S91, 0x10);
        EXPECT_EQ(s.S86, 0x13);
        if (c.count >= 6) {
            EXPECT_EQ(s.S80, 0x15);
        }
        if (c.count == 7) {
            EXPECT_EQ(s.S243, 0x16);
        }
        EXPECT_EQ(s.Has93, c.has93);
        if (c.has93) {
            EXPECT_EQ(s.S93, 0x93);
        }
        Check(p);
    }
}

// A zero from 102 on the SARO falls back to 247, whose first two bytes are little-endian:
// 0x34,0x12 gives 0x1234.
TEST_F(DriverTest, LastReceiptNumberFallsBackTo247OnTheSaro) {
    Open();
    ScriptedPeer p(pty);
    Acked(p, 255, {44});
    Acked(p, 254, {'|', 1, 0});
    Acked(p, 102, {0, 0});
    Acked(p, 247, {0x34, 0x12, 0, 0, 0, 0, 0});
    p.Start();
    int32_t number = 0;
    EXPECT_EQ(ReadLastReceiptNumber(d, number), kOk);
    EXPECT_EQ(number, 0x1234);
    Check(p);
}

// With type 7 passed, supervision polls only 149. While printing (0x01), each round takes an extra
// look, and two 0x00 readings finish. The count of byte 148 among everything sent proves status
// 148 was never asked.
TEST_F(DriverTest, SaroWaitsForAPrintWithoutStatus148) {
    Open();
    ScriptedPeer p(pty);
    Status(p, 149, 0x00);
    for (int i = 0; i < 3; ++i) { // printing: 010, each round with its extra look
        Status(p, 149, 0x01);
        Status(p, 149, 0x01);
        Status(p, 149, 0x01);
    }
    Status(p, 149, 0x00);
    Status(p, 149, 0x00);
    p.Start();
    EXPECT_EQ(PrintControl(d, kModeWait, 7), kOk);
    Check(p);
    const Bytes sent = p.Received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 148), 0);
}

// In check mode, 0x02 in 149 stops supervision at once. While printing, 0x02 in 148 followed by
// 0x03 in 149 does the same.
TEST_F(DriverTest, PaperOutStopsSupervisionWith109) {
    Open();
    {
        ScriptedPeer p(pty);
        Status(p, 149, 0x02);
        p.Start();
        EXPECT_EQ(PrintControl(d, kModeCheck, 9), kNoPaper);
        Check(p);
    }
    {
        ScriptedPeer p(pty); // paper runs out while printing
        Status(p, 149, 0x00);
        Status(p, 149, 0x01);
        Status(p, 148, 0x02);
        Status(p, 149, 0x03);
        p.Start();
        EXPECT_EQ(PrintControl(d, kModeWait, 9), kNoPaper);
        Check(p);
    }
}

// 0x41 in 149 is the stopped pattern. Supervision resumes the print with 42, then keeps polling
// until it reads 000.
TEST_F(DriverTest, StoppedPrintIsResumedWith42) {
    Open();
    ScriptedPeer p(pty);
    Status(p, 149, 0x00);
    Status(p, 149, 0x41); // 011: stopped
    Status(p, 148, 0x00);
    Status(p, 149, 0x41);
    // PrintResume: paper is back, resume, wait for 000.
    Status(p, 149, 0x41);
    Acked(p, 42, {});
    Status(p, 149, 0x41); // still stopped for a moment: keep polling
    Status(p, 148, 0x00);
    Status(p, 149, 0x41);
    Status(p, 149, 0x41);
    Status(p, 149, 0x00);
    Status(p, 148, 0x00);
    Status(p, 149, 0x00);
    p.Start();
    EXPECT_EQ(PrintControl(d, kModeWait, 9), kOk);
    Check(p);
}

// 0x02 in 148 with 149 clear is the 100 pattern. In wait mode supervision just keeps looking; in
// check mode it sends 42 to resume before finishing.
TEST_F(DriverTest, Pattern100WaitsInMode0AndResumesInMode1) {
    Open();
    {
        ScriptedPeer p(pty);
        Status(p, 149, 0x00);
        Status(p, 149, 0x00);
        Status(p, 148, 0x02); // 100
        Status(p, 149, 0x00);
        Status(p, 149, 0x00); // the extra look while waiting
        Status(p, 149, 0x00);
        Status(p, 148, 0x00);
        Status(p, 149, 0x00);
        p.Start();
        EXPECT_EQ(PrintControl(d, kModeWait, 9), kOk);
        Check(p);
    }
    {
        ScriptedPeer p(pty);
        Status(p, 149, 0x00);
        Status(p, 149, 0x00);
        Status(p, 148, 0x02); // 100 before a print: resume it
        Status(p, 149, 0x00);
        Status(p, 149, 0x00);
        Acked(p, 42, {});
        Status(p, 149, 0x00);
        Status(p, 148, 0x00);
        Status(p, 149, 0x00);
        p.Start();
        EXPECT_EQ(PrintControl(d, kModeCheck, 9), kOk);
        Check(p);
    }
}

struct RuleCase {
    uint8_t s155, s148, s149, s150;
    int32_t expected;
};

// CheckReceiptConditions reads 155, 148, 149 and 150 once each, then applies its rules in a fixed
// order, so the earliest rule tripped decides. From row 2 to row 3, 148 goes from 0xD8 to 0xC8.
// That clears 0x10, so kCmosErased no longer fires and the next rule, kServiceJumper, is reported.
TEST_F(DriverTest, ReceiptConditionRulesApplyInOrder) {
    Open();
    // Each case trips its rule and every later one, but none before it.
    const RuleCase cases[] = {
        {0x0E, 0xD8, 0x06, 0x40, kNoManufacturerData},
        {0x0D, 0xD8, 0x06, 0x40, kCmosErased},
        {0x0D, 0xC8, 0x06, 0x40, kServiceJumper},
        {0x0D, 0xC8, 0x06, 0x00, kNoControllerLink},
        {0x0D, 0x48, 0x06, 0x00, kPrinterFailure},
        {0x0D, 0x48, 0x02, 0x00, kNoUserData},
        {0x0F, 0x48, 0x02, 0x00, kReadOnlyModule},
        {0x0B, 0x48, 0x02, 0x00, kNoCustomerDisplay},
        {0x0B, 0x08, 0x02, 0x00, kDailyReportDue},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        ScriptedPeer p(pty);
        Status(p, 155, c.s155);
        Status(p, 148, c.s148);
        Status(p, 149, c.s149);
        Status(p, 150, c.s150);
        p.Start();
        EXPECT_EQ(CheckReceiptConditions(d), c.expected);
        Check(p);
    }
}

// The exported ReceiptConditions first identifies the printer: 255 answering 2 gives type 0. It
// then reports kReadOnlyModule even though 148 shows the CMOS erased, so its rule order differs
// from CheckReceiptConditions.
TEST_F(DriverTest, ExportedReceiptConditionsPutsTheReadOnlyModuleSecond) {
    Open();
    ScriptedPeer p(pty);
    Acked(p, 255, {2});
    Status(p, 155, 0x05); // read-only and no user data: read-only comes first here
    Status(p, 148, 0x10); // CMOS erased as well
    Status(p, 149, 0x00);
    Status(p, 150, 0x00);
    p.Start();
    EXPECT_EQ(ReceiptConditions(d), kReadOnlyModule);
    Check(p);
}

// On the SARO, ReceiptConditions asks 245 right after identification and reports kEuroChangeDue
// for this answer, with no status reads.
TEST_F(DriverTest, EuroChangeDueOnTheSaro) {
    Open();
    ScriptedPeer p(pty);
    Acked(p, 255, {44});
    Acked(p, 254, {'|', 1, 0});
    Acked(p, 245, {7});
    p.Start();
    EXPECT_EQ(ReceiptConditions(d), kEuroChangeDue);
    Check(p);
}

// RatesPresent tries 209, a 14-byte table where 0x80 means undefined; then 208, 12 bytes with
// 0xFF; then 112, 4 bytes with 255. It moves on only after a NAK. present is 1 when any rate is
// defined. With nothing defined the result is kNoRates, and when all three are refused it is kNak.
TEST_F(DriverTest, RatesPresentTriesThreeGenerations) {
    Open();
    const Bytes none7(14, 0x80), none6(12, 0xFF);
    {
        ScriptedPeer p(pty);
        Bytes rates = none7;
        rates[6] = 0x08; // D defined
        Acked(p, 209, rates);
        p.Start();
        uint8_t present = 9;
        EXPECT_EQ(RatesPresent(d, present), kOk);
        EXPECT_EQ(present, 1);
        Check(p);
    }
    {
        ScriptedPeer p(pty); // NAK, then a six-rate table with nothing defined
        p.Expect({kEscB, 209}).Send({21});
        Acked(p, 208, none6);
        p.Start();
        uint8_t present = 9;
        EXPECT_EQ(RatesPresent(d, present), kNoRates);
        EXPECT_EQ(present, 0);
        Check(p);
    }
    {
        ScriptedPeer p(pty); // the oldest four-rate table
        p.Expect({kEscB, 209}).Send({21});
        p.Expect({kEscB, 208}).Send({21});
        Acked(p, 112, {255, 255, 255, 22});
        p.Start();
        uint8_t present = 9;
        EXPECT_EQ(RatesPresent(d, present), kOk);
        EXPECT_EQ(present, 1);
        Check(p);
    }
    {
        ScriptedPeer p(pty);
        p.Expect({kEscB, 209}).Send({21});
        p.Expect({kEscB, 208}).Send({21});
        p.Expect({kEscB, 112}).Send({21});
        p.Start();
        uint8_t present = 9;
        EXPECT_EQ(RatesPresent(d, present), kNak);
        EXPECT_EQ(present, 0);
        Check(p);
    }
}

// All four statuses pass, so the rates decide, and a 209 table of 0x80 bytes gives kNoRates.
TEST_F(DriverTest, NoRatesBeforeAReceipt) {
    Open();
    ScriptedPeer p(pty);
    Status(p, 155, 0x0B);
    Status(p, 148, 0x00);
    Status(p, 149, 0x00);
    Status(p, 150, 0x00);
    Acked(p, 209, Bytes(14, 0x80));
    p.Start();
    EXPECT_EQ(CheckReceiptConditions(d), kNoRates);
    Check(p);
}

// An unreadable rates answer must not be reported as missing rates. An unknown byte gives
// kInvalidAnswer, and a dead line gives kReadTimeout. Check is skipped for the second script
// because the line was hung up.
TEST_F(DriverTest, RatesThatCouldNotBeReadAreNotMissingRates) {
    Open();
    {
        ScriptedPeer p(pty);
        Status(p, 155, 0x0B);
        Status(p, 148, 0x00);
        Status(p, 149, 0x00);
        Status(p, 150, 0x00);
        p.Expect({kEscB, 209}).Send({0x33});
        p.Start();
        EXPECT_EQ(CheckReceiptConditions(d), kInvalidAnswer);
        Check(p);
    }
    // The exported check on an ORVIK II whose line dies at the rates.
    ScriptedPeer p(pty);
    Acked(p, 255, {44});
    Acked(p, 254, {0x7B, 4, 0});
    Status(p, 155, 0x0B);
    Status(p, 148, 0x00);
    Status(p, 149, 0x00);
    Status(p, 150, 0x00);
    p.Expect({kEscB, 209}).HangUp();
    p.Start();
    EXPECT_EQ(ReceiptConditions(d), kReadTimeout);
    EXPECT_TRUE(p.Finish()) << p.Failure();
}

// 0x08 has bit 3 set and gives 1; 0x07 has it clear and gives 0.
TEST_F(DriverTest, FiscalModeIsBit3OfStatus155) {
    Open();
    ScriptedPeer p(pty);
    Status(p, 155, 0x08);
    Status(p, 155, 0x07);
    p.Start();
    int32_t fiscal = -1;
    EXPECT_EQ(IsFiscalMode(d, fiscal), kOk);
    EXPECT_EQ(fiscal, 1);
    EXPECT_EQ(IsFiscalMode(d, fiscal), kOk);
    EXPECT_EQ(fiscal, 0);
    Check(p);
}

// 155 = 0x03 has bit 3 clear, so the period report is refused with kTrainingMode after all four
// statuses are read.
TEST_F(DriverTest, PeriodReportRefusedInTrainingMode) {
    Open();
    ScriptedPeer p(pty);
    Status(p, 155, 0x03);
    Status(p, 148, 0x00);
    Status(p, 149, 0x00);
    Status(p, 150, 0x00);
    p.Start();
    EXPECT_EQ(CheckPeriodReportConditions(d), kTrainingMode);
    Check(p);
}

} // namespace
} // namespace kolta::driver
