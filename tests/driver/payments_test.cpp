// The payment and line slots that wait for the receipt's close, and their frames.
#include <gtest/gtest.h>

#include <climits>

#include "common/cp1250.h"
#include "driver/payments.h"
#include "driver/results.h"

namespace kolta::driver {
namespace {

using Bytes = std::vector<uint8_t>;
using text::Cp1250;

// Slots are numbered 1 to 4 and stored at index slot-1; 0 and 5 are refused. Names are padded with
// blanks or cut to 13 characters: "Bon" gets 10 blanks and "Karta platnicza VISA" keeps its first
// 13 characters. ErasePayments empties every name and zeroes both amounts.
TEST(Payments, SlotNumbersAndNames) {
    Driver d;
    EXPECT_EQ(FillPayment(d, 0, "Karta", 1, 2), kParameterOutOfRange);
    EXPECT_EQ(FillPayment(d, 5, "Karta", 1, 2), kParameterOutOfRange);
    for (const auto &p : d.Receipt.Payments)
        EXPECT_TRUE(p.Name.empty()) << "a refusal fills nothing";

    // The largest int32 is accepted, since it is not negative.
    EXPECT_EQ(FillPayment(d, 4, "Bon", 2147483647, 7), kOk);
    EXPECT_EQ(d.Receipt.Payments[3].Name, "Bon" + std::string(10, ' '));
    EXPECT_EQ(d.Receipt.Payments[3].Amount1, 2147483647);
    EXPECT_EQ(d.Receipt.Payments[3].Amount2, 7);

    EXPECT_EQ(FillPayment(d, 2, "Karta platnicza VISA", 100, 0), kOk);
    // Refilling a slot overwrites it completely, so the shorter name gets more padding.
    EXPECT_EQ(FillPayment(d, 2, "Czek", 5, 6), kOk);
    EXPECT_EQ(d.Receipt.Payments[1].Name, "Czek" + std::string(9, ' ')) << "the second call wins";
    EXPECT_EQ(d.Receipt.Payments[1].Amount1, 5);
    EXPECT_EQ(FillPayment(d, 1, "Karta platnicza VISA", 100, 0), kOk);
    EXPECT_EQ(d.Receipt.Payments[0].Name, "Karta platnic");
    EXPECT_EQ(FillPayment(d, 3, "", 0, 0), kOk);
    EXPECT_EQ(d.Receipt.Payments[2].Name, std::string(13, ' '))
        << "an empty name still fills the slot";

    EXPECT_EQ(ErasePayments(d), kOk);
    for (const auto &p : d.Receipt.Payments) {
        EXPECT_TRUE(p.Name.empty());
        EXPECT_EQ(p.Amount1, 0);
        EXPECT_EQ(p.Amount2, 0);
    }
}

// Each case is refused for a negative amount or for a control byte in the name, and slot 2 keeps
// its earlier contents.
TEST(Payments, RefusedPaymentsLeaveTheSlotAsItWas) {
    Driver d;
    ASSERT_EQ(FillPayment(d, 2, "Karta", 1500, 0), kOk);
    const struct {
        const char *what;
        std::string name;
        int32_t kwota1, kwota2;
    } cases[] = {
        // The printer takes amounts unsigned: -300 would print as 42949669,96.
        {"negative first amount", "Gotowka", -300, 0},
        {"negative change", "Gotowka", 2000, -1},
        {"both at their lowest", "Gotowka", INT32_MIN, INT32_MIN},
        {"line feed in the name", "Bon\ntowarowy", 100, 0},
        {"ESC in the name", "Bon\x1B%", 100, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FillPayment(d, 2, c.name, c.kwota1, c.kwota2), kParameterOutOfRange) << c.what;
        EXPECT_EQ(d.Receipt.Payments[1].Name, "Karta" + std::string(8, ' ')) << c.what;
        EXPECT_EQ(d.Receipt.Payments[1].Amount1, 1500) << c.what;
        EXPECT_EQ(d.Receipt.Payments[1].Amount2, 0) << c.what;
    }
    // Refusals on slot 2 leave the other slots untouched.
    EXPECT_TRUE(d.Receipt.Payments[0].Name.empty());
    // This name is exactly 13 characters, so the appended line feed falls past the cut and is
    // never checked.
    static constexpr auto kName = Cp1250("Żółty bon ąęś");
    EXPECT_EQ(FillPayment(d, 1, kName.str() + "\n", 0, 0), kOk)
        << "Polish letters are no control bytes; what is cut off is not sent";
    EXPECT_EQ(d.Receipt.Payments[0].Name, kName.str());
}

// Six line slots. The output parameter reports the free slots left after each fill (5-i). A
// seventh line gives kAllLinesTaken with 0 free and leaves the stored kinds and texts as they
// were.
TEST(Payments, SixLinesThenNoRoom) {
    Driver d;
    int32_t wolne = -1;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(FillLines(d, i, "Linia " + std::to_string(i), wolne), kOk);
        EXPECT_EQ(wolne, 5 - i);
    }
    wolne = -1;
    EXPECT_EQ(FillLines(d, 1, "nadmiar", wolne), kAllLinesTaken);
    EXPECT_EQ(wolne, 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d.Receipt.Lines[static_cast<std::size_t>(i)].Kind, i);
        EXPECT_EQ(d.Receipt.Lines[static_cast<std::size_t>(i)].Text, "Linia " + std::to_string(i));
    }
    EXPECT_EQ(EraseLines(d), kOk);
    // After EraseLines all six slots are free again. Kind 15 with empty text is accepted, leaving
    // 5.
    EXPECT_EQ(FillLines(d, 15, "", wolne), kOk);
    EXPECT_EQ(wolne, 5);
}

