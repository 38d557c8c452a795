// The driver from C++: the functions that hand back std::string.
//
//   KOLTA_COM1=/tmp/kolta-com1 ./kolta-demo-cpp [port]
#include <cstdlib>
#include <iostream>
#include <string>

#include "koltadr.h"

namespace {

// Windows-1250 to UTF-8, for a Linux terminal (the driver's text is single-byte).
std::string Utf8(const std::string &cp1250) {
    // Indexed by byte minus 0x80. A 0 entry marks a byte with no character, which comes out as
    // '?'.
    static const char16_t high[128] = {
        0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160,
        0x2039, 0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0,
        0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6,
        0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1,
        0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A,
        0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
        0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2,
        0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED,
        0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159,
        0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
    std::string out;
    for (unsigned char c : cp1250) {
        // Bytes below 0x80 are the same code point. Every table value fits in 16 bits, so at most
        // three UTF-8 bytes are needed.
        char32_t cp = c < 0x80 ? c : high[c - 0x80];
        if (cp == 0)
            cp = '?';
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Two-byte form for 0x80..0x7FF: for example, 0x0100 gives 0xC4 (0xC0 | 4) and 0x80
            // (0x80 | 0).
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three-byte form for 0x800..0xFFFF: for example, 0x1000 gives 0xE1, 0x80 and 0x80.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Counts every failed Check. main returns 1 when this is nonzero, even if later calls succeeded.
int failures = 0;

// Prints the outcome of a call and counts the failures; true when it succeeded.
bool Check(const char *what, int32_t code) {
    if (code == 0) {
        std::cout << what << ": ok\n";
        return true;
    }
    // The message is fetched only on failure. It is Windows-1250 text, so it goes through Utf8
    // before printing.
    std::string message;
    ErrMessage(code, message);
    std::cout << what << ": FAILED with " << code << ": " << Utf8(message) << '\n';
    ++failures;
    return false;
}

} // namespace

int main(int argc, char **argv) {
    // A non-numeric argument makes atoi give 0. A value over 255 wraps in the cast, so 257 becomes
    // port 1.
    const auto port = static_cast<uint8_t>(argc > 1 ? std::atoi(argv[1]) : 1);
    std::string text, more;

    // These two need no connection, so they run before CommunicationInit. text and more are reused
    // as buffers by every later call.
    DllVersion(text);
    DllAuthor(more);
    std::cout << "Driver " << text << " - " << more << '\n';
    // Without a connection nothing else can run, so the program returns at once. CommunicationEnd
    // is not called on this path.
    if (!Check("CommunicationInit", CommunicationInit(port, 9600, 5)))
        return 1;
    // After this, each query is checked on its own. A failed one is counted but does not stop the
    // ones after it.
    if (Check("DeviceName", DeviceName(text)))
        std::cout << "  model: " << Utf8(text) << '\n';
    if (Check("ReadClock", ReadClock(text, more)))
        std::cout << "  date " << text << ", time " << more << '\n';
    int32_t kasa = 0;
    if (Check("PrinterNumber", PrinterNumber(kasa, text)))
        std::cout << "  register " << kasa << ", operator " << text << '\n';
    if (Check("ReadUniqueNumber", ReadUniqueNumber(text)))
        std::cout << "  unique number " << text << '\n';
    if (Check("ReadTotal", ReadTotal(text)))
        std::cout << "  totals of the day " << text << '\n';
    // A failed close also counts as a failure.
    Check("CommunicationEnd", CommunicationEnd());
    if (failures > 0) {
        std::cout << failures << " call(s) failed.\n";
        return 1;
    }
    std::cout << "Every call succeeded.\n";
    return 0;
}
