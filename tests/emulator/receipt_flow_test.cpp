// Tax rates and receipts on the emulator, driven by the driver's own
// operations (SetVAT, ReceiptBegin, ReceiptItem, ReceiptEnd...) over a
// pseudo-terminal, and checked on the printer's side: its journal, its state
// and the status bytes the driver reads.
#include <gtest/gtest.h>

#include <sstream>

#include "common/cp1250.h"
#include "driver/connection.h"
#include "driver/payments.h"
#include "driver/rates.h"
#include "driver/receipts.h"
#include "driver/reports.h"
#include "driver/results.h"
#include "driver/supervision.h"
#include "emulator/emulator.h"
#include "printout_lines.h"
#include "emulator/printouts.h"

namespace kolta::emu {
namespace {

using namespace printout;

using namespace kolta::driver;

// A printer and a driver connected to it; the printer outlives the driver's port.
struct Shop {
    // The emulator is built before the driver binds to it, since members initialise in declaration
    // order and `emu` comes first. `connected` keeps CommunicationInit's result so each test can
    // assert on it instead of the constructor failing.
    explicit Shop(const State &s) : emu(s) {
        connected = CommunicationInit(d, emu.Bind(1), 9600, 2);
    }
    // Delegates to the State constructor with the model's default state, so tests can start from
    // either a whole state or just a model.
    explicit Shop(Model m) : Shop(State::For(m)) {}

    // One item: a sale (typ 1) or a void, the name in UTF-8.
    int32_t Sell(std::string_view name, int32_t stawka, uint32_t ilosc, int32_t mp, uint32_t cena,
                 int32_t typ = 1, std::string_view jedn = "szt", bool formF = false) {
        // Names reach the driver in Windows-1250, as the printer expects, while tests write UTF-8.
        // The emulator's printouts come back as UTF-8, which is why the checks below can use the
        // same literals.
        const std::string nazwa = text::Utf8ToCp1250(name);
        Item item;
        item.Typ = typ;
        item.Nazwa = nazwa;
        item.Stawka = stawka;
        item.Ilosc = ilosc;
        item.MP = mp;
        item.Jedn = jedn;
        item.Cena = cena;
        // `formF` picks the pharmacy printers' item frame; otherwise ReceiptItem chooses the frame
        // from the device version the driver learned on connecting.
        return formF ? ReceiptItemF(d, item)
                     : ReceiptItem(d, item, static_cast<int32_t>(d.DeviceVersion));
    }
    // A command the driver sends with an acknowledged one-byte answer and data.
    int32_t Raw(uint8_t command, const Bytes &data = {}) {
        // Data is copied into a zeroed 512-byte buffer, so anything longer than 512 bytes would
        // overrun it; all calls here pass at most 14 bytes.
        uint8_t answer[512] = {};
        uint8_t buf[512] = {};
        std::copy(data.begin(), data.end(), buf);
        return d.ex.Exchange(command, 1, static_cast<uint16_t>(data.size()), answer, buf);
    }
    // Returns an empty string when nothing has been printed, so a HasLine check then fails instead
    // of reading past an empty list.
    std::string LastDocument() {
        const auto docs = emu.Journal().Documents();
        return docs.empty() ? std::string() : docs.back();
    }

