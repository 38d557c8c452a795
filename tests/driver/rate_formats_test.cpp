// The three wire formats of the tax-rate table.
#include <gtest/gtest.h>

#include "driver/rates.h"

namespace kolta::driver {
namespace {

using Bytes = std::vector<uint8_t>;

// Prefills with 4242 so a test can see which entries the decoder leaves alone.
Rates Decoded(RateFormat format, const Bytes &wire) {
    Rates rates;
    rates.fill(4242); // what the table held before
    DecodeRates(format, wire, rates);
    return rates;
}

// The seven-rate format holds 14 bytes, two per rate with the high byte first. Values with the top
// bit set (0x8000, 0x8001, 0xFFFF) decode to 25500, and exactly 0x4000 decodes to 10000. Other
// values are taken as plain numbers: 0x4001 gives 16385 and 0x2710 gives 10000.
TEST(RateFormats, SevenRateValuesAndMarkers) {
    const struct {
        uint8_t hi, lo;
        uint32_t value;
    } cases[] = {
        {0x08, 0xFC, 2300},  {0x80, 0x00, 25500}, {0xFF, 0xFF, 25500},
        {0x80, 0x01, 25500}, {0x40, 0x00, 10000}, {0x40, 0x01, 16385},
        {0x3F, 0xFF, 16383}, {0x00, 0x00, 0},     {0x27, 0x10, 10000},
    };
    for (const auto &c : cases) {
        const Rates r =
            Decoded(RateFormat::Seven, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c.hi, c.lo});
        EXPECT_EQ(r[6], c.value) << std::hex << int(c.hi) << " " << int(c.lo);
        EXPECT_EQ(r[0], 0u);
    }
}

// In the six-rate format a high byte of 0xFF gives 25500, and the rest are plain values (0xFEFF is
// 65279, 0x4000 is 16384). Only six entries are written. The four-rate format is one byte per rate
// times 100, with 255 giving 25500.
TEST(RateFormats, SixAndFourRateValues) {
    const Rates six = Decoded(
        RateFormat::Six, {0x08, 0xFC, 0xFF, 0x00, 0xFF, 0x7F, 0xFE, 0xFF, 0x27, 0x10, 0x40, 0x00});
    EXPECT_EQ(six, (Rates{2300, 25500, 25500, 65279, 10000, 16384, 4242}))
        << "the exempt rate is its plain value; G is not touched";

    const Rates four = Decoded(RateFormat::Four, {22, 7, 0, 255});
    EXPECT_EQ(four, (Rates{2200, 700, 0, 25500, 4242, 4242, 4242}));

    Rates untouched;
    untouched.fill(4242);
    // A wire shorter than its format leaves the whole table untouched rather than half-decoded.
    EXPECT_EQ(Decoded(RateFormat::Seven, {0x08, 0xFC, 0, 0}), untouched) << "a table cut short";
}

// 25500 is encoded as 0x8000 in the seven-rate format and as 0xFF00 in the six-rate one, and 10000
// is 0x4000 and 0x2710 respectively. The four-rate format divides by 100 (2250 gives 22, 99 gives
// 0) and sends only the first four rates. The six-rate one drops G.
TEST(RateFormats, Encoding) {
    const Rates rates{2300, 800, 500, 0, 25500, 25500, 10000};
    EXPECT_EQ(EncodeRates(RateFormat::Seven, rates),
              (Bytes{0x08, 0xFC, 0x03, 0x20, 0x01, 0xF4, 0x00, 0x00, 0x80, 0x00, 0x80, 0x00, 0x40,
                     0x00}));
    EXPECT_EQ(EncodeRates(RateFormat::Six, rates),
              (Bytes{0x08, 0xFC, 0x03, 0x20, 0x01, 0xF4, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00}));
    EXPECT_EQ(EncodeRates(RateFormat::Four, {2250, 10000, 99, 25500, 1, 2, 3}),
              (Bytes{22, 100, 0, 255}))
        << "whole percent, rounded down";
    EXPECT_EQ(EncodeRates(RateFormat::Six, {0, 0, 0, 0, 10000, 0, 7}),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x27, 0x10, 0, 0}));
}

// Every format's encoding has its declared size and decodes back to the same values in its first
// count entries.
TEST(RateFormats, EveryValueSurvivesItsFormat) {
    for (RateFormat format : {RateFormat::Seven, RateFormat::Six, RateFormat::Four}) {
        for (uint32_t v : {0u, 1u, 500u, 2300u, 9999u, kRateExempt, kRateUnused}) {
            if (format == RateFormat::Four && v % 100 != 0 && v != kRateUnused)
                continue; // the four-rate format keeps whole percents only
            Rates rates;
            rates.fill(v);
            const Bytes wire = EncodeRates(format, rates);
            ASSERT_EQ(wire.size(), static_cast<std::size_t>(InfoOf(format).size));
            Rates back{};
            DecodeRates(format, wire, back);
            for (int i = 0; i < InfoOf(format).count; ++i)
                EXPECT_EQ(back[static_cast<std::size_t>(i)], v)
                    << "format of " << InfoOf(format).count << " rates";
        }
    }
}

// Device types 0 to 12 choose the write format. Each format has its own read and write command
// byte.
TEST(RateFormats, FormatByDeviceTypeAndItsCommands) {
    const RateFormat expected[] = {RateFormat::Four,  RateFormat::Six,   RateFormat::Six,
                                   RateFormat::Seven, RateFormat::Four,  RateFormat::Six,
                                   RateFormat::Seven, RateFormat::Seven, RateFormat::Seven,
                                   RateFormat::Seven, RateFormat::Seven, RateFormat::Seven,
                                   RateFormat::Seven};
    for (uint8_t type = 0; type <= 12; ++type)
        EXPECT_EQ(WriteFormatOf(type), expected[type]) << int(type);

    EXPECT_EQ(InfoOf(RateFormat::Seven).readCommand, 0xD1);
    EXPECT_EQ(InfoOf(RateFormat::Seven).writeCommand, 0xD5);
    EXPECT_EQ(InfoOf(RateFormat::Six).readCommand, 0xD0);
    EXPECT_EQ(InfoOf(RateFormat::Six).writeCommand, 0xD4);
    EXPECT_EQ(InfoOf(RateFormat::Four).readCommand, 0x70);
    EXPECT_EQ(InfoOf(RateFormat::Four).writeCommand, 0x44);
}

// Among the values tried, 0 to 10000 and 25500 are rates; everything between and beyond is not.
TEST(RateFormats, RateValues) {
    for (uint32_t v : {0u, 2300u, 9999u, 10000u, 25500u})
        EXPECT_TRUE(IsRateValue(v)) << v;
    for (uint32_t v : {10001u, 16384u, 25499u, 25501u, 40000u, 0xFFFFFFFFu})
        EXPECT_FALSE(IsRateValue(v)) << v;
}

} // namespace
} // namespace kolta::driver
