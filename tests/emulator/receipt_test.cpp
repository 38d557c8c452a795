// The emulator's receipt arithmetic, its reading of the driver's frames, the
// rate tables it stores and the words of its printouts: pure, without a line.
#include <gtest/gtest.h>

#include "common/cp1250.h"
#include "driver/payments.h"
#include "driver/receipts.h"
#include "emulator/printouts.h"
#include "emulator/receipt.h"
#include "emulator/state.h"

namespace kolta::emu {
namespace {

TEST(ReceiptFrames, WireRatesMapToTheirLetters) {
    // Pairs of a wire rate byte and the letter index it maps to, A = 0 through G = 6; 0 and 8 lie
    // outside the 1..7 range and map to none.
    const std::pair<uint8_t, std::optional<std::size_t>> cases[] = {
        {1, 0},
        {2, 1},
        {3, 2},
        {4, 3},
        {5, 6},
        {6, 4},
        {7, 5},
        {0, std::nullopt},
        {8, std::nullopt},
    };
    // Wire 5 is G while 6 and 7 are E and F, so the order on the wire differs from the letter
    // order.
    for (const auto &[wire, letter] : cases)
        EXPECT_EQ(LetterOfWireRate(wire), letter) << int(wire);
    // The driver's rate numbers 1..7 are the letters A..G once on the wire.
    for (int32_t stawka = 1; stawka <= 7; ++stawka)
        EXPECT_EQ(LetterOfWireRate(driver::WireRate(stawka)), std::size_t(stawka - 1));
}

// Each frame form, for both a sale (typ 1) and a void, is built by the driver and parsed back by
// the emulator field by field.
TEST(ReceiptFrames, ItemFramesAsTheDriverBuildsThemAreReadBack) {
    const std::string name = text::Utf8ToCp1250("Ser żółty gouda");
    const std::string unit = text::Utf8ToCp1250("kg");
    const struct {
        driver::ItemForm driverForm;
        ItemForm form;
    } forms[] = {{driver::ItemForm::Short, ItemForm::Short},
                 {driver::ItemForm::Long, ItemForm::Long},
                 {driver::ItemForm::F, ItemForm::F}};
    for (const auto &f : forms) {
        for (int32_t typ : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "form " << int(f.form) << ", typ " << typ);
            driver::Item item;
            item.Typ = typ;
            item.Nazwa = name;
            // Rate 6 is the driver's number for F, which the check on the wire rate below expects.
            item.Stawka = 6;
            item.Komunikat = 3;
            item.Ilosc = 1250;
            item.MP = 3;
            item.Jedn = unit;
            item.Cena = 2999;
            // 3749 equals ItemValue(1250, 3, 2999), the value the emulator computes for this item.
            item.Wartosc = 3749;
            const Bytes frame = [&] {
                auto v = driver::ItemFrame(item, f.driverForm);
                return Bytes(v.begin(), v.end());
            }();
            // The frame must be exactly the form's fixed size, so ParseItemFrame can tell the
            // forms apart by length.
            ASSERT_EQ(frame.size(), FrameSize(f.form));
            const auto read = ParseItemFrame(frame, f.form);
            // The name and unit are compared in UTF-8, so parsing converts them back from
            // Windows-1250.
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->isVoid, typ != 1);
            EXPECT_EQ(read->name, "Ser żółty gouda");
            EXPECT_EQ(read->quantity, 1250u);
            EXPECT_EQ(read->decimals, 3);
            EXPECT_EQ(read->unit, "kg");
            EXPECT_EQ(read->price, 2999u);
            EXPECT_EQ(LetterOfWireRate(read->wireRate), 5u) << "F";
            EXPECT_EQ(read->value, 3749u);
            // Cut short or with its ESC displaced, it is no item frame.
            for (std::size_t n = 0; n < frame.size(); ++n)
                EXPECT_FALSE(ParseItemFrame(Bytes(frame.begin(), frame.begin() + n), f.form)) << n;
            // A valid frame of one form must be refused when read as either of the other two.
            for (ItemForm other : {ItemForm::Short, ItemForm::Long, ItemForm::F}) {
                if (other != f.form) {
                    EXPECT_FALSE(ParseItemFrame(frame, other));
                }
            }
        }
    }
}