    Emulator emu;
    Driver d;
    int32_t connected = -1;
};

// ------------------------------------------------------------------- rates

TEST(RateFlow, EachGenerationStoresWhatItsFormatHoldsAndPrintsIt) {
    // One row per rate-table format: seven, six and four entries, chosen by the printer type.
    const struct {
        Model model;
        Rates written;
        int32_t result;
        int32_t count;
        Rates readBack; // the first `count` matter
        // The read and write command bytes differ per generation; `write` is also the byte counted
        // on the emulator and skipped in the loop that expects NAKs.
        uint8_t read, write;
        Bytes wire; // the read command's answer after the write
    } cases[] = {
        {{10, 2},
         {2300, 800, 500, 0, kRateUnused, kRateUnused, kRateExempt},
         kOk,
         7,
         {2300, 800, 500, 0, kRateUnused, kRateUnused, kRateExempt},
         0xD1,
         0xD5,
         {0x08, 0xFC, 0x03, 0x20, 0x01, 0xF4, 0x00, 0x00, 0x80, 0x00, 0x80, 0x00, 0x40, 0x00}},
        {{1, 0},
         {2300, 800, 500, 0, kRateUnused, kRateExempt, 0},
         kOk,
         6,
         {2300, 800, 500, 0, kRateUnused, kRateExempt, 0},
         0xD0,
         0xD4,
         {0x08, 0xFC, 0x03, 0x20, 0x01, 0xF4, 0x00, 0x00, 0xFF, 0x00, 0x27, 0x10}},
        // Whole percent only: 22.50 % is kept as 22 %, which the read-back shows.
        {{0, 0},
         {2300, 800, kRateUnused, 2250, 0, 0, 0},
         kRatesNotWritten,
         4,
         {2300, 800, kRateUnused, 2200, 0, 0, 0},
         0x70,
         0x44,
         {23, 8, 255, 22}},
    };
    // Each case gets a fresh printer, so the single write and single printout asserted below
    // belong to this case alone.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.model.type));
        Shop shop(c.model);
        ASSERT_EQ(shop.connected, kOk);
        int32_t count = 0;
        // For the four-entry printer SetVAT reports kRatesNotWritten even though the read-back and
        // printout show a stored table; the written 2250 comes back as 2200.
        EXPECT_EQ(SetVAT(shop.d, count, c.written), c.result);
        EXPECT_EQ(count, c.count);
        Rates read{};
        ASSERT_EQ(ReadVAT(shop.d, count, read), kOk);
        ASSERT_EQ(count, c.count);
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
            EXPECT_EQ(read[i], c.readBack[i]) << "rate " << i;
        // The read command is sent by hand so the exact answer bytes can be compared with `wire`,
        // not just the rates ReadVAT decodes from them.
        uint8_t answer[512] = {}, none[512] = {};
        ASSERT_EQ(
            shop.d.ex.Exchange(c.read, static_cast<uint8_t>(c.wire.size() + 1), 0, answer, none),
            kOk);
        EXPECT_EQ(Bytes(answer, answer + c.wire.size()), c.wire);

        // Exactly one write reached the printer, and the change printout is its only document.
        EXPECT_EQ(shop.emu.CountOf(c.write), 1u);
        EXPECT_EQ(shop.emu.Journal().Count(), 1u);
        const std::string doc = shop.LastDocument();
        EXPECT_TRUE(HasLine(doc, "           ZMIANA STAWEK PTU")) << doc;
        EXPECT_TRUE(HasRow(doc, "PTU A", "23,00 %")) << doc;
        // Type 0 wrote C as unused, so its printout shows REZERWA for C, while the other two types
        // print 5 %.
        EXPECT_TRUE(HasRow(doc, "PTU C", c.model.type == 0 ? "REZERWA" : "5,00 %")) << doc;
        // Only tables with more than four entries have an E row to print, so the four-entry format
        // must have none.
        EXPECT_EQ(HasRow(doc, "PTU E", "REZERWA"), c.count > 4) << doc;
        // A printer still in the middle of its printout would show a non-idle phase; Idle shows
        // SetVAT returned only after printing ended.
        EXPECT_EQ(shop.emu.Snapshot().job.phase, PrintJob::Phase::Idle) << "the driver waited";

        // The newer write commands are unknown to the older generations.
        for (uint8_t other : {0xD5, 0xD4, 0x44}) {
            // Each write command of another generation must be refused, so the check runs for the
            // two bytes that are not this case's own.
            if (other != c.write) {
                EXPECT_EQ(shop.Raw(other), driver::kNak) << int(other);
            }
        }
    }
}

// Rates may be written only while no receipt is open and the day's receipt counter is zero.
TEST(RateFlow, RatesChangeOnlyBeforeTheDaysFirstReceipt) {
    Shop shop(Model{7, 1});
    ASSERT_EQ(shop.connected, kOk);
    // Kept to prove that both refusals below left the table untouched.
    const Rates before = shop.emu.Snapshot().rates;
    const Rates wanted{2200, 700, 500, 0, kRateUnused, kRateUnused, kRateExempt};
    const Bytes wire{0x08, 0x98, 0x02, 0xBC, 0x01, 0xF4, 0, 0, 0x80, 0, 0x80, 0, 0x40, 0};

    // An open receipt blocks the write on the printer side, shown with a raw write that bypasses
    // the driver's own checks.
    ASSERT_EQ(ReceiptBegin(shop.d), kOk);
    EXPECT_EQ(shop.Raw(0xD5, wire), driver::kNak) << "not while a receipt is open";
    ASSERT_EQ(shop.Sell("Chleb żytni", 1, 1, 0, 450), kOk);
    ASSERT_EQ(ReceiptEnd(shop.d, 0), kOk);

    int32_t count = 0;
    EXPECT_EQ(SetVAT(shop.d, count, wanted), kNonZeroReceiptCounter);
    EXPECT_EQ(shop.emu.CountOf(0xD5), 1u) << "the driver sent nothing";
    EXPECT_EQ(shop.Raw(0xD5, wire), driver::kNak) << "the printer refuses by itself too";
    EXPECT_EQ(shop.emu.Snapshot().rates, before);

    shop.emu.Update([](State &s) { s.receiptNumber = 0; }); // as after the daily report
    // With the counter back at zero the same rates are accepted and stored.
    EXPECT_EQ(SetVAT(shop.d, count, wanted), kOk);
    EXPECT_EQ(shop.emu.Snapshot().rates, wanted);
}

// ---------------------------------------------------------------- receipts

TEST(ReceiptFlow, AWholeReceiptIsPrintedAsTheShopsReceipt) {
    // Each row is one printer generation; the same four items and 10 % discount must produce the
    // same printout totals on all of them.
    const struct {
        Model model;
        bool formF;          // the sample receipt's frame of the pharmacy printers
        uint8_t itemCommand; // 0x06 short or 51-byte frame, 0x05 long frame
        bool extras;         // packages, subtotal, payments and totals
    } cases[] = {
        {{10, 2}, false, 0x05, false}, {{3, 4}, false, 0x06, true},  {{7, 1}, false, 0x06, true},
        {{8, 2}, true, 0x06, true},    {{0, 0}, false, 0x06, false},
    };
    // A new Shop per case, so the receipt is always number 1 and the journal holds only this
    // receipt.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.model.type));
        Shop shop(c.model);
        ASSERT_EQ(shop.connected, kOk);
        Driver &d = shop.d;
        // Payments are 23,16 by card and 50,00 in cash with 30,00 change: 2316 + 5000 − 3000 =
        // 4316, the discounted total.
        ASSERT_EQ(FillPayment(d, 1, "Karta", 2316, 0), kOk);
        ASSERT_EQ(FillPayment(d, 2, text::Utf8ToCp1250("Gotówka"), 5000, 3000), kOk);
        int32_t free = 0;
        // The free line set here is the footer expected in the printout below.
        ASSERT_EQ(FillLines(d, 0, text::Utf8ToCp1250("Dziękujemy za zakupy!"), free), kOk);

        ASSERT_EQ(ReceiptBegin(d), kOk);
        // Items 1 and 4 sell and then void one loaf: A is 2 × 450 − 450 = 450, B is 1,250 × 29,99
        // = 37,4875 rounded up to 3749, G is 3 × 199 = 597.
        EXPECT_EQ(shop.Sell("Chleb żytni", 1, 2, 0, 450, 1, "szt", c.formF), kOk);
        EXPECT_EQ(shop.Sell("Ser żółty gouda", 2, 1250, 3, 2999, 1, "kg", c.formF), kOk);
        EXPECT_EQ(shop.Sell("Woda mineralna", 7, 3, 0, 199, 1, "szt", c.formF), kOk);
        EXPECT_EQ(shop.Sell("Chleb żytni", 1, 1, 0, 450, 2, "szt", c.formF), kOk);
        if (c.extras) {
            EXPECT_EQ(PackageItem(d, 0, 7, 2, 100), kOk);
            EXPECT_EQ(PrintSubtotal(d), kOk);
        }
        // A 450, B 3749, G 597 less 10 %: 405 + 3374 + 537.
        ASSERT_EQ(ReceiptEnd(d, 10), kOk);

        // All four items, the void included, travel in the generation's item command.
        EXPECT_EQ(shop.emu.CountOf(c.itemCommand), 4u);
        // The other item command must not appear at all, so no generation mixes frame forms.
        EXPECT_EQ(shop.emu.CountOf(c.itemCommand == 0x05 ? 0x06 : 0x05), 0u);
        ASSERT_EQ(shop.emu.Journal().Count(), 1u);
        const std::string doc = shop.LastDocument();
        EXPECT_TRUE(HasLine(doc, "       SKLEP SPOŻYWCZY \"POD LIPĄ\"")) << doc;
        EXPECT_TRUE(HasLine(doc, "            PARAGON FISKALNY")) << doc;
        EXPECT_TRUE(HasLine(doc, "Chleb żytni")) << doc;
        EXPECT_TRUE(HasRow(doc, "  2 szt x 4,50", "9,00 A")) << doc;
        EXPECT_TRUE(HasLine(doc, "Ser żółty gouda")) << doc;
        EXPECT_TRUE(HasRow(doc, "  1,250 kg x 29,99", "37,49 B")) << doc;
        EXPECT_TRUE(HasRow(doc, "  3 szt x 1,99", "5,97 G")) << doc;
        EXPECT_TRUE(HasLine(doc, "STORNO Chleb żytni")) << doc;
        EXPECT_TRUE(HasRow(doc, "  1 szt x 4,50", "-4,50 A")) << doc;
        EXPECT_TRUE(HasRow(doc, "RABAT 10 %", "-4,80")) << doc;
        EXPECT_TRUE(HasRow(doc, "SPRZEDAŻ OPODATK. A", "4,05")) << doc;
        EXPECT_TRUE(HasRow(doc, "PTU A 23,00 %", "0,76")) << doc;
        EXPECT_TRUE(HasRow(doc, "PTU B 8,00 %", "2,50")) << doc;
        EXPECT_TRUE(HasRow(doc, "SPRZEDAŻ ZWOLNIONA G", "5,37")) << doc;
        // Tax sums 0,76 for A and 2,50 for B add up to 3,26; G is exempt and adds nothing.
        EXPECT_TRUE(HasRow(doc, "SUMA PTU", "3,26")) << doc;
        // Gross 450 + 3749 + 597 = 4796, less the 10 % per rate (405, 3374, 537) gives 4316, and
        // 4796 − 4316 = 480 is the RABAT line.
        EXPECT_TRUE(HasRow(doc, "SUMA PLN", "43,16")) << doc;
        EXPECT_TRUE(HasLine(doc, "Dziękujemy za zakupy!")) << doc;
        // Payments, packages and subtotals only reach the printers that keep them.
        EXPECT_EQ(HasRow(doc, "Karta", "23,16"), c.extras) << doc;
        EXPECT_EQ(HasRow(doc, "Gotówka", "50,00"), c.extras) << doc;
        EXPECT_EQ(HasRow(doc, "RESZTA", "30,00"), c.extras) << doc;
        EXPECT_EQ(HasRow(doc, "OPAKOWANIE NR 7 WYDANE 2 szt.", "1,00"), c.extras) << doc;
        // The subtotal is printed before the discount, so it shows the gross 47,96.
        EXPECT_EQ(HasRow(doc, "PODSUMA", "47,96"), c.extras) << doc;
        const auto lines = Lines(doc);
        ASSERT_GE(lines.size(), 2u);
        // The second-to-last line opens with the receipt number and the last carries the model
        // name, so both checks depend on the footer's order.
        EXPECT_EQ(lines[lines.size() - 2].rfind("PARAGON NR 1 ", 0), 0u) << doc;
        EXPECT_NE(lines.back().find(ModelName(c.model.type)), std::string::npos) << doc;

        EXPECT_EQ(shop.emu.Snapshot().job.phase, PrintJob::Phase::Idle) << "the driver waited";
        int32_t number = 0;
        EXPECT_EQ(ReadLastReceiptNumber(d, number), kOk);
        EXPECT_EQ(number, 1);
        // The running totals are read only where the printer keeps them; the per-letter values
        // equal the discounted sums, not the gross ones.
        if (c.extras) {
            std::string suma;
            EXPECT_EQ(ReadTotal(d, suma), kOk);
            EXPECT_EQ(suma, "4316");
            const std::pair<const char *, const char *> letters[] = {
                {"A", "405"}, {"B", "3374"}, {"G", "537"}};
            for (const auto &[letter, value] : letters) {
                EXPECT_EQ(ReadSelTotal(d, letter, suma), kOk);
                EXPECT_EQ(suma, value) << letter;
            }
        }
    }
}

