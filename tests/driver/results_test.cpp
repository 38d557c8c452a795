// Result codes and their messages, byte for byte in Windows-1250.
#include <gtest/gtest.h>

#include "common/cp1250.h"
#include "driver/results.h"

namespace kolta::driver {
namespace {

using text::Utf8ToCp1250;

// Each Polish text goes through Utf8ToCp1250 before the comparison, so the expectation is the
// Windows-1250 byte string that ErrMessage returns; the code streamed after each check names the
// entry that differed.
TEST(Messages, TableTextsAreExact) {
    const std::pair<int32_t, const char *> cases[] = {
        {5, "Niemożliwe otwarcie portu. Port szeregowy jest prawdopodobnie używany przez inną "
            "aplikację."},
        {23, "Niepoprawna odpowiedź z drukarki."},
        {104, "Brak danych uzytkownika."},
        {114, "Nieustawione parametry komunikacji (numer portu)."},
        {210, "Nastapiło unieważnienie paragonu."},
        {232, "Błąd sumy CRC w danych wysyłanych do drukarki"},
        {999, "W bibliotece wystapił wewnętrzny wyjątek."},
        {1000, "Operacja zakończona niepowodzeniem"},
    };
    for (const auto &[code, utf8] : cases)
        EXPECT_EQ(ErrMessage(code), Utf8ToCp1250(utf8)) << code;
    // Spot checks on raw bytes, independent of the converter.
    EXPECT_EQ(ErrMessage(24), "NAK na sekwencj\xEA steruj\xB9" "c\xB9.");
    // The literal in the check above is split after \xB9 because a hex escape takes every hex
    // digit that follows it, and the next 'c' would be read as part of the escape; here 'w'
    // follows \x9C, so no split is needed.
    EXPECT_EQ(ErrMessage(106), "Brak wy\x9Cwietlacza klienta.");
}

TEST(Messages, CodesWithoutATextGiveTheDefault) {
    const std::string fallback = Utf8ToCp1250("Nieznany błąd (prawdopodobnie systemowy)");
    // Codes right next to table entries (22 and 25 beside 23 and 24, 998 and 1001 beside 999 and
    // 1000) show that texts belong to exact codes and not to ranges.
    for (int32_t code : {-1, 1, 2, 6, 22, 25, 26, 98, 115, 199, 242, 243, 244, 998, 1001})
        EXPECT_EQ(ErrMessage(code), fallback) << code;
    // Code 0 is the one code checked that gives an empty string instead of the fallback text.
    EXPECT_EQ(ErrMessage(0), "");
}

TEST(Messages, TimeoutTextsAreThirteenLinesJoinedBySingleReturns) {
    for (int32_t code : {20, 21}) {
        const std::string &t = ErrMessage(code);
        // The count starts at one because N carriage returns separate N+1 lines, so 12 returns
        // with none at the end give 13 lines.
        int lines = 1;
        for (char c : t)
            lines += c == '\r';
        EXPECT_EQ(lines, 13) << code;
        EXPECT_EQ(t.find('\n'), std::string::npos);
        EXPECT_NE(t.back(), '\r');
        EXPECT_EQ(t.substr(t.find('\r') - 1, 4), " \r\r" + std::string(1, 'M'))
            << "line 1 ends with a blank, line 2 is empty";
    }
    // rfind with a start position of 0 can only match at position 0, so these two checks test for
    // a prefix.
    EXPECT_EQ(ErrMessage(20).rfind("TIMEOUT NADAWANIA: ", 0), 0u);
    EXPECT_EQ(ErrMessage(21).rfind("TIMEOUT ODBIERANIA: ", 0), 0u);
    EXPECT_NE(ErrMessage(21).find(Utf8ToCp1250(
                  "\r* w programie wybrano inną prędkość transmisji niż ustawiona w drukarce.\r")),
              std::string::npos);
    // The longest message, and so the room a caller's buffer needs: 621 + terminator.
    EXPECT_EQ(LongestMessageLength(), 621u);
    // Code 20 is the message that reaches the longest length.
    EXPECT_EQ(ErrMessage(20).size(), 621u);
}

} // namespace
} // namespace kolta::driver