TEST(ReceiptFrames, PackagePaymentAndLineFramesAreReadBack) {
    const struct {
        int32_t param;
        bool isVoid, returned;
    } packages[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
    // Parameter bit 1 marks a void and bit 0 a returned package, per the four rows above.
    for (const auto &c : packages) {
        const auto v = driver::PackageFrame(c.param, 12, 3, 150);
        const auto p = ParsePackageFrame(Bytes(v.begin(), v.end()));
        ASSERT_TRUE(p.has_value()) << c.param;
        EXPECT_EQ(p->isVoid, c.isVoid);
        EXPECT_EQ(p->returned, c.returned);
        EXPECT_EQ(p->number, 12);
        EXPECT_EQ(p->count, 3);
        EXPECT_EQ(p->amount, 150u);
    }
    // A malformed package frame must be refused instead of read with default fields.
    EXPECT_FALSE(ParsePackageFrame(Bytes{' ', 'X', 0, 0, 0, 0, 0, 0, 0, 0}));

    const auto pv = driver::PaymentFrame(2, text::Utf8ToCp1250("Bon żywnościo"), 123456);
    const auto payment = ParsePaymentFrame(Bytes(pv.begin(), pv.end()));
    ASSERT_TRUE(payment.has_value());
    EXPECT_EQ(payment->slot, 2);
    EXPECT_EQ(payment->name, "Bon żywnościo");
    EXPECT_EQ(payment->amount, 123456u);
    // Slot bytes 0 and 5 are refused while slot 2 above is accepted.
    for (uint8_t slot : {0, 5}) {
        Bytes bad(pv.begin(), pv.end());
        bad[0] = slot;
        EXPECT_FALSE(ParsePaymentFrame(bad)) << int(slot);
    }

    auto lv = driver::LineFrame(15, text::Utf8ToCp1250("Dziękujemy!"));
    ASSERT_EQ(lv.back(), '\n');
    // The driver's frame ends in a line feed the printer stops at, so the parser gets the bytes
    // before it.
    lv.pop_back(); // the printer reads up to the line feed
    const auto line = ParseLineFrame(Bytes(lv.begin(), lv.end()));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->kind, 15);
    EXPECT_EQ(line->text, "Dziękujemy!");
    // Both a frame that does not start as expected and an empty frame are refused.
    EXPECT_FALSE(ParseLineFrame(Bytes{'@', 'x'}));
    EXPECT_FALSE(ParseLineFrame(Bytes{}));
}

// Item values round ties up, discounts round ties down, and values that need 64 bits do not wrap.
TEST(ReceiptArithmetic, ValuesRoundHalfUpAndDiscountsHalfDown) {
    EXPECT_EQ(ItemValue(1500, 3, 199), 299u); // 298.5
    EXPECT_EQ(ItemValue(1, 0, 1), 1u);
    EXPECT_EQ(ItemValue(1250, 3, 2999), 3749u);                 // 3748.75
    // 9999999 × 999999999 is about 10¹⁶, well past 32 bits; divided by 10⁴ it gives 999999899000.
    EXPECT_EQ(ItemValue(9999999, 4, 999999999), 999999899000u); // no overflow
    const struct {
        uint64_t total;
        int percent;
        uint64_t discounted;
    } cases[] = {
        {1005, 10, 904}, // 904.5
        {1017, 30, 712}, // 711.9
        {3, 50, 1},      {1, 50, 0}, {1005, 0, 1005}, {1005, 100, 1005},
    };
    // A percent of 0 or 100 leaves the total unchanged, as the last two rows show.
    for (const auto &c : cases)
        EXPECT_EQ(Discounted(c.total, c.percent), c.discounted) << c.total << " " << c.percent;

    Receipt r;
    r.totals = {3, 1, 0, 0, 0, 0, 0};
    r.discount = 50;
    // The discount applies per rate and then sums: 3 → 1 (1,5 down) and 1 → 0 (0,5 down) give 1,
    // where discounting the gross 4 would give 2.
    EXPECT_EQ(ReceiptSum(r), 1u);
    EXPECT_EQ(GrossSum(r), 4u);
    // The printer's sum agrees with the one the driver sends.
    r.totals = {450, 3749, 0, 0, 0, 0, 597};
    r.discount = 10;
    std::array<uint32_t, 7> counters{450, 3749, 0, 0, 0, 0, 597};
    // 450, 3749 and 597 at 10 % give 405 + 3374 + 537 = 4316 on both sides.
    EXPECT_EQ(ReceiptSum(r), driver::ReceiptSum(counters, 10));
}

