/*
 * Checks the Windows-1250 conversions: compile-time and runtime encoding agree on the Polish
 * letters, every defined byte round-trips, and unmappable or broken input turns into question
 * marks.
 */
#include <gtest/gtest.h>

#include "common/cp1250.h"

namespace kolta::text {
namespace {

TEST(Cp1250, PolishLettersHaveTheirWindows1250Bytes) {
    constexpr auto t = Cp1250("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    const std::string expected = "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
    EXPECT_EQ(t.str(), expected);
    EXPECT_EQ(Utf8ToCp1250("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"), expected);
    EXPECT_EQ(Cp1250ToUtf8(expected), "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
}

TEST(Cp1250, RoundTripsEveryDefinedByte) {
    for (int b = 0; b < 256; ++b) {
        // A zero in the high-byte table marks a byte with no character, and such a byte is
        // skipped.
        if (b >= 0x80 && kCp1250High[static_cast<std::size_t>(b - 0x80)] == 0)
            continue;
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(one)), one) << b;
    }
}

TEST(Cp1250, UnmappableAndMalformedInputBecomesQuestionMarks) {
    // The literal is split so that the b is not read as further hex digits of \x80.
    EXPECT_EQ(Utf8ToCp1250("a€b"), "a\x80" "b");
    EXPECT_EQ(Utf8ToCp1250("x\xE2\x82"), "x??"); // cut-short sequence
    EXPECT_EQ(Utf8ToCp1250("日"), "?");
    EXPECT_EQ(Cp1250ToUtf8("\x81"), "?");
}

} // namespace
} // namespace kolta::text
