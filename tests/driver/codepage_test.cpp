// The conversion of printer text between Windows-1250 and code page 852.
#include <gtest/gtest.h>

#include <set>

#include "common/cp1250.h"
#include "driver/codepage.h"

namespace kolta::driver {
namespace {

using text::Cp1250;

struct LetterCase {
    const char *utf8;
    uint8_t cp852;
};

// The code page 852 codes, as the printer's character table has them.
constexpr LetterCase kLetters[] = {
    {"Ą", 0xA4}, {"Ć", 0x8F}, {"Ę", 0xA8}, {"Ł", 0x9D}, {"Ń", 0xE3}, {"Ó", 0xE0},
    {"Ś", 0x97}, {"Ź", 0x8D}, {"Ż", 0xBD}, {"ą", 0xA5}, {"ć", 0x86}, {"ę", 0xA9},
    {"ł", 0x88}, {"ń", 0xE4}, {"ó", 0xA2}, {"ś", 0x98}, {"ź", 0xAB}, {"ż", 0xBE},
};

TEST(CodePage, EachPolishLetterBothWays) {
    for (const auto &c : kLetters) {
        SCOPED_TRACE(c.utf8);
        const std::string cp1250 = text::Utf8ToCp1250(c.utf8);
        ASSERT_EQ(cp1250.size(), 1u);
        const auto b = static_cast<uint8_t>(cp1250[0]);
        EXPECT_TRUE(IsPolishLetter(b));
        EXPECT_EQ(ToPrinterByte(b), c.cp852);
        EXPECT_EQ(FromPrinterByte(c.cp852), b);
    }
}

TEST(CodePage, EveryOtherBytePassesUnchanged) {
    std::set<uint8_t> from1250, from852;
    for (const auto &c : kLetters) {
        from1250.insert(static_cast<uint8_t>(text::Utf8ToCp1250(c.utf8)[0]));
        from852.insert(c.cp852);
    }
    for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<uint8_t>(i);
        if (!from1250.count(b)) {
            EXPECT_EQ(ToPrinterByte(b), b) << i;
        }
        if (!from852.count(b)) {
            EXPECT_EQ(FromPrinterByte(b), b) << i;
        }
        EXPECT_EQ(IsPolishLetter(b), from1250.count(b) == 1) << i;
    }
}

TEST(CodePage, TextsConvertLetterByLetter) {
    // Ą is 0xA5 in Windows-1250 and ą is 0xA5 in code page 852: each letter
    // is converted once, not twice.
    const std::string word = Cp1250("Ąą Żółć, 1/2").str();
    const std::string printer = ToPrinterText(word);
    EXPECT_EQ(printer, std::string("\xA4\xA5 \xBD\xA2\x88\x86, 1/2"));
    EXPECT_EQ(FromPrinterText(printer), word);
    EXPECT_EQ(ToPrinterText(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(ToPrinterText(""), "");
}

} // namespace
} // namespace kolta::driver