TEST(ReceiptFlow, OpenOrNotTheReceiptShowsInTheAnswers) {
    Shop shop(Model{3, 4});
    ASSERT_EQ(shop.connected, kOk);
    // Closing with no receipt open is refused with its own result, not a plain NAK.
    EXPECT_EQ(shop.Raw(0x24), kReceiptNotOpen) << "no receipt to close";
    // A package is answered after its data: 101, no receipt begun.
    shop.d.ex.SendBuffer.fill(' ');
    // ExchangeEx is used because the package command answers only after its data; the blank send
    // buffer supplies that data.
    shop.d.ex.ExchangeEx(0x17, 0, 1, 10);
    EXPECT_EQ(shop.d.ex.LastResult, kOk);
    EXPECT_EQ(shop.d.ex.AnswerBuffer[0], 101);
    ASSERT_EQ(ReceiptBegin(shop.d), kOk);
    // A second begin while a receipt is open is refused.
    EXPECT_EQ(shop.Raw(0x21), driver::kNak) << "already open";
    // After a cancel the driver and printer both accept a new begin, which proves the receipt was
    // really closed.
    EXPECT_EQ(ReceiptCancel(shop.d), kOk);
    EXPECT_EQ(ReceiptBegin(shop.d), kOk) << "the cancel ended it";
    EXPECT_EQ(ReceiptCancel(shop.d), kOk);
}