// Kinds outside 0..15 and line feed, carriage return or ESC in the text are refused. The free
// count keeps its caller value 77, and every slot stays kLineFree.
TEST(Payments, RefusedLinesChangeNothing) {
    Driver d;
    const struct {
        int32_t rodzaj;
        std::string text;
    } cases[] = {
        {16, "za duzy rodzaj"},
        {-1, "ujemny rodzaj"}, // would be stored as 255, the mark of a free slot
        {2, "dwie\nlinie"},    // the line feed would end the line early on the printer
        {2, "powrot\rkaretki"},
        {0, "\x1B" "E pogrubienie"},
    };
    for (const auto &c : cases) {
        int32_t wolne = 77;
        EXPECT_EQ(FillLines(d, c.rodzaj, c.text, wolne), kParameterOutOfRange) << c.text;
        EXPECT_EQ(wolne, 77);
    }
    for (const auto &l : d.Receipt.Lines)
        EXPECT_EQ(l.Kind, kLineFree);
}

// Each fill takes the next free slot, Lines[0], [1] and [2]. Text is cut at an embedded zero and
// at 253 characters.
TEST(Payments, LineTextIsCutAtItsZeroAnd253Characters) {
    Driver d;
    int32_t wolne = 0;
    EXPECT_EQ(FillLines(d, 0, std::string(254, 'x'), wolne), kOk);
    EXPECT_EQ(d.Receipt.Lines[0].Text, std::string(253, 'x'));
    // 1 kind byte + 253 text bytes + the closing line feed = 255 bytes.
    EXPECT_EQ(LineFrame(0, d.Receipt.Lines[0].Text).size(), 255u)
        << "the frame fits one byte's length";
    EXPECT_EQ(FillLines(d, 0, std::string("przed\0po", 8), wolne), kOk);
    EXPECT_EQ(d.Receipt.Lines[1].Text, "przed");
    EXPECT_EQ(FillLines(d, 0, std::string(300, 'y'), wolne), kOk);
    EXPECT_EQ(d.Receipt.Lines[2].Text.size(), 253u);
}

// Slots 2 and 3 are taken. New lines go to the lowest free index, 0, then 1, then 4, and the free
// count is 6-3 = 3 after the first.
TEST(Payments, NewLineAfterAPartlySentCloseTakesTheFirstFreeSlot) {
    Driver d;
    // A close that failed after the first two lines went out.
    d.Receipt.Lines[2] = {3, "czeka 3"};
    d.Receipt.Lines[3] = {4, "czeka 4"};
    int32_t wolne = 0;
    EXPECT_EQ(FillLines(d, 9, "nowa", wolne), kOk);
    EXPECT_EQ(wolne, 3);
    EXPECT_EQ(d.Receipt.Lines[0].Kind, 9);
    EXPECT_EQ(d.Receipt.Lines[0].Text, "nowa");
    EXPECT_EQ(d.Receipt.Lines[2].Text, "czeka 3");
    EXPECT_EQ(d.Receipt.Lines[3].Text, "czeka 4");
    EXPECT_EQ(FillLines(d, 8, "druga", wolne), kOk);
    EXPECT_EQ(d.Receipt.Lines[1].Text, "druga");
    EXPECT_EQ(FillLines(d, 7, "trzecia", wolne), kOk);
    EXPECT_EQ(d.Receipt.Lines[4].Text, "trzecia");
    EXPECT_EQ(d.Receipt.Lines[3].Text, "czeka 4") << "never over a line still waiting";
}

// Clear empties payments, frees lines and zeroes rate counters, but ItemCount keeps its value 3.
TEST(Payments, EmptyingTheTablesKeepsTheItemCount) {
    Driver d;
    int32_t wolne = 0;
    FillPayment(d, 1, "Karta", 1, 1);
    FillLines(d, 1, "x", wolne);
    d.Receipt.RateCounters[0] = 5;
    d.Receipt.ItemCount = 3;
    d.Receipt.Clear();
    EXPECT_TRUE(d.Receipt.Payments[0].Name.empty());
    EXPECT_EQ(d.Receipt.Lines[0].Kind, kLineFree);
    EXPECT_EQ(d.Receipt.RateCounters[0], 0u);
    EXPECT_EQ(d.Receipt.ItemCount, 3u) << "the receipt on the printer still has its items";
}

// A payment frame is the slot byte, the 13 name bytes as given, and the amount in four bytes, low
// byte first: 123456 = 0x0001E240 becomes 40 E2 01 00, and -1 ends in 0xFF. A line frame is
// '0'+kind (2 gives 0x32, 15 gives 0x3F), the text, and 0x0A.
TEST(Payments, Frames) {
    const std::string name = Cp1250("Bon złoty    ").str();
    Bytes expected = {2,   'B', 'o', 'n', ' ', 'z',  0x88, 'o',  't',
                      'y', ' ', ' ', ' ', ' ', 0x40, 0xE2, 0x01, 0x00};
    EXPECT_EQ(PaymentFrame(2, name, 123456), expected);
    EXPECT_EQ(PaymentFrame(1, std::string(13, ' '), -1).back(), 0xFF);

    EXPECT_EQ(LineFrame(2, "ABC"), (Bytes{0x32, 0x41, 0x42, 0x43, 0x0A}));
    EXPECT_EQ(LineFrame(15, ""), (Bytes{0x3F, 0x0A}));
    EXPECT_EQ(LineFrame(0, Cp1250("Dziękujemy").str()),
              (Bytes{'0', 'D', 'z', 'i', 0xA9, 'k', 'u', 'j', 'e', 'm', 'y', 0x0A}));
}

} // namespace
} // namespace kolta::driver
