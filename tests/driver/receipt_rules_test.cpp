// The pure parts of receipts: rate numbers on the wire, significant
// characters, item values and discounts, the argument checks and the frames.
#include <gtest/gtest.h>

#include <limits>

#include "common/cp1250.h"
#include "driver/receipts.h"
#include "driver/results.h"

namespace kolta::driver {
namespace {

using Bytes = std::vector<uint8_t>;
using text::Cp1250;

// Splits a value into four bytes, least significant first: 0x01020304 gives {4, 3, 2, 1}. This is
// the order in which the frames below carry their 32-bit fields.
Bytes LE32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// Joins the pieces in the order given, so an expected frame can be written out field by field.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes the bytes of the string as they stand, with no code-page conversion, so it is only used
// for plain ASCII fields.
Bytes Text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// The driver's rates 1 to 4 go out unchanged, and 5, 6 and 7 go out as 6, 7 and 5. Values outside
// 1 to 8 go out as their low byte: 0x109 gives 9 and -1 gives 0xFF.
TEST(ReceiptRules, RateNumberOnTheWire) {
    const std::pair<int32_t, uint8_t> cases[] = {
        {1, 1}, {2, 2}, {3, 3}, {4, 4},     {5, 6},     {6, 7},
        {7, 5}, {0, 0}, {8, 8}, {0x109, 9}, {-1, 0xFF},
    };
    for (auto [stawka, wire] : cases)
        EXPECT_EQ(WireRate(stawka), wire) << stawka;
}

// Only the first 28 bytes are examined. Digits, ASCII letters, the Polish letters of code page
// 1250 and the marks in the fourth case count; a space and the other punctuation do not. A zero
// byte does not end the count: "AB\0CD" gives 4.
TEST(ReceiptRules, SignificantCharactersInTheFirst28) {
    const struct {
        std::string name;
        int32_t count;
    } cases[] = {
        {"Mleko 3,2% 1", 10}, // 11 characters, one space
        {"", 0},
        {std::string(40, 'X'), 28},               // only 28 count
        {"%,./\\09AZaz", 11},                     // every kind of significant character
        {"!\"#$&'()*+-:;<=>?@[]^_`{|}~", 0},      // none of these
        {Cp1250("ĄĆĘŁŃÓŚŹŻąćęłńóśźż").str(), 18}, // the Polish letters count
        {Cp1250("Š ť ž Ä é").str(), 0},           // other letters of the code page do not
        {std::string("AB\0CD", 5), 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CharsInArticleName(c.name), c.count) << c.name;
}

// The field width is passed in: 28 for the short form and 40 for the long one. Shorter names are
// padded with spaces and longer ones cut. Unlike the significant-character count, the name stops
// at its first zero byte.
TEST(ReceiptRules, NameIsPaddedOrCutToItsField) {
    EXPECT_EQ(ItemName("Sok", 28), "Sok" + std::string(25, ' '));
    EXPECT_EQ(ItemName("Sok", 40), "Sok" + std::string(37, ' '));
    const std::string fifty(50, 'N');
    EXPECT_EQ(ItemName(fifty, 28), std::string(28, 'N'));
    EXPECT_EQ(ItemName(fifty, 40), std::string(40, 'N'));
    EXPECT_EQ(ItemName(std::string("Chleb\0tostowy", 13), 28), "Chleb" + std::string(23, ' '))
        << "the name ends at its first zero byte";
}

// The value is ilosc × cena / 10^mp, and a remainder of exactly one half rounds up. For example,
// 1500 × 199 = 298500, and 298500 / 10^3 is 298.5, so the result is 299. In the last two cases a
// 32-bit product would overflow, so the value must be computed in 64 bits.
TEST(ReceiptRules, ItemValueRoundsAnExactHalfUp) {
    const struct {
        uint32_t ilosc;
        int32_t mp;
        uint32_t cena;
        uint64_t value;
    } cases[] = {
        {1500, 3, 199, 299}, // 298.5
        {1, 0, 1, 1},
        {1499, 3, 199, 298}, // 298.301
        {5, 1, 1, 1},        // 0.5
        {4, 1, 1, 0},        // 0.4
        {12345, 4, 3, 4},    // 3.7035
        {15, 4, 1000, 2},    // 1.5
        {14, 4, 1000, 1},    // 1.4
        // The product needs 64 bits.
        {9999999, 0, 999999999, 9999998990000001ull},
        {4294967295u, 4, 4294967295u, 1844674406511962ull}, // ...961.7025
    };
    for (const auto &c : cases)
        EXPECT_EQ(ItemValue(c.ilosc, c.mp, c.cena), c.value)
            << c.ilosc << " x " << c.cena << " / 10^" << c.mp;
}

// DiscountedTotal takes rabat percent off and keeps total × (100 − rabat) / 100. Only an exact
// half rounds down: 1005 × 90 / 100 = 904.5 gives 904, while 1017 × 70 / 100 = 711.9 gives 712. A
// rabat of 0, 100 or anything outside 1 to 99 leaves the total unchanged.
TEST(ReceiptRules, DiscountRoundsAnExactHalfDown) {
    const struct {
        uint32_t total;
        int32_t rabat;
        uint32_t discounted;
    } cases[] = {
        {1005, 10, 904}, // 904.5
        {1017, 30, 712}, // 711.9
        {1015, 10, 913}, // 913.5
        {3, 50, 1},      // 1.5
        {1, 50, 0},      // 0.5
        {1005, 0, 1005},
        {1005, 100, 1005},
        {1005, -5, 1005},
        {1005, 150, 1005},
        {1005, 99, 10},                // 10.05
        {4294967295u, 1, 4252017622u}, // 4252017622.05: the product needs 64 bits
    };
    for (const auto &c : cases)
        EXPECT_EQ(DiscountedTotal(c.total, c.rabat), c.discounted)
            << c.total << " less " << c.rabat;

    // ReceiptSum discounts each of the seven rate totals separately and then adds them. So 3 at 50
    // % gives 1 (1.5 rounds down) and 1 gives 0 (0.5 rounds down), for a sum of 1. The sum is
    // 32-bit: 4294967295 + 2 wraps to 1.
    EXPECT_EQ(ReceiptSum({3, 1, 0, 0, 0, 0, 0}, 50), 1u) << "each rate rounded on its own";
    EXPECT_EQ(ReceiptSum({1005, 0, 0, 0, 0, 0, 1017}, 0), 2022u);
    EXPECT_EQ(ReceiptSum({4294967295u, 2, 0, 0, 0, 0, 0}, 0), 1u)
        << "the sum wraps like the printer's";
}

// Types 0 to 3 take the short frame at any version. Type 7 takes it only below version 2, and
// every other type listed takes the long frame.
TEST(ReceiptRules, ShortFrameOnOlderModels) {
    const struct {
        uint8_t type;
        int32_t wersja;
        bool isShort;
    } cases[] = {
        {0, 0, true},  {1, 5, true},   {2, 0, true},   {3, 9, true},   {7, 1, true},
        {7, 2, false}, {4, 0, false},  {5, 0, false},  {6, 0, false},  {8, 0, false},
        {9, 0, false}, {10, 0, false}, {11, 0, false}, {12, 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UsesShortFrame(c.type, c.wersja), c.isShort)
            << "type " << int(c.type) << " version " << c.wersja;
}

// Builds an item that passes CheckItem on every type and form used below. Each case can then
// change a single field, so any refusal belongs to that field.
Item Valid() {
    Item item;
    item.Nazwa = "Chleb razowy 500g";
    item.Stawka = 1;
    item.Komunikat = 0;
    item.Ilosc = 1;
    item.MP = 0;
    item.Jedn = "szt";
    item.Cena = 100;
    return item;
}

// The name's significant characters are counted only within the form's own field: 28 bytes for the
// short form and 40 for the long one. Control bytes are looked for only in the bytes that will be
// sent, meaning the name's field and the unit's first 4 bytes up to its zero. A given Wartosc is
// checked only against the maximum, never against Ilosc × Cena.
TEST(ReceiptRules, ArgumentsOutOfThePrintersRangeAreRefused) {
    struct Case {
        const char *what;
        uint8_t type;
        ItemForm form;
        void (*change)(Item &);
        int32_t expected;
    };
    const Case cases[] = {
        {"valid", 0, ItemForm::Short, [](Item &) {}, kOk},
        {"9 significant on type 0", 0, ItemForm::Short, [](Item &i) { i.Nazwa = "Chleb 5000"; },
         kTooFewSignificant},
        {"10 significant on type 0", 0, ItemForm::Short, [](Item &i) { i.Nazwa = "Chleb 50000"; },
         kOk},
        {"4 significant on type 3", 3, ItemForm::Short, [](Item &i) { i.Nazwa = "S o k 1"; },
         kTooFewSignificant},
        {"5 significant on type 3", 3, ItemForm::Short, [](Item &i) { i.Nazwa = "S o k 12"; }, kOk},
        {"5 significant on type 7", 7, ItemForm::Long, [](Item &i) { i.Nazwa = "Sok 12"; }, kOk},
        {"significant only past the short field", 7, ItemForm::Short,
         [](Item &i) { i.Nazwa = "                            Sok jablkowy"; }, kTooFewSignificant},
        {"the same in the long field", 7, ItemForm::Long,
         [](Item &i) { i.Nazwa = "                            Sok jablkowy"; }, kOk},
        {"Stawka 0", 7, ItemForm::Long, [](Item &i) { i.Stawka = 0; }, kBadStawka},
        {"Stawka 8", 7, ItemForm::Long, [](Item &i) { i.Stawka = 8; }, kBadStawka},
        {"Stawka 7 on type 7", 7, ItemForm::Long, [](Item &i) { i.Stawka = 7; }, kOk},
        {"Stawka 5 on type 0", 0, ItemForm::Short, [](Item &i) { i.Stawka = 5; }, kBadStawka},
        {"Stawka 6 on type 4", 4, ItemForm::Long, [](Item &i) { i.Stawka = 6; }, kBadStawka},
        {"Stawka 7 on type 4", 4, ItemForm::Long, [](Item &i) { i.Stawka = 7; }, kOk},
        {"Stawka 5 on type 1", 1, ItemForm::Short, [](Item &i) { i.Stawka = 5; }, kOk},
        {"Komunikat 8", 7, ItemForm::Long, [](Item &i) { i.Komunikat = 8; }, kBadKomunikat},
        {"Komunikat -1", 7, ItemForm::Long, [](Item &i) { i.Komunikat = -1; }, kBadKomunikat},
        {"Komunikat 7", 7, ItemForm::Long, [](Item &i) { i.Komunikat = 7; }, kOk},
        {"the 51-byte frame carries no Komunikat", 8, ItemForm::F, [](Item &i) { i.Komunikat = 9; },
         kOk},
        {"Ilosc 0", 7, ItemForm::Long, [](Item &i) { i.Ilosc = 0; }, kBadIlosc},
        {"Ilosc 9999999 on type 7", 7, ItemForm::Long, [](Item &i) { i.Ilosc = 9999999; }, kOk},
        {"Ilosc 10000000 on type 7", 7, ItemForm::Long, [](Item &i) { i.Ilosc = 10000000; },
         kBadIlosc},
        {"Ilosc 999999 on type 1", 1, ItemForm::Short, [](Item &i) { i.Ilosc = 999999; }, kOk},
        {"Ilosc 1000000 on type 1", 1, ItemForm::Short, [](Item &i) { i.Ilosc = 1000000; },
         kBadIlosc},
        {"Ilosc 1000000 on type 10", 10, ItemForm::Long, [](Item &i) { i.Ilosc = 1000000; },
         kBadIlosc},
        {"MP 5", 7, ItemForm::Long, [](Item &i) { i.MP = 5; }, kBadMP},
        {"MP -1", 7, ItemForm::Long, [](Item &i) { i.MP = -1; }, kBadMP},
        {"MP 4", 7, ItemForm::Long, [](Item &i) { i.MP = 4; }, kOk},
        {"Cena 0", 7, ItemForm::Long, [](Item &i) { i.Cena = 0; }, kBadCena},
        {"Cena 1000000000", 7, ItemForm::Long, [](Item &i) { i.Cena = 1000000000; }, kBadCena},
        {"Cena 999999999", 7, ItemForm::Long, [](Item &i) { i.Cena = 999999999; }, kOk},
        {"computed value over the maximum", 7, ItemForm::Long,
         [](Item &i) {
             // 2 × 500000000 = 1000000000, one more than the largest value the printer takes.
             i.Ilosc = 2;
             i.Cena = 500000000;
         },
         kItemValueTooHigh},
        {"computed value at the maximum", 7, ItemForm::Long,
         [](Item &i) {
             i.Ilosc = 1;
             i.Cena = 999999999;
         },
         kOk},
        {"given value over the maximum", 7, ItemForm::Long, [](Item &i) { i.Wartosc = 1000000000; },
         kItemValueTooHigh},
        {"given value other than computed", 7, ItemForm::Long, [](Item &i) { i.Wartosc = 12345; },
         kOk},
        // Control bytes would print the name on two lines or reach the printer as commands.
        {"line feed in the name", 7, ItemForm::Long, [](Item &i) { i.Nazwa = "Chleb\nrazowy"; },
         kParameterOutOfRange},
        {"tab in the name", 0, ItemForm::Short, [](Item &i) { i.Nazwa = "Chleb\trazowy 500"; },
         kParameterOutOfRange},
        {"ESC in the name", 7, ItemForm::Short, [](Item &i) { i.Nazwa = "Chleb razowy\x1B%"; },
         kParameterOutOfRange},
        {"a control byte past the field is not sent", 7, ItemForm::Short,
         [](Item &i) { i.Nazwa = "Chleb razowy                \n"; }, kOk},
        {"Polish letters are no control bytes", 7, ItemForm::Long,
         [](Item &i) { i.Nazwa = "\xAF\xF3\xB3ty ser \xA5\xB9\x8C\x9C"; }, kOk},
        {"line feed in the unit", 7, ItemForm::Long, [](Item &i) { i.Jedn = "k\ng"; }, kBadJedn},
        {"byte 31 in the unit", 7, ItemForm::F, [](Item &i) { i.Jedn = "\x1F"; },
         kBadJedn},
        {"a unit ends at its zero byte", 7, ItemForm::Long,
         [](Item &i) { i.Jedn = std::string_view("kg\0\x01", 4); }, kOk},
        {"a control byte past the unit's 4 characters is not sent", 7, ItemForm::Long,
         [](Item &i) { i.Jedn = "szt.\n"; }, kOk},
    };
    // Each case starts from a fresh Valid item, so changes never carry over between cases.
    for (const Case &c : cases) {
        Item item = Valid();
        c.change(item);
        EXPECT_EQ(CheckItem(item, c.type, c.form), c.expected) << c.what;
    }
}

// A Wartosc left at its default gives the computed value, which here is 1500 × 199 / 10^3 = 298.5,
// rounded up to 299. A Wartosc that has been set is sent as it is.
TEST(ReceiptRules, ValueSentIsTheGivenOneOrTheComputedOne) {
    Item item = Valid();
    item.Ilosc = 1500;
    item.MP = 3;
    item.Cena = 199;
    EXPECT_EQ(ValueToSend(item), 299u);
    item.Wartosc = 300;
    EXPECT_EQ(ValueToSend(item), 300u);
}

// The short frame is laid out as: a sign byte (a space for a sale), the 28-byte name, Komunikat as
// an ASCII digit, Ilosc, MP, the unit padded to 4, Cena, ESC followed by the wire rate (Stawka 7
// becomes 5), and the value. That is 1+28+1+4+1+4+4+2+4 = 49 bytes. The long frame only widens the
// name to 40, giving 61.
TEST(ReceiptRules, ShortAndLongItemFrames) {
    static constexpr auto kName = Cp1250("Żółw");
    Item item;
    item.Typ = 1;
    item.Nazwa = kName.view();
    item.Stawka = 7;
    item.Komunikat = 3;
    item.Ilosc = 0x01020304;
    item.MP = 2;
    item.Jedn = "kg";
    item.Cena = 0x0A0B0C0D;
    item.Wartosc = 0x11223344;
    const Bytes tail = Concat(
        {LE32(0x01020304), {2}, Text("kg  "), LE32(0x0A0B0C0D), {0x1B, 5}, LE32(0x11223344)});
    const Bytes name = {0xBD, 0xA2, 0x88, 'w'}; // in code page 852

    const Bytes shortFrame = ItemFrame(item, ItemForm::Short);
    EXPECT_EQ(shortFrame, Concat({{' '}, name, Bytes(24, ' '), {'3'}, tail}));
    EXPECT_EQ(shortFrame.size(), 49u);

    // Typ 2 makes the sign byte '-'. A unit longer than 4 bytes is cut, so "opakowanie" is sent as
    // "opak".
    item.Typ = 2;
    item.Jedn = "opakowanie";
    const Bytes longFrame = ItemFrame(item, ItemForm::Long);
    EXPECT_EQ(longFrame.size(), 61u);
    EXPECT_EQ(longFrame[0], '-') << "a void";
    // In the long frame, the name occupies bytes 1 to 40, Komunikat byte 41, the unit bytes 47 to
    // 50, and ESC and the rate bytes 55 and 56.
    EXPECT_EQ(Bytes(longFrame.begin() + 1, longFrame.begin() + 41), Concat({name, Bytes(36, ' ')}));
    EXPECT_EQ(longFrame[41], '3');
    EXPECT_EQ(Bytes(longFrame.begin() + 47, longFrame.begin() + 51), Text("opak"));
    EXPECT_EQ(longFrame[55], 0x1B);
    EXPECT_EQ(longFrame[56], 5);

    // The unit stops at its zero byte, and the rest of its 4 bytes is filled with spaces.
    item.Jedn = std::string_view("kg\0x", 4);
    const Bytes cut = ItemFrame(item, ItemForm::Long);
    EXPECT_EQ(Bytes(cut.begin() + 47, cut.begin() + 51), Text("kg  ")) << "the unit ends at its zero";
}

// The F frame is laid out as: a sign, the 28-byte name, Ilosc, MP, the unit padded to 6, Cena, ESC
// with the wire rate (Stawka 5 becomes 6), the value, and a closing '0'. That makes
// 1+28+4+1+6+4+2+4+1 = 51 bytes. Komunikat 6 does not appear anywhere in it.
TEST(ReceiptRules, PharmacyItemFrame) {
    Item item;
    item.Typ = 0;
    item.Nazwa = "Aspiryna";
    item.Stawka = 5;
    item.Komunikat = 6;
    item.Ilosc = 2;
    item.MP = 0;
    item.Jedn = "op";
    item.Cena = 1250;
    item.Wartosc = 2500;
    EXPECT_EQ(ItemFrame(item, ItemForm::F), Concat({Text("-Aspiryna"),
                                                    Bytes(20, ' '),
                                                    LE32(2),
                                                    {0},
                                                    Text("op    "),
                                                    LE32(1250),
                                                    {0x1B, 6},
                                                    LE32(2500),
                                                    Text("0")}));
}

// Kinds 0 to 3 give a sign and a letter: " S", " Z", "-S" and "-Z". These are followed by Pole1
// and Pole2 as 16-bit little-endian values and then a 32-bit field, 10 bytes in all. Any other
// kind gives an empty frame.
TEST(ReceiptRules, PackageFrames) {
    EXPECT_EQ(PackageFrame(0, 0x10203, 0x7FFF, 0x01020304),
              Concat({Text(" S"), {0x03, 0x02}, {0xFF, 0x7F}, {4, 3, 2, 1}}))
        << "Pole1 and Pole2 keep their low 16 bits";
    EXPECT_EQ(PackageFrame(1, -1, 1, -1),
              Concat({Text(" Z"), {0xFF, 0xFF}, {1, 0}, LE32(0xFFFFFFFF)}));
    EXPECT_EQ(PackageFrame(2, 0, 0, 0).size(), 10u);
    EXPECT_EQ(PackageFrame(2, 0, 0, 0)[0], '-');
    EXPECT_EQ(PackageFrame(3, 0, 0, 0)[1], 'Z');
    EXPECT_TRUE(PackageFrame(4, 0, 0, 0).empty());
    EXPECT_TRUE(PackageFrame(-1, 0, 0, 0).empty());
}

// Five bytes are read least significant first into a 64-bit value. For example, {0x39, 0x30} is
// 0x3039, which is 12345.
TEST(ReceiptRules, FiveByteTotals) {
    const struct {
        std::array<uint8_t, 5> bytes;
        uint64_t value;
    } cases[] = {
        {{0, 0, 0, 0, 1}, 1ull << 32},
        {{0x39, 0x30, 0, 0, 0}, 12345},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, (1ull << 40) - 1},
        {{1, 2, 3, 4, 5}, 0x0504030201ull},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeTotal(c.bytes), c.value);
}

} // namespace
} // namespace kolta::driver