// Only a cancelled receipt that holds items is printed and counted; empty ones, cancelled or
// closed, leave neither a document nor a count.
TEST(ReceiptFlow, CancelPrintsWhatWasSoldAndEmptyReceiptsLeaveNoTrace) {
    const struct {
        const char *name;
        bool close; // ReceiptEnd rather than ReceiptCancel
        int items;
        bool printed;
    } cases[] = {
        {"cancel after an item", false, 1, true},
        {"cancel of an empty receipt", false, 0, false},
        {"close of an empty receipt", true, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop(Model{10, 1});
        ASSERT_EQ(shop.connected, kOk);
        ASSERT_EQ(ReceiptBegin(shop.d), kOk);
        // The item count decides whether a cancelled receipt has anything to print.
        for (int i = 0; i < c.items; ++i)
            ASSERT_EQ(shop.Sell("Chleb żytni", 1, 1, 0, 450), kOk);
        // The printer refuses to end an empty receipt (NAK), which the driver takes as done.
        EXPECT_EQ(c.close ? ReceiptEnd(shop.d, 0) : ReceiptCancel(shop.d), kOk);
        // The driver's flag is cleared in every case, including the close the printer refused.
        EXPECT_FALSE(shop.d.ReceiptOpen);
        const State s = shop.emu.Snapshot();
        EXPECT_FALSE(s.receipt.open);
        EXPECT_FALSE(s.receiptCancelled) << "cancelled on command, not by the printer";
        // A cancelled receipt takes no number, so the counter stays at zero.
        EXPECT_EQ(s.receiptNumber, 0);
        // The day counter of cancelled receipts (the clock shift's check) counts real ones only.
        EXPECT_EQ(s.reportsClock.receiptsCancelled, c.printed ? 1u : 0u);
        EXPECT_EQ(shop.emu.Journal().Count(), c.printed ? 1u : 0u);
        if (c.printed) {
            const std::string doc = shop.LastDocument();
            EXPECT_TRUE(HasLine(doc, "Chleb żytni")) << doc;
            EXPECT_TRUE(HasLine(doc, "           PARAGON ANULOWANY")) << doc;
            EXPECT_EQ(doc.find("SUMA"), std::string::npos) << doc;
        }
        EXPECT_EQ(ReceiptBegin(shop.d), kOk);
        EXPECT_EQ(ReceiptCancel(shop.d), kOk);
    }
}

// ------------------------------------------------- the printer gives up a receipt

TEST(ReceiptFlow, PrinterGivesTheReceiptUpAndTheDriverLearnsIt) {
    // Each case disturbs one receipt in a different way; all end with the receipt cancelled by the
    // printer, and the status bytes record why.
    const struct {
        const char *name;
        // Runs after one item has been sold and before ReceiptEnd, so the cancellation always
        // follows a real sale.
        void (*act)(Shop &);
        int32_t result; // of ReceiptEnd
        uint8_t reason; // status 80
    } cases[] = {
        {"a total that is not the printer's sum", [](Shop &s) { s.d.Receipt.RateCounters[0] += 1; },
         kReceiptCancelled, kCancelWrongTotal},
        {"an item under a rate not in use",
         [](Shop &s) { EXPECT_EQ(s.Sell("Sok jabłkowy", 5, 1, 0, 300), kOk); }, kReceiptCancelled,
         kCancelBadEntry},
        {"a void of more than was sold",
         [](Shop &s) { EXPECT_EQ(s.Sell("Woda mineralna", 7, 1, 0, 199, 2), kOk); },
         kReceiptCancelled, kCancelBadEntry},
        {"the printer's own fault",
         [](Shop &s) {
             // The item goes unanswered: an answered exchange makes sure it has been taken.
             uint8_t s149 = 0;
             // Any answered command works here; it guarantees the unanswered item was processed
             // before the fault is injected.
             ASSERT_EQ(ReadStatus(s.d, 149, s149), kOk);
             s.emu.Faults().CancelReceipt();
         },
         kReceiptCancelled, kCancelFault},
        {"the close refused", [](Shop &s) { s.emu.Faults().NakNextClose(); }, driver::kNak,
         kCancelClose},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop(Model{10, 2});
        ASSERT_EQ(shop.connected, kOk);
        ASSERT_EQ(ReceiptBegin(shop.d), kOk);
        ASSERT_EQ(shop.Sell("Chleb żytni", 1, 2, 0, 450), kOk);
        // The first case raises the driver's own counter for A, so the total it sends at the close
        // no longer matches the printer's sum.
        c.act(shop);
        EXPECT_EQ(ReceiptEnd(shop.d, 0), c.result);
        EXPECT_FALSE(shop.d.ReceiptOpen);

        StatusRecord status;
        ASSERT_EQ(ReadStatusBytes(shop.d, status), kOk);
        // Status bit 0x10 of S85 reports the cancellation, and S80 gives the case's reason code.
        EXPECT_EQ(status.S85 & 0x10, 0x10) << "receipt cancelled";
        EXPECT_EQ(status.S80, c.reason);
        const State s = shop.emu.Snapshot();
        EXPECT_FALSE(s.receipt.open);
        EXPECT_EQ(s.receiptNumber, 0);
        const std::string doc = shop.LastDocument();
        EXPECT_TRUE(HasLine(doc, "Chleb żytni")) << doc;
        EXPECT_TRUE(HasLine(doc, "           PARAGON ANULOWANY")) << doc;

        // The next receipt starts clean.
        ASSERT_EQ(ReceiptBegin(shop.d), kOk);
        // Beginning a new receipt clears the cancellation bit, so it describes only the last
        // receipt.
        ASSERT_EQ(ReadStatusBytes(shop.d, status), kOk);
        EXPECT_EQ(status.S85 & 0x10, 0);
        ASSERT_EQ(shop.Sell("Chleb żytni", 1, 1, 0, 450), kOk);
        EXPECT_EQ(ReceiptEnd(shop.d, 0), kOk);
        // The first receipt actually closed gets number 1, because the cancelled one took no
        // number.
        EXPECT_EQ(shop.emu.Snapshot().receiptNumber, 1);
    }
}

// A receipt dropped by the printer before or at its first item still counts as a cancelled receipt
// and is printed as one.
TEST(ReceiptFlow, ReceiptGivenUpAtItsFirstItemIsACancelledReceipt) {
    const struct {
        const char *name;
        void (*act)(Shop &);
    } cases[] = {
        {"an item under a rate not in use",
         [](Shop &s) { EXPECT_EQ(s.Sell("Sok jabłkowy", 5, 1, 0, 300), kOk); }},
        {"a void of what was not sold",
         [](Shop &s) { EXPECT_EQ(s.Sell("Woda mineralna", 1, 1, 0, 199, 2), kOk); }},
        {"the printer's own fault, before any item", [](Shop &s) { s.emu.Faults().CancelReceipt(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop(Model{10, 2});
        ASSERT_EQ(shop.connected, kOk);
        ASSERT_EQ(ReceiptBegin(shop.d), kOk);
        // The second case voids an item under A when nothing has been sold under A, so the void
        // exceeds the sale.
        c.act(shop);
        EXPECT_EQ(ReceiptEnd(shop.d, 0), kReceiptCancelled);
        // The printer already closed the receipt, so the driver's later cancel succeeds without
        // adding a second cancelled receipt.
        EXPECT_EQ(ReceiptCancel(shop.d), kOk) << "not recorded";
        EXPECT_EQ(shop.emu.Snapshot().reportsClock.receiptsCancelled, 1u);
        ASSERT_EQ(shop.emu.Journal().Count(), 1u);
        EXPECT_TRUE(HasLine(shop.LastDocument(), "           PARAGON ANULOWANY"))
            << shop.LastDocument();

        // The daily report then lists the one cancelled receipt.
        EXPECT_EQ(DailyReport(shop.d, 1), kOk);
        EXPECT_TRUE(HasRow(shop.LastDocument(), "PARAGONY ANULOWANE", "1")) << shop.LastDocument();
    }
}

// A receipt that runs out of paper is closed and numbered on the printer, but its printout waits
// until paper is loaded and printing is resumed.
TEST(ReceiptFlow, PaperRunningOutInAReceiptStopsItsPrintoutUntilResumed) {
    const struct {
        const char *name;
        void (*arm)(FaultControl);
    } cases[] = {
        {"at the second item", [](FaultControl f) { f.PaperOutAtItem(2); }},
        {"while the receipt prints", [](FaultControl f) { f.PaperOutDuringNextJob(1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop(Model{7, 2});
        ASSERT_EQ(shop.connected, kOk);
        // Faults are armed before the receipt begins, one triggered by the item count and the
        // other by the printout job.
        c.arm(shop.emu.Faults());
        ASSERT_EQ(ReceiptBegin(shop.d), kOk);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(shop.Sell("Chleb żytni", 1, 1, 0, 450), kOk);
        // Either way ReceiptEnd reports no paper while the close itself has been recorded.
        EXPECT_EQ(ReceiptEnd(shop.d, 0), kNoPaper);
        EXPECT_FALSE(shop.d.ReceiptOpen) << "the printer closed it; only the printout stands";
        State s = shop.emu.Snapshot();
        EXPECT_FALSE(s.paper);
        // The number is already taken: the receipt counts as closed, not cancelled.
        EXPECT_EQ(s.receiptNumber, 1);
        EXPECT_NE(s.job.phase, PrintJob::Phase::Idle);
        // Resuming without paper fails again and leaves the job waiting.
        EXPECT_EQ(PrintResume(shop.d), kNoPaper);

        // After paper is loaded, one resume finishes the printout; three loaves at 4,50 give the
        // 13,50 total.
        shop.emu.LoadPaper();
        EXPECT_EQ(PrintResume(shop.d), kOk);
        s = shop.emu.Snapshot();
        EXPECT_EQ(s.job.phase, PrintJob::Phase::Idle);
        EXPECT_TRUE(HasRow(shop.LastDocument(), "SUMA PLN", "13,50"));
    }
}

} // namespace
} // namespace kolta::emu
