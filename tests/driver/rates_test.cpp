// Reading and writing the tax rates against a scripted printer.
#include <gtest/gtest.h>

#include "driver/rates.h"
#include "driver/results.h"
#include "printer_script.h"

namespace kolta::driver {
namespace {

using test::Bytes;
using test::Concat;
using test::PrinterScript;

// count and rates start with marker values so each test can see what ReadVAT or SetVAT overwrote.
class RatesTest : public test::DriverOnPty {
protected:
    PrinterScript script{pty};
    int32_t count = -1;
    Rates rates{1, 2, 3, 4, 5, 6, 7};
};

TEST_F(RatesTest, SevenRatePrinter) {
    Open(7);
    script
        .Command(0xD1,
                 {6, 0x08, 0xFC, 0x80, 0x00, 0xFF, 0xFF, 0x40, 0x00, 0x40, 0x01, 0, 0, 0x03, 0x20})
        .Start();
    // The first read command, 0xD1, is answered with a 6 followed by a 14-byte seven-rate table,
    // which decodes as in the format tests.
    EXPECT_EQ(ReadVAT(d, count, rates), kOk);
    script.Verify();
    EXPECT_EQ(count, 7);
    EXPECT_EQ(rates, (Rates{2300, 25500, 25500, 10000, 16385, 0, 800}));
}

// A 21 answer to one read command makes ReadVAT try the next, 0xD1 then 0xD0 then 0x70, and count
// reports the format that answered.
TEST_F(RatesTest, OlderPrintersRefuseTheNewerReadings) {
    Open(1);
    script.Command(0xD1, {21})
        .Command(0xD0, {6, 0x08, 0xFC, 0xFF, 0x00, 0, 0, 0x27, 0x10, 0, 0, 0, 0});
    script.Start();
    EXPECT_EQ(ReadVAT(d, count, rates), kOk);
    script.Verify();
    EXPECT_EQ(count, 6);
    EXPECT_EQ(rates, (Rates{2300, 25500, 0, 10000, 0, 0, 7})) << "G unchanged";

    PrinterScript oldest(pty);
    oldest.Command(0xD1, {21}).Command(0xD0, {21}).Command(0x70, {6, 22, 7, 0, 255}).Start();
    rates = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(ReadVAT(d, count, rates), kOk);
    oldest.Verify();
    EXPECT_EQ(count, 4);
    EXPECT_EQ(rates, (Rates{2200, 700, 0, 25500, 5, 6, 7}));
}

// Any first answer other than 21 ends ReadVAT with that failure, without trying 0xD0 and without
// touching the rates. A 6 followed by one table byte times out. Only a 21 to all three commands
// gives kNak.
TEST_F(RatesTest, ReadingFailuresOtherThanANakAreReturned) {
    const struct {
        Bytes firstAnswer;
        int32_t expected;
    } cases[] = {{{101}, kReceiptNotOpen}, {{0x33}, kInvalidAnswer}, {{6, 0x08}, kReadTimeout}};
    Open(7, 1, 1);
    for (const auto &c : cases) {
        PrinterScript s(pty);
        s.Command(0xD1, c.firstAnswer).Start();
        EXPECT_EQ(ReadVAT(d, count, rates), c.expected);
        s.Verify();
        EXPECT_EQ(rates, (Rates{1, 2, 3, 4, 5, 6, 7}));
    }
    PrinterScript lastNak(pty);
    lastNak.Command(0xD1, {21}).Command(0xD0, {21}).Command(0x70, {21}).Start();
    EXPECT_EQ(ReadVAT(d, count, rates), kNak);
    lastNak.Verify();
}

// What SetVAT reads before it writes: the print check, the receipt counter,
// the model.
void BeforeWriting(PrinterScript &s, uint8_t type, uint8_t receiptsLow = 0) {
    // Pre-write sequence: the print check, identification, then the receipt counter (0x66). A
    // nonzero counter ends SetVAT there. Type 7 gets an extra 0xF7 exchange, and the model is
    // identified a second time.
    s.PrintCheck().Identify(type).Command(0x66, {6, receiptsLow, 0});
    if (receiptsLow != 0)
        return;
    if (type == 7)
        s.Command(0xF7, {6, 0, 0, 0, 0, 0, 0, 0}); // the SARO counts again after a zero
    s.Identify(type);
}

// The printer identifies as type 3, so the driver type changes from 9 to 3 and the seven-rate
// write 0xD5 is used. The table follows the 6 acknowledgement, and the same table read back gives
// kOk.
TEST_F(RatesTest, WriteSevenRatesAndReadThemBack) {
    Open(9);
    BeforeWriting(script, 3);
    const Bytes table = {0x08, 0xFC, 0x03, 0x20, 0x01, 0xF4, 0x00,
                         0x00, 0x80, 0x00, 0x80, 0x00, 0x40, 0x00};
    script.Command(0xD5, {6})
        .Expect(table)
        .PrintWait(3)
        .Command(0xD1, Concat({{6}, table}))
        .Start();
    EXPECT_EQ(SetVAT(d, count, {2300, 800, 500, 0, 25500, 25500, 10000}), kOk);
    script.Verify();
    EXPECT_EQ(count, 7);
    EXPECT_EQ(d.DeviceType, 3);
}

// Type 0 writes four whole percents, so 2250 goes out as 22 and reads back as 2200. The mismatch
// gives kRatesNotWritten; the 9s in entries 4 to 6 are never sent.
TEST_F(RatesTest, FiveRatePrinterKeepsWholePercents) {
    Open(9);
    BeforeWriting(script, 0);
    script.Command(0x44, {6}).Expect({22, 8, 0, 255}).PrintWait(0);
    script.Command(0xD1, {21}).Command(0xD0, {21}).Command(0x70, {6, 22, 8, 0, 255}).Start();
    EXPECT_EQ(SetVAT(d, count, {2250, 800, 0, 25500, 9, 9, 9}), kRatesNotWritten);
    script.Verify();
    EXPECT_EQ(count, 4);
}

// Type 1 uses the six-rate write 0xD4 and the 0xD0 read-back. The read-back succeeds even though G
// holds 99999, which is no rate value.
TEST_F(RatesTest, SixRatePrinterMarksAnUnusedRate) {
    Open(9);
    BeforeWriting(script, 1);
    const Bytes table = {0x08, 0xFC, 0, 0, 0, 0, 0, 0, 0xFF, 0x00, 0x27, 0x10};
    script.Command(0xD4, {6}).Expect(table).PrintWait(1);
    script.Command(0xD1, {21}).Command(0xD0, Concat({{6}, table})).Start();
    EXPECT_EQ(SetVAT(d, count, {2300, 0, 0, 0, 25500, 10000, 99999}), kOk)
        << "G is not sent, whatever it holds";
    script.Verify();
    EXPECT_EQ(count, 6);
}

// A seven-rate write checked against a read-back that only answers in the six-rate format cannot
// be confirmed, so the result is kRatesNotWritten.
TEST_F(RatesTest, FewerRatesReadBackGive217) {
    Open(9);
    BeforeWriting(script, 3);
    script.Command(0xD5, {6}).Expect({0x08, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).PrintWait(3);
    script.Command(0xD1, {21}).Command(0xD0, {6, 0x08, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).Start();
    EXPECT_EQ(SetVAT(d, count, {2300, 0, 0, 0, 0, 0, 0}), kRatesNotWritten);
    script.Verify();
    EXPECT_EQ(count, 7);
}

// A receipt counter of 3 stops SetVAT after the reads; Verify shows no write command was sent.
TEST_F(RatesTest, ReceiptsSinceTheDailyReportGive218AndNothingIsWritten) {
    Open(7);
    BeforeWriting(script, 7, 3);
    script.Start();
    EXPECT_EQ(SetVAT(d, count, {2300, 800, 500, 0, 25500, 25500, 10000}), kNonZeroReceiptCounter);
    script.Verify();
}

// Each bad value is rejected after the pre-write reads and before any write command.
TEST_F(RatesTest, ValueThatIsNoRateIsNotWritten) {
    Open(7);
    for (uint32_t bad : {16384u, 40000u, 10001u}) {
        SCOPED_TRACE(bad);
        PrinterScript s(pty);
        BeforeWriting(s, 7);
        s.Start();
        EXPECT_EQ(SetVAT(d, count, {2300, bad, 0, 0, 0, 0, 0}), kParameterOutOfRange);
        s.Verify();
    }
}

// With a receipt open, SetVAT stops after the print check.
TEST_F(RatesTest, WritingDuringAReceiptGives200) {
    Open(7);
    d.ReceiptOpen = true;
    script.PrintCheck().Start();
    EXPECT_EQ(SetVAT(d, count, {2300, 800, 500, 0, 25500, 25500, 10000}), kReceiptOpen);
    script.Verify();
}

} // namespace
} // namespace kolta::driver
