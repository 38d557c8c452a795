// The exported receipt, payment and rate functions, through the shared
// library: pointer checks, the text buffers and one receipt on the line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "koltadr.h"
#include "pty.h"
#include "scripted_peer.h"

namespace {

using kolta::test::Bytes;
using kolta::test::Pty;
using kolta::test::ScriptedPeer;

class ReceiptExportsTest : public ::testing::Test {
protected:
    // The library's connection to a printer that identifies as an unknown
    // device (type 9).
    void SetUp() override {
        // Command 35 is refused with 21, yet CommunicationInit still returns 0 once the
        // identification is answered. Payments and lines are then erased so every test starts with
        // the same free slots.
        ScriptedPeer peer(pty);
        peer.Expect({0x1B, 35}).Send({21}).Expect({0x1B, 0xFF}).Send({6, 99}).Start();
        ASSERT_EQ(CommunicationInit(port, 9600, 1), 0);
        ASSERT_TRUE(peer.Finish()) << peer.Failure();
        ErasePayments();
        EraseLines();
    }
    void TearDown() override { ClosePort(); }
    Pty pty;
    // Built after pty because members are initialised in declaration order; pty must stay declared
    // above it.
    uint8_t port = pty.Bind(5);
};

TEST_F(ReceiptExportsTest, NullPointersGive225AndNothingIsSent) {
    uint32_t v = 0;
    int32_t n = 0;
    char buffer[32] = "";
    // Each call gets a null where a pointer is needed and returns 225. The empty line afterwards
    // shows the check comes before any traffic.
    const std::function<int32_t()> calls[] = {
        [] { return pCharsInArticleName(nullptr); },
        [] { return pReceiptItem(1, "Chleb razowy", 1, 0, 1, 0, "szt", 100, nullptr, 0); },
        [] { return pReadTotal(nullptr); },
        [&] { return pReadSelTotal(nullptr, buffer); },
        [] { return pReadSelTotal("A", nullptr); },
        [] { return pFillLines(0, "x", nullptr); },
        [&] { return ReadVAT(nullptr, &v, &v, &v, &v, &v, &v, &v); },
        [&] { return ReadVAT(&n, &v, &v, &v, &v, &v, &v, nullptr); },
        [] { return SetVAT(nullptr, 2300, 800, 500, 0, 0, 0, 0); },
    };
    for (const auto &call : calls)
        EXPECT_EQ(call(), 225);
    EXPECT_EQ(pty.ReadFor(50), Bytes{});
}

TEST_F(ReceiptExportsTest, SlotsInBothForms) {
    EXPECT_EQ(pFillPayment(1, nullptr, 100, 0), 0) << "a null name counts as empty";
    EXPECT_EQ(FillPayment(5, "Karta", 1, 1), 215);
    int32_t wolne = -1;
    EXPECT_EQ(pFillLines(0, nullptr, &wolne), 0);
    EXPECT_EQ(wolne, 5);
    EXPECT_EQ(FillLines(3, "Dziekujemy", wolne), 0);
    EXPECT_EQ(wolne, 4);
    EXPECT_EQ(pFillLines(16, "x", &wolne), 215);
    EXPECT_EQ(wolne, 4);
    EXPECT_EQ(EraseLines(), 0);
    EXPECT_EQ(FillLines(3, "znowu", wolne), 0);
    EXPECT_EQ(wolne, 5);
}

TEST_F(ReceiptExportsTest, ArticleNamesAndItemsWithoutAReceipt) {
    EXPECT_EQ(pCharsInArticleName("Mleko 3,2% 1"), 10);
    EXPECT_EQ(CharsInArticleName(std::string(40, 'A')), 28);
    uint32_t wartosc = 0;
    // With no receipt open the item is refused with 201, and the value output keeps its 0.
    EXPECT_EQ(pReceiptItem(1, nullptr, 1, 0, 1, 0, nullptr, 100, &wartosc, 0), 201);
    EXPECT_EQ(wartosc, 0u);
}

TEST_F(ReceiptExportsTest, TotalBuffersOnFailure) {
    // The printer refuses the identification that comes before any total.
    ScriptedPeer peer(pty);
    // Each of the three total calls first sends the identification, so the peer refuses three
    // times. pReadTotal and ReadTotal empty their buffer, while pReadSelTotal leaves it unchanged.
    for (int i = 0; i < 3; ++i)
        peer.Expect({0x1B, 0xFF}).Send({21});
    peer.Start();
    char buffer[32] = "12345";
    EXPECT_EQ(pReadTotal(buffer), 24);
    EXPECT_STREQ(buffer, "") << "emptied first";
    std::strcpy(buffer, "12345");
    EXPECT_EQ(pReadSelTotal("A", buffer), 24);
    EXPECT_STREQ(buffer, "12345") << "left as it was";
    std::string suma = "12345";
    EXPECT_EQ(ReadTotal(suma), 24);
    EXPECT_EQ(suma, "");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(ReceiptExportsTest, FourRatePrinterLeavesTheLastThreeRates) {
    ScriptedPeer peer(pty);
    peer.Expect({0x1B, 0xD1}).Send({21}).Expect({0x1B, 0xD0}).Send({21});
    // 0xD1 and 0xD0 are refused, then 0x70 answers 22, 7, 0 and 255. These come back times 100 as
    // 2200, 700, 0 and 25500, and the last three outputs keep their old values.
    peer.Expect({0x1B, 0x70}).Send({6, 22, 7, 0, 255}).Start();
    int32_t liczba = 0;
    uint32_t r[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(ReadVAT(&liczba, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6]), 0);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
    EXPECT_EQ(liczba, 4);
    EXPECT_EQ(std::vector<uint32_t>(r, r + 7),
              (std::vector<uint32_t>{2200, 700, 0, 25500, 5, 6, 7}));
}

TEST_F(ReceiptExportsTest, ReceiptOnTheLine) {
    ScriptedPeer peer(pty);
    auto status = [&](uint8_t command, uint8_t value) {
        peer.Expect({0x1B, command}).Send({value});
    };
    // The checks before the receipt, then the begin.
    status(155, 0x0B), status(148, 0), status(149, 0), status(150, 0);
    peer.Expect({0x1B, 0xD1}).Send({6, 0x08, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    status(149, 0), status(149, 0), status(148, 0), status(149, 0);
    peer.Expect({0x1B, 102}).Send({6, 17, 0}).Expect({0x1B, 0x21}).Send({6});
    // One item in the long frame (the type is not known: 9).
    status(149, 0);
    // The 57 bytes of the item frame are taken without being checked. The 43, 1, 0, 0 after them
    // comes back in the 0x07 cancel command further down.
    peer.Expect({0x1B, 0x05}).Skip(57).Expect({43, 1, 0, 0});
    // Cancelled with its sum, once the counter shows it was not recorded.
    peer.Expect({0x1B, 102}).Send({6, 17, 0});
    status(149, 0);
    peer.Expect({0x1B, 0x07, 43, 1, 0, 0}).Expect({0x1B, 0x23}).Send({6});
    status(149, 0), status(149, 0), status(148, 0), status(149, 0);
    peer.Start();

    EXPECT_EQ(ReceiptBegin(), 0);
    EXPECT_EQ(ReceiptBegin(), 200);
    uint32_t wartosc = 0;
    EXPECT_EQ(pReceiptItem(1, "Kawa ziarnista", 2, 0, 1500, 3, "kg", 199, &wartosc, 0), 0);
    EXPECT_EQ(wartosc, 299u);
    EXPECT_EQ(ReceiptCancel(), 0);
    EXPECT_EQ(ReceiptCancel(), 201);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

} // namespace
