// How a printer of each device type answers the identification commands 255
// and 254, for the scripted printers of the driver tests.
#pragma once

#include <cstdint>

namespace kolta::test {

struct IdentificationAnswer {
    uint8_t b; // the byte after the ACK to 255
    int c;     // the first byte after the ACK to 254; kNak254: 254 refused; kNo254: not asked
};

inline constexpr int kNak254 = -1;
inline constexpr int kNo254 = -2;

inline IdentificationAnswer IdentificationOf(uint8_t type) {
    static constexpr IdentificationAnswer answers[] = {
        {2, kNo254},    {17, kNo254},   {44, kNak254}, {44, 0x7B}, {5, kNo254},
        {18, kNak254},  {18, 0x7B},     {44, '|'},     {18, '}'},  {99, kNo254},
        {44, 128},      {44, 129},      {18, 130},
    };
    return answers[type < 13 ? type : 9];
}

} // namespace kolta::test
