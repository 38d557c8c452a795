// Receipts against a scripted printer: the exact bytes of every step, the
// receipt flag, the per-rate totals and the sums the close reports.
#include <gtest/gtest.h>

#include "common/cp1250.h"
#include "driver/payments.h"
#include "driver/rates.h"
#include "driver/receipts.h"
#include "driver/results.h"
#include "printer_script.h"

namespace kolta::driver {
namespace {

using test::Bytes;
using test::Concat;
using test::LE32;
using test::PrinterScript;
using test::Text;
using text::Cp1250;

// Builds a valid type-1 sale of 1 × 450 at rate 1 with no Wartosc given. The tests change only the
// fields they need.
Item Bread() {
    Item item;
    item.Typ = 1;
    item.Nazwa = "Chleb razowy";
    item.Stawka = 1;
    item.Ilosc = 1;
    item.MP = 0;
    item.Jedn = "szt";
    item.Cena = 450;
    return item;
}

// Each test opens the driver on a pseudo-terminal and scripts the exact bytes the printer side
// expects and answers. Verify fails on any byte that is unscripted or never sent.
class ReceiptTest : public test::DriverOnPty {
protected:
    // The receipt counter as an open receipt began.
    static constexpr uint16_t kBaseline = 0x0141;

    // An open receipt without the traffic of its beginning.
    void OpenReceipt(uint8_t type, uint32_t version = 1, uint16_t readTimeoutSec = 2) {
        // Connects first, and only then marks a receipt open on the driver side, so no begin
        // traffic reaches the script.
        Open(type, version, readTimeoutSec);
        BeginReceipt();
    }
    // Sets the three driver fields that a successful ReceiptBegin leaves behind. Later counter
    // reads are compared with kBaseline: kBaseline + 1 means the close was recorded, and kBaseline
    // means it was not.
    void BeginReceipt() {
        d.ReceiptOpen = true;
        d.ReceiptBaseline = kBaseline;
        d.Fate = ReceiptFate::None;
    }
    // Everything ReceiptEnd sends before the close, for a receipt without
    // discount, payments or lines and with a total of 0.
    static void UpToTheClose(PrinterScript &s) {
        // Scripts two status reads, the total frame 0x07 carrying 0, and two more status reads.
        // Callers then append the close 0x24 and whatever follows it.
        s.ReceiptStatus().ReceiptStatus().Frame(0x07, LE32(0)).ReceiptStatus().ReceiptStatus();
    }
    PrinterScript script{pty};
};

// The counter read during the begin becomes ReceiptBaseline. Only after that is 0x21 sent. A
// successful begin clears the per-rate counters and the item count. A second begin is refused on
// the driver side without sending anything.
TEST_F(ReceiptTest, BeginChecksThePrinterRemembersItsCounterThenOpens) {
    Open(7);
    d.Receipt.RateCounters = {1, 2, 3, 4, 5, 6, 7};
    d.Receipt.ItemCount = 9;
    script.ReceiptConditionsOk().Counter(0x1234).Command(0x21, {6}).Start();
    EXPECT_EQ(ReceiptBegin(d), kOk);
    script.Verify();
    EXPECT_TRUE(d.ReceiptOpen);
    EXPECT_EQ(d.ReceiptBaseline, 0x1234);
    EXPECT_EQ(d.Receipt.RateCounters, (std::array<uint32_t, 7>{}));
    EXPECT_EQ(d.Receipt.ItemCount, 0u);

    EXPECT_EQ(ReceiptBegin(d), kReceiptOpen);
    ExpectSilence();
}

// The status reads 155, 148, 149 and 150 come before the rates read 209. Whatever failure that
// read produces is returned unchanged, and the receipt stays closed on the driver side.
TEST_F(ReceiptTest, BeginReportsARatesReadThatFailedAsItself) {
    Open(7, 1, 1);
    const struct {
        Bytes answer;
        int32_t expected;
    } cases[] = {{{0x33}, kInvalidAnswer}, {{6, 0x08, 0xFC}, kReadTimeout}};
    for (const auto &c : cases) {
        PrinterScript s(pty);
        s.Command(155, {0x0B}).Command(148, {0}).Command(149, {0}).Command(150, {0});
        s.Command(209, c.answer).Start();
        EXPECT_EQ(ReceiptBegin(d), c.expected) << "not 113, a printer without rates";
        s.Verify();
        EXPECT_FALSE(d.ReceiptOpen);
    }
}

// When the printer refuses 0x21, the driver sends a zero total and the cancel command 0x23,
// whatever that answer is, and then repeats 0x21. The second answer alone decides the result. The
// driver's flag is cleared after each case so the next one can begin again.
TEST_F(ReceiptTest, RefusedBeginEndsAReceiptLeftOpenOnThePrinterAndTriesOnceMore) {
    const struct {
        const char *name;
        uint8_t cancelAnswer, secondAnswer;
        int32_t expected;
    } cases[] = {
        // A begin whose acknowledgement was lost left an empty receipt open.
        {"an empty receipt left open", 21, 6, kOk},
        {"a receipt with items left open", 6, 6, kOk},
        {"a refusal for another reason", 6, 21, kNak},
        {"no receipt at all", 101, 21, kNak},
    };
    Open(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PrinterScript s(pty);
        s.ReceiptConditionsOk().Counter(3).Command(0x21, {21});
        s.Frame(0x07, LE32(0)).Command(0x23, {c.cancelAnswer}).Command(0x21, {c.secondAnswer});
        s.Start();
        EXPECT_EQ(ReceiptBegin(d), c.expected);
        s.Verify();
        EXPECT_EQ(d.ReceiptOpen, c.expected == kOk);
        d.ReceiptOpen = false;
    }
}

// A refused counter read (102) ends the begin with kNak before 0x21 is ever sent.
TEST_F(ReceiptTest, BeginSendsNothingWhenTheCounterCannotBeRead) {
    Open(7, 1, 1);
    script.ReceiptConditionsOk().Command(102, {21}).Start();
    EXPECT_EQ(ReceiptBegin(d), kNak);
    script.Verify();
    EXPECT_FALSE(d.ReceiptOpen);
}

// Type 7 at version 1 takes the 49-byte frame under command 0x06. The computed value 298.5 is
// rounded to 299, written back into item.Wartosc and added to the counter of rate 7, which is
// index 6. The frame carries Stawka 7 as wire rate 5.
TEST_F(ReceiptTest, ItemWithComputedValue) {
    OpenReceipt(7, 1);
    Item item = Bread();
    item.Stawka = 7;
    item.Ilosc = 1500;
    item.MP = 3;
    item.Cena = 199;
    static constexpr auto kName = Cp1250("Masło ekstra");
    item.Nazwa = kName.view();
    script.ReceiptStatus()
        .Frame(0x06, Concat({Text(" Mas"),
                             {0x88},
                             Text("o ekstra"),
                             Bytes(16, ' '),
                             Text("0"),
                             LE32(1500),
                             {3},
                             Text("szt "),
                             LE32(199),
                             {0x1B, 5},
                             LE32(299)}))
        .Start();
    EXPECT_EQ(ReceiptItem(d, item, 1), kOk);
    script.Verify();
    EXPECT_EQ(item.Wartosc, 299u) << "298.5 rounds up and is returned";
    EXPECT_EQ(d.Receipt.RateCounters[6], 299u);
    EXPECT_EQ(d.Receipt.ItemCount, 1u);
}

// Typ 2 sends '-' as the sign byte. Its given value is taken off the counter of rate 2, which is
// index 1: 1000 − 123 = 877.
TEST_F(ReceiptTest, VoidSendsAMinusAndTakesItsGivenValueOff) {
    OpenReceipt(3);
    d.Receipt.RateCounters[1] = 1000;
    Item item = Bread();
    item.Typ = 2;
    item.Stawka = 2;
    item.Wartosc = 123; // not Ilosc x Cena, and sent as given all the same
    script.ReceiptStatus()
        .Frame(0x06, Concat({Text("-Chleb razowy"),
                             Bytes(16, ' '),
                             Text("0"),
                             LE32(1),
                             {0},
                             Text("szt "),
                             LE32(450),
                             {0x1B, 2},
                             LE32(123)}))
        .Start();
    EXPECT_EQ(ReceiptItem(d, item, 0), kOk);
    script.Verify();
    EXPECT_EQ(item.Wartosc, 123u);
    EXPECT_EQ(d.Receipt.RateCounters[1], 877u);
}

// The frame decides the command: a 49-byte frame goes under 0x06 and a 61-byte frame under 0x05.
// The expected frame comes from ItemFrame applied to a copy whose value, 1 × 450, is filled in the
// way ReceiptItem fills it.
TEST_F(ReceiptTest, FrameFollowsTypeAndVersion) {
    const struct {
        uint8_t type;
        int32_t wersja;
        uint8_t command;
        std::size_t length;
    } cases[] = {
        {7, 1, 0x06, 49}, {7, 2, 0x05, 61}, {10, 0, 0x05, 61}, {0, 5, 0x06, 49}, {8, 0, 0x05, 61},
    };
    Open(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " version " << c.wersja);
        d.DeviceType = c.type;
        // The flag is set again in every case, so the receipt stays open whatever the previous
        // case left behind.
        d.ReceiptOpen = true;
        Item item = Bread();
        Item sent = item;
        sent.Wartosc = 450;
        PrinterScript s(pty);
        const Bytes frame = ItemFrame(sent, c.length == 49 ? ItemForm::Short : ItemForm::Long);
        ASSERT_EQ(frame.size(), c.length);
        s.ReceiptStatus().Frame(c.command, frame).Start();
        EXPECT_EQ(ReceiptItem(d, item, c.wersja), kOk);
        s.Verify();
    }
}

// ReceiptItemF sends the 51-byte F frame under 0x06 even on type 8. Stawka 6 goes out as 7, and
// Komunikat 5 is not sent. The value 450 is added to the counter at index 5.
TEST_F(ReceiptTest, PharmacyItemGoesInTheOlderFrame) {
    OpenReceipt(8);
    Item item = Bread();
    item.Komunikat = 5;
    item.Stawka = 6;
    script.ReceiptStatus()
        .Frame(0x06, Concat({Text(" Chleb razowy"),
                             Bytes(16, ' '),
                             LE32(1),
                             {0},
                             Text("szt   "),
                             LE32(450),
                             {0x1B, 7},
                             LE32(450),
                             Text("0")}))
        .Start();
    EXPECT_EQ(ReceiptItemF(d, item), kOk);
    script.Verify();
    EXPECT_EQ(d.Receipt.RateCounters[5], 450u);
    EXPECT_EQ(d.Receipt.ItemCount, 1u);
}

// A refused item leaves Wartosc, the rate counters and the item count untouched, keeps the receipt
// open and sends nothing. In the last case, 999999 × 999999999 / 10^2 is about 9.99999 × 10^12,
// far above the maximum.
TEST_F(ReceiptTest, ItemArgumentsOutOfRangeSendNothing) {
    OpenReceipt(0);
    d.Receipt.RateCounters[0] = 50;
    const struct {
        void (*change)(Item &);
        int32_t expected;
    } cases[] = {
        {[](Item &i) { i.Nazwa = "Sok"; }, kTooFewSignificant},
        {[](Item &i) { i.Nazwa = "Chleb\nrazowy 500 g"; }, kParameterOutOfRange},
        {[](Item &i) { i.Stawka = 5; }, kBadStawka},
        {[](Item &i) { i.Komunikat = 8; }, kBadKomunikat},
        {[](Item &i) { i.Ilosc = 1000000; }, kBadIlosc},
        {[](Item &i) { i.MP = 5; }, kBadMP},
        {[](Item &i) { i.Jedn = "k\rg"; }, kBadJedn},
        {[](Item &i) { i.Cena = 0; }, kBadCena},
        {[](Item &i) {
             i.Ilosc = 999999;
             i.Cena = 999999999;
             i.MP = 2;
         },
         kItemValueTooHigh},
    };
    for (const auto &c : cases) {
        Item item = Bread();
        c.change(item);
        const uint32_t before = item.Wartosc;
        EXPECT_EQ(ReceiptItem(d, item, 0), c.expected);
        EXPECT_EQ(item.Wartosc, before);
    }
    ExpectSilence();
    EXPECT_EQ(d.Receipt.RateCounters[0], 50u);
    EXPECT_EQ(d.Receipt.ItemCount, 0u);
    EXPECT_TRUE(d.ReceiptOpen);
}

// Without an open receipt, every receipt operation answers kReceiptNotOpen on the driver side,
// before any byte is sent.
TEST_F(ReceiptTest, NoReceiptOpenGives201AndSendsNothing) {
    Open(7);
    Item item = Bread();
    EXPECT_EQ(ReceiptItem(d, item, 1), kReceiptNotOpen);
    EXPECT_EQ(ReceiptItemF(d, item), kReceiptNotOpen);
    EXPECT_EQ(PackageItem(d, 0, 1, 1, 1), kReceiptNotOpen);
    EXPECT_EQ(PrintSubtotal(d), kReceiptNotOpen);
    EXPECT_EQ(ReceiptEnd(d, 0), kReceiptNotOpen);
    EXPECT_EQ(ReceiptCancel(d), kReceiptNotOpen);
    ExpectSilence();
}

// Total and rate readings are refused on the driver side while a receipt is open, so they never
// interleave with receipt commands.
TEST_F(ReceiptTest, ReadingsDuringAReceiptGive200AndSendNothing) {
    OpenReceipt(7);
    std::string suma = "keep";
    EXPECT_EQ(ReadTotal(d, suma), kReceiptOpen);
    EXPECT_EQ(ReadSelTotal(d, "A", suma), kReceiptOpen);
    int32_t count = 0;
    Rates rates{};
    EXPECT_EQ(ReadVAT(d, count, rates), kReceiptOpen);
    ExpectSilence();
}

// Status 0x10 means the printer has given the receipt up. The driver closes its side, and the item
// is neither sent nor counted.
TEST_F(ReceiptTest, PrinterCancelledReceiptGives210AndClosesIt) {
    OpenReceipt(7);
    Item item = Bread();
    script.ReceiptStatus(0x10).Start();
    EXPECT_EQ(ReceiptItem(d, item, 1), kReceiptCancelled);
    script.Verify();
    EXPECT_FALSE(d.ReceiptOpen);
    EXPECT_EQ(d.Receipt.RateCounters[0], 0u);
}

// With rabat 10 the order is: the discount frame 0x1B, the discounted total 904 + 915 = 1819,
// payment slot 2 as 0x81 and 0x82, the two lines, the close, the counter and the print wait. A
// payment name is padded to 13 bytes. Each line goes out as its number in ASCII, the text and a
// line feed.
TEST_F(ReceiptTest, EndWithDiscountPaymentsAndLines) {
    OpenReceipt(7);
    d.Receipt.RateCounters[0] = 1005; // less 10 % is 904.5: 904
    d.Receipt.RateCounters[3] = 1017; // 915.3: 915
    d.Receipt.ItemCount = 2;
    ASSERT_EQ(FillPayment(d, 2, Cp1250("Bon złoty").str(), 1819, 0), kOk);
    int32_t wolne = 0;
    ASSERT_EQ(FillLines(d, 2, "ABC", wolne), kOk);
    ASSERT_EQ(FillLines(d, 0, Cp1250("Dziękujemy").str(), wolne), kOk);
    const Bytes bon = Concat({{2}, Text("Bon z"), {0x88}, Text("oty    ")});

    script.ReceiptStatus()
        .Frame(0x1B, {10})
        .ReceiptStatus()
        .Frame(0x07, LE32(904 + 915))
        .ReceiptStatus()
        .Frame(0x81, Concat({bon, LE32(1819)}))
        .Frame(0x82, Concat({bon, LE32(0)}))
        .Frame(0x09, {0x32, 0x41, 0x42, 0x43, 0x0A})
        .Frame(0x09, Concat({Text("0Dzi"), {0xA9}, Text("kujemy\n")}))
        .ReceiptStatus()
        .Command(0x24, {6})
        .Counter(kBaseline + 1)
        .PrintWait(7)
        .Start();
    EXPECT_EQ(ReceiptEnd(d, 10), kOk);
    script.Verify();
    EXPECT_FALSE(d.ReceiptOpen);
    EXPECT_EQ(d.Receipt.ItemCount, 0u);
    EXPECT_TRUE(d.Receipt.Payments[1].Name.empty()) << "what was sent is freed";
    for (const auto &l : d.Receipt.Lines)
        EXPECT_EQ(l.Kind, kLineFree);
}

// With rabat 0, 100 or -3, no 0x1B frame is sent and the total is the plain sum 1005 + 1 = 1006.
TEST_F(ReceiptTest, EndReportsTheSumWithoutDiscountOutside1To99) {
    Open(1);
    for (int32_t rabat : {0, 100, -3}) {
        SCOPED_TRACE(rabat);
        BeginReceipt();
        d.Receipt.RateCounters = {1005, 0, 0, 0, 0, 0, 1};
        PrinterScript s(pty);
        s.ReceiptStatus().ReceiptStatus().Frame(0x07, LE32(1006)).ReceiptStatus().ReceiptStatus();
        s.Command(0x24, {6}).Counter(kBaseline + 1).PrintWait(1).Start();
        EXPECT_EQ(ReceiptEnd(d, rabat), kOk);
        s.Verify();
    }
}

// On type 0 the payment is neither sent nor cleared, so it stays waiting with its name padded to
// 13 bytes. The line is still sent and freed.
TEST_F(ReceiptTest, EndOnAFirstGenerationPrinterKeepsThePayments) {
    OpenReceipt(0);
    ASSERT_EQ(FillPayment(d, 1, "Karta", 100, 0), kOk);
    int32_t wolne = 0;
    ASSERT_EQ(FillLines(d, 1, "Do zobaczenia", wolne), kOk);
    script.ReceiptStatus()
        .ReceiptStatus()
        .Frame(0x07, LE32(0))
        .ReceiptStatus()
        .Frame(0x09, Text("1Do zobaczenia\n"))
        .ReceiptStatus()
        .Command(0x24, {6})
        .Counter(kBaseline + 1)
        .PrintWait(0)
        .Start();
    EXPECT_EQ(ReceiptEnd(d, 0), kOk);
    script.Verify();
    EXPECT_EQ(d.Receipt.Payments[0].Name, "Karta" + std::string(8, ' '));
    EXPECT_EQ(d.Receipt.Payments[0].Amount1, 100);
    EXPECT_EQ(d.Receipt.Lines[0].Kind, kLineFree);
}

// A refused close ends the receipt on the driver side in every case. An empty receipt is reported
// as kOk. A receipt with items gives kNak, even when the count is 256.
TEST_F(ReceiptTest, RefusedCloseEndsTheReceipt) {
    const struct {
        uint32_t items;
        int32_t expected;
    } cases[] = {
        {0, kOk}, // an empty receipt the printer does not print
        {1, kNak},
        {256, kNak}, // a count that an 8-bit counter would have wrapped to 0
    };
    Open(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        BeginReceipt();
        d.Receipt.ItemCount = c.items;
        PrinterScript s(pty);
        UpToTheClose(s);
        s.Command(0x24, {21}).Start();
        EXPECT_EQ(ReceiptEnd(d, 0), c.expected);
        s.Verify();
        EXPECT_FALSE(d.ReceiptOpen);
        // Told at once with an empty receipt. Otherwise ReceiptCancel tells
        // that the receipt is not recorded, and makes sure that the printer
        // holds it no more (it had refused to close it: no answer changes that).
        PrinterScript cancel(pty);
        if (c.items != 0)
            cancel.Frame(0x07, LE32(0)).Command(0x23, {21});
        cancel.Start();
        EXPECT_EQ(ReceiptCancel(d), c.items == 0 ? kReceiptNotOpen : kOk);
        cancel.Verify();
        EXPECT_EQ(ReceiptCancel(d), kReceiptNotOpen);
        ExpectSilence();
    }
}

// The counter read after the close decides the outcome, not the close's own answer. Its two bytes
// after the ACK are little-endian, so 0x0142 is kBaseline + 1, meaning recorded, and 0x0141 is
// kBaseline, meaning not recorded. Any failure leaves the fate Unknown and the receipt open.
TEST_F(ReceiptTest, TheCounterTellsWhetherTheCloseRecordedTheReceipt) {
    const struct {
        const char *name;
        Bytes closeAnswer;
        Bytes counterAnswer; // empty: none comes
        int32_t expected;
        ReceiptFate fate;
    } cases[] = {
        {"acknowledged and counted", {6}, {6, 0x42, 0x01}, kOk, ReceiptFate::None},
        {"answer lost, counted", {}, {6, 0x42, 0x01}, kOk, ReceiptFate::None},
        {"answer cut into a wrong byte, counted", {0x33}, {6, 0x42, 0x01}, kOk, ReceiptFate::None},
        // A stray 6 in place of a lost answer: the printer has not closed it.
        {"acknowledged, not counted", {6}, {6, 0x41, 0x01}, kInvalidAnswer, ReceiptFate::Unknown},
        {"answer lost, not counted", {}, {6, 0x41, 0x01}, kReadTimeout, ReceiptFate::Unknown},
        {"acknowledged, the counter lost", {6}, {}, kReadTimeout, ReceiptFate::Unknown},
        // A NAK to the counter is no status bit: the outcome stays open.
        {"acknowledged, the counter refused", {6}, {21}, kNak, ReceiptFate::Unknown},
    };
    Open(7, 1, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BeginReceipt();
        d.Receipt.ItemCount = 1;
        PrinterScript s(pty);
        UpToTheClose(s);
        s.Command(0x24, c.closeAnswer).Command(102, c.counterAnswer);
        if (c.expected == kOk)
            s.PrintWait(7);
        s.Start();
        EXPECT_EQ(ReceiptEnd(d, 0), c.expected);
        s.Verify();
        EXPECT_EQ(d.Fate, c.fate);
        EXPECT_EQ(d.ReceiptOpen, c.fate == ReceiptFate::Unknown) << "a receipt of unknown fate stays";
        if (c.expected == kOk) {
            EXPECT_EQ(d.Receipt.ItemCount, 0u);
        }
    }
}

// A counter that is neither kBaseline nor kBaseline + 1 is read once more. If the second read
// equals kBaseline, the result is kInvalidAnswer and the receipt stays open. A value that is still
// neither is taken as recorded.
TEST_F(ReceiptTest, CounterThatIsNeitherBeforeNorOneMoreIsReadAgain) {
    const struct {
        const char *name;
        std::vector<Bytes> counters;
        bool recorded;
    } cases[] = {
        // A late byte of an earlier answer ahead of the counter's own.
        {"a stray byte first", {{6, 6, 0x41}, {6, 0x41, 0x01}}, false},
        {"a stray byte first, then counted", {{6, 6, 0x42}, {6, 0x42, 0x01}}, true},
        // Reset by a daily report another program printed once the receipt was over.
        {"moved on otherwise", {{6, 0, 0}, {6, 0, 0}}, true},
    };
    Open(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BeginReceipt();
        d.Receipt.ItemCount = 1;
        PrinterScript s(pty);
        UpToTheClose(s);
        s.Command(0x24, {6});
        for (const Bytes &answer : c.counters)
            s.Command(102, answer);
        if (c.recorded)
            s.PrintWait(7);
        s.Start();
        EXPECT_EQ(ReceiptEnd(d, 0), c.recorded ? kOk : kInvalidAnswer);
        s.Verify();
        EXPECT_EQ(d.ReceiptOpen, !c.recorded);
        // Clears what an unrecorded case leaves behind, so each case begins from the same state.
        d.ReceiptOpen = false;
        d.Fate = ReceiptFate::None;
    }
}

// Once the counter shows the receipt as recorded, a no-paper status during the print wait is still
// reported as kNoPaper. The receipt is nevertheless closed and its fate cleared.
TEST_F(ReceiptTest, PrintoutStoppedAfterARecordedCloseIsToldByReceiptCancel) {
    OpenReceipt(3);
    d.Receipt.ItemCount = 1;
    UpToTheClose(script);
    script.Command(0x24, {6}).Counter(kBaseline + 1).Command(149, {0x02}).Start();
    EXPECT_EQ(ReceiptEnd(d, 0), kNoPaper);
    script.Verify();
    EXPECT_FALSE(d.ReceiptOpen);
    EXPECT_EQ(ReceiptCancel(d), kReceiptNotOpen) << "recorded: never issue it again";
    ExpectSilence();
    EXPECT_EQ(d.Fate, ReceiptFate::None);
}

// The first status read is answered 21 and the second 0. The item then goes out as usual and the
// receipt stays open.
TEST_F(ReceiptTest, NakInPlaceOfTheReceiptStatusIsNoCancelledReceipt) {
    OpenReceipt(7);
    Item item = Bread();
    Item sent = item;
    sent.Wartosc = 450;
    // 21 carries bit 4, the printer's "receipt cancelled": asked again, it tells.
    script.ReceiptStatus(21).ReceiptStatus(0).Frame(0x06, ItemFrame(sent, ItemForm::Short));
    script.Start();
    EXPECT_EQ(ReceiptItem(d, item, 1), kOk);
    script.Verify();
    EXPECT_TRUE(d.ReceiptOpen);

    // When both status reads get 21, the item is not sent and the result is kNak.
    PrinterScript s(pty);
    s.ReceiptStatus(21).ReceiptStatus(21).Start();
    EXPECT_EQ(ReceiptItem(d, item, 1), kNak);
    s.Verify();
    EXPECT_TRUE(d.ReceiptOpen) << "a refused status read is no verdict";
}

// With the fate Unknown, ReceiptCancel reads the counter first. If it shows the receipt as
// recorded, the driver closes its side and sends nothing more. If not, it runs the usual cancel
// sequence. In both cases the fate and the item count are cleared.
TEST_F(ReceiptTest, ReceiptCancelAsksThePrinterWhatBecameOfAFailedEnd) {
    const struct {
        const char *name;
        uint16_t counter;
        int32_t expected;
    } cases[] = {
        {"recorded", kBaseline + 1, kReceiptNotOpen},
        {"not recorded", kBaseline, kOk},
    };
    Open(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BeginReceipt();
        d.Fate = ReceiptFate::Unknown;
        d.Receipt.ItemCount = 2;
        PrinterScript s(pty);
        s.Counter(c.counter);
        if (c.expected == kOk)
            s.ReceiptStatus().Frame(0x07, LE32(0)).Command(0x23, {6}).PrintWait(7);
        s.Start();
        EXPECT_EQ(ReceiptCancel(d), c.expected);
        s.Verify();
        EXPECT_FALSE(d.ReceiptOpen);
        EXPECT_EQ(d.Fate, ReceiptFate::None);
        EXPECT_EQ(d.Receipt.ItemCount, 0u);
    }
}

// Only the counter request is sent. With no answer, the receipt and its Unknown fate stay as they
// were, and ReceiptBegin refuses without sending anything.
TEST_F(ReceiptTest, UnreachablePrinterKeepsTheOutcomeUnknown) {
    OpenReceipt(7, 1, 1);
    d.Fate = ReceiptFate::Unknown;
    script.Expect({0x1B, 102}).Start();
    EXPECT_EQ(ReceiptCancel(d), kReadTimeout);
    script.Verify();
    EXPECT_TRUE(d.ReceiptOpen);
    EXPECT_EQ(d.Fate, ReceiptFate::Unknown);
    EXPECT_EQ(ReceiptBegin(d), kReceiptOpen) << "never a new receipt over an unknown one";
    ExpectSilence();
}

// End, item and subtotal each read the counter first when the fate is Unknown. A recorded end goes
// on to the print wait. A receipt found unrecorded is dropped with a zero total and 0x23, and its
// fate becomes NotRecorded. A ReceiptCancel that follows sends the cancel again and reports kOk.
TEST_F(ReceiptTest, OperationsOnAReceiptOfUnknownFateSettleItFirst) {
    const struct {
        const char *name;
        int32_t (*call)(Driver &);
        uint16_t counter;
        int32_t expected;
        ReceiptFate fate; // what ReceiptCancel then tells
    } cases[] = {
        {"end, recorded", [](Driver &d) { return ReceiptEnd(d, 0); }, kBaseline + 1, kOk,
         ReceiptFate::None},
        {"end, not recorded", [](Driver &d) { return ReceiptEnd(d, 0); }, kBaseline,
         kReceiptCancelled, ReceiptFate::NotRecorded},
        {"item, recorded",
         [](Driver &d) {
             Item item = Bread();
             return ReceiptItem(d, item, 1);
         },
         kBaseline + 1, kReceiptNotOpen, ReceiptFate::Recorded},
        {"subtotal, not recorded", PrintSubtotal, kBaseline, kReceiptCancelled,
         ReceiptFate::NotRecorded},
    };
    Open(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BeginReceipt();
        d.Fate = ReceiptFate::Unknown;
        PrinterScript s(pty);
        s.Counter(c.counter);
        if (c.counter == kBaseline)
            s.Frame(0x07, LE32(0)).Command(0x23, {21}); // an empty receipt is dropped
        else if (c.expected == kOk)
            s.PrintWait(7);
        s.Start();
        EXPECT_EQ(c.call(d), c.expected);
        s.Verify();
        EXPECT_FALSE(d.ReceiptOpen);
        EXPECT_EQ(d.Fate, c.fate);
        PrinterScript cancel(pty);
        if (c.fate == ReceiptFate::NotRecorded)
            cancel.Frame(0x07, LE32(0)).Command(0x23, {6});
        cancel.Start();
        const int32_t told = c.fate == ReceiptFate::NotRecorded ? kOk : kReceiptNotOpen;
        EXPECT_EQ(ReceiptCancel(d), told);
        cancel.Verify();
    }
}

// The cancel carries the undiscounted 32-bit sum, so 100 + 4294967295 wraps to 99. Payments filled
// in before the cancel are left in place.
TEST_F(ReceiptTest, CancelReportsTheUndiscountedSum) {
    OpenReceipt(3);
    d.Receipt.RateCounters = {100, 0, 0, 0, 0, 0, 4294967295u};
    d.Receipt.ItemCount = 2;
    FillPayment(d, 1, "Karta", 1, 1);
    script.Counter(kBaseline).ReceiptStatus().Frame(0x07, LE32(99)).Command(0x23, {6});
    script.PrintWait(3).Start();
    EXPECT_EQ(ReceiptCancel(d), kOk);
    script.Verify();
    EXPECT_FALSE(d.ReceiptOpen);
    EXPECT_EQ(d.Receipt.ItemCount, 0u);
    EXPECT_FALSE(d.Receipt.Payments[0].Name.empty()) << "cancelling leaves the payments waiting";
}

// A refused 0x23 closes an empty receipt with kOk after the print wait. With items, it returns
// kNak and keeps the receipt open.
TEST_F(ReceiptTest, RefusedCancel) {
    const struct {
        uint32_t items;
        int32_t expected;
        bool stillOpen;
    } cases[] = {{0, kOk, false}, {3, kNak, true}};
    Open(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        BeginReceipt();
        d.Receipt.ItemCount = c.items;
        PrinterScript s(pty);
        s.Counter(kBaseline).ReceiptStatus().Frame(0x07, LE32(0)).Command(0x23, {21});
        if (!c.stillOpen)
            s.PrintWait(7);
        s.Start();
        EXPECT_EQ(ReceiptCancel(d), c.expected);
        s.Verify();
        EXPECT_EQ(d.ReceiptOpen, c.stillOpen);
    }
}

// The 0x17 frame carries kind 3 as "-Z", then the low 16 bits of each Pole (0x10102 gives {2, 1})
// and 70000 as a 32-bit value. A separate confirmation follows it, and only 6 counts as
// acceptance: 0x33 gives kNak, and silence gives kReadTimeout.
TEST_F(ReceiptTest, PackageIsConfirmedAfterItsData) {
    const struct {
        Bytes answer;
        int32_t expected;
    } cases[] = {{{6}, kOk}, {{21}, kNak}, {{0x33}, kNak}, {{}, kReadTimeout}};
    OpenReceipt(3, 1, 1);
    for (const auto &c : cases) {
        PrinterScript s(pty);
        s.ReceiptStatus()
            .Frame(0x17, Concat({Text("-Z"), {2, 1}, {4, 3}, LE32(70000)}))
            .Send(c.answer);
        s.Start();
        EXPECT_EQ(PackageItem(d, 3, 0x10102, 0x304, 70000), c.expected);
        s.Verify();
    }
}

// Type 1 has neither command, and both are refused without sending anything. On type 9, package
// kind 4 is refused before any status read, so the scripted status and the empty 0x80 frame belong
// to the subtotal.
TEST_F(ReceiptTest, PackageAndSubtotalOnlyWhereThePrinterHasThem) {
    OpenReceipt(1);
    EXPECT_EQ(PackageItem(d, 0, 1, 1, 1), kCommandUnavailable);
    EXPECT_EQ(PrintSubtotal(d), kCommandUnavailable);
    ExpectSilence();

    d.DeviceType = 9;
    script.ReceiptStatus().Frame(0x80, {}).Start();
    EXPECT_EQ(PackageItem(d, 4, 1, 1, 1), kBadPackageParam);
    EXPECT_EQ(PrintSubtotal(d), kOk);
    script.Verify();
}

// Seven 5-byte totals, least significant byte first.
Bytes TotalsAnswer(std::initializer_list<uint64_t> totals) {
    // Starts with the ACK and then appends each total as five bytes, least significant first, in
    // the layout DecodeTotal reads.
    Bytes answer{6};
    for (uint64_t t : totals)
        for (int k = 0; k < 5; ++k)
            answer.push_back(static_cast<uint8_t>(t >> (8 * k)));
    return answer;
}

const Bytes kSevenRates = {6, 0x08, 0xFC, 0x03, 0x20, 0x80, 0x00, 0,
                           0, 0,    0,    0,    0,    0x40, 0}; // C unused

// ReadTotal identifies the printer again, which here updates DeviceType to 7 and DeviceVersion to
// 2. It then reads the rates with 0xD1 and the totals with 0xDA, and writes the sum in decimal:
// 2^32 + 15 + (2^40 − 1).
TEST_F(ReceiptTest, TotalSumsTheSevenFiveByteTotals) {
    Open(9);
    script.Identify(7, 2)
        .Command(0xD1, kSevenRates)
        .Command(0xDA, TotalsAnswer({1ull << 32, 1, 2, 3, 4, 5, (1ull << 40) - 1}))
        .Start();
    std::string suma = "old";
    EXPECT_EQ(ReadTotal(d, suma), kOk);
    script.Verify();
    EXPECT_EQ(suma, std::to_string((1ull << 32) + 15 + (1ull << 40) - 1));
    EXPECT_EQ(d.DeviceType, 7) << "identified afresh";
    EXPECT_EQ(d.DeviceVersion, 2u);
}

// Identification as type 1 ends the read with kNotForThisDevice, and suma is cleared rather than
// kept.
TEST_F(ReceiptTest, TotalOnlyOnPrintersThatKeepThem) {
    Open(7);
    script.Identify(1).Start();
    std::string suma = "old";
    EXPECT_EQ(ReadTotal(d, suma), kNotForThisDevice);
    script.Verify();
    EXPECT_EQ(suma, "");
}

// When the rates answer leaves no rate defined, the result is kNoRates and the totals are never
// requested.
TEST_F(ReceiptTest, TotalWithoutRatesGives113) {
    Open(7);
    script.Identify(3).Command(0xD1,
                               {6, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0});
    script.Start();
    std::string suma;
    EXPECT_EQ(ReadTotal(d, suma), kNoRates);
    script.Verify();
}

// A single letter A to G picks one rate's total. "+" adds all seven, C's 300 included: 100 + 200 +
// 300 + 3 + 2^32 = 4294967899. A letter whose rate is undefined is refused before the totals are
// read. A malformed selection is refused with no traffic after the rates, and in both refusals
// suma is left unchanged.
TEST_F(ReceiptTest, SelectedTotal) {
    const struct {
        const char *litera;
        bool readsTotals;
        int32_t expected;
        const char *suma;
    } cases[] = {
        {"A", true, kOk, "100"},
        {"G", true, kOk, "4294967296"},
        {"C", false, kRateUndefined, "keep"},
        {"+", true, kOk, "4294967899"}, // an undefined rate does not refuse the sum
        {"a", true, kParameterNOutOfRange, "keep"},
        {"AB", true, kParameterNOutOfRange, "keep"},
        {"", true, kParameterNOutOfRange, "keep"},
    };
    Open(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.litera);
        PrinterScript s(pty);
        s.Identify(7).Command(0xD1, kSevenRates);
        if (c.readsTotals)
            s.Command(0xDA, TotalsAnswer({100, 200, 300, 1, 1, 1, 1ull << 32}));
        s.Start();
        std::string suma = "keep";
        EXPECT_EQ(ReadSelTotal(d, c.litera, suma), c.expected);
        s.Verify();
        EXPECT_EQ(suma, c.suma);
    }
}

// After 0xD1 is refused, the rates are read with 0xD0, which covers fewer rates. G is then not
// among them and is reported as undefined.
TEST_F(ReceiptTest, SelectedRateThatThePrinterDoesNotKeepIsUndefined) {
    Open(7);
    script.Identify(3)
        .Command(0xD1, {21})
        .Command(0xD0, {6, 0x08, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    script.Start();
    std::string suma;
    EXPECT_EQ(ReadSelTotal(d, "G", suma), kRateUndefined);
    script.Verify();
}

// An answer cut to 20 of its 36 bytes ends with kReadTimeout, and suma is cleared to empty.
TEST_F(ReceiptTest, TotalsAnswerCutShortGives21) {
    Open(7, 1, 1);
    Bytes cut = TotalsAnswer({1, 2, 3, 4, 5, 6, 7});
    cut.resize(20);
    script.Identify(7).Command(0xD1, kSevenRates).Command(0xDA, cut).Start();
    std::string suma = "old";
    EXPECT_EQ(ReadTotal(d, suma), kReadTimeout);
    script.Verify();
    EXPECT_EQ(suma, "");
}

} // namespace
} // namespace kolta::driver