TEST(RateTables, WrittenTablesDecodeAsTheFormatKeepsThem) {
    const struct {
        RateFormat format;
        Bytes wire;
        std::optional<std::vector<uint32_t>> rates;
    } cases[] = {
        {RateFormat::Seven,
         {0x08, 0xFC, 0x03, 0x20, 0x01, 0xF4, 0x00, 0x00, 0x80, 0x00, 0xFF, 0xFF, 0x40, 0x00},
         std::vector<uint32_t>{2300, 800, 500, 0, kRateUnused, kRateUnused, kRateExempt}},
        {RateFormat::Seven, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x01}, std::nullopt},
        {RateFormat::Seven, {0, 0}, std::nullopt},
        {RateFormat::Six,
         {0x08, 0xFC, 0x27, 0x10, 0xFF, 0x00, 0, 0, 0, 0, 0, 0},
         std::vector<uint32_t>{2300, kRateExempt, kRateUnused, 0, 0, 0}},
        {RateFormat::Six, {0x27, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
        {RateFormat::Four,
         {22, 100, 0, 255},
         std::vector<uint32_t>{2200, kRateExempt, 0, kRateUnused}},
        {RateFormat::Four, {101, 0, 0, 0}, std::nullopt},
    };
    // Bad values and wrong lengths return nullopt rather than a partly filled table.
    for (const auto &c : cases)
        EXPECT_EQ(DecodeRates(c.wire, c.format), c.rates) << int(c.format) << " " << c.wire.size();

    // What the printer stores it reads back in the same bytes.
    for (uint8_t type : {0, 1, 10}) {
        State s = State::For({type, 1});
        const RateFormat f = RateFormatOf(type);
        const auto decoded = DecodeRates(EncodeRates(s, f), f);
        ASSERT_TRUE(decoded.has_value()) << int(type);
        // Only as many entries as the format holds are compared, taken from the start of the
        // stored table.
        EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), s.rates.begin())) << int(type);
    }
}

// RateOf gives no rate for an unused letter, so an item under it cannot be booked.
TEST(RateTables, ItemsAreBookedOnlyUnderRatesInUse) {
    State seven = State::For({10, 1}); // A 23, B 8, C 5, D 0, E and F not in use, G exempt
    EXPECT_EQ(RateOf(seven, 0), 2300u);
    EXPECT_EQ(RateOf(seven, 3), 0u);
    EXPECT_FALSE(RateOf(seven, 4));
    EXPECT_EQ(RateOf(seven, 6), kRateExempt);
    seven.rates[6] = kRateUnused;
    EXPECT_FALSE(RateOf(seven, 6));

    // The four-entry format has no E or F, and G is exempt whatever the table holds, even after it
    // is marked unused.
    State four = State::For({0, 0}); // A..D in the table; G sells exempt goods
    four.rates[6] = kRateUnused;
    EXPECT_EQ(RateOf(four, 6), kRateExempt);
    EXPECT_FALSE(RateOf(four, 4));
    EXPECT_FALSE(RateOf(four, 5));
}

TEST(Printouts, NumbersAsTheReceiptShowsThem) {
    // Amounts are in grosze, shown with a comma and two decimals; negatives keep their sign.
    EXPECT_EQ(Money(0), "0,00");
    EXPECT_EQ(Money(5), "0,05");
    EXPECT_EQ(Money(4316), "43,16");
    EXPECT_EQ(Money(-480), "-4,80");
    // Quantity puts the comma `decimals` places from the right and pads with leading zeros, so 5
    // with three decimals is 0,005.
    EXPECT_EQ(Quantity(2, 0), "2");
    EXPECT_EQ(Quantity(1250, 3), "1,250");
    EXPECT_EQ(Quantity(5, 3), "0,005");
    EXPECT_EQ(RateText(2300), "23,00 %");
    EXPECT_EQ(RateText(kRateExempt), "ZWOLNIONA");
    EXPECT_EQ(RateText(kRateUnused), "REZERWA");
}

} // namespace
} // namespace kolta::emu
