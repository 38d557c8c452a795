/*
 * Reads and sets the printer's clock, reads its counters and identity numbers, feeds paper and
 * opens the cash drawer, each as a short exchange over the Driver. Most operations show a progress
 * text, open and identify the link through OpenGuard and refuse while a receipt is open. They then
 * send a command with Ask or SendData and decode d.ex.AnswerBuffer with the pure helpers above
 * them. Clock answers and clock data carry one digit value per byte. ClockTexts, ClockFrame and
 * ClockShiftData convert between those digits and values or texts.
 */
#include "clock.h"

#include <algorithm>
#include <climits>

#include "connection.h"
#include "frames.h"
#include "receipts.h"
#include "results.h"
#include "supervision.h"
#include "texts.h"

namespace kolta::driver {

namespace {

bool AllDigits(std::span<const uint8_t> digits) {
    // A byte above 9 is not a digit value and makes the whole answer invalid.
    for (uint8_t b : digits)
        if (b > 9)
            return false;
    return true;
}

// Two digit values as text, from index i.
std::string Pair(std::span<const uint8_t> digits, std::size_t i) {
    return {static_cast<char>('0' + digits[i]), static_cast<char>('0' + digits[i + 1])};
}

// SetsSeconds adds types 10 to 12 to these two, while ReadsLongClock adds 3, 6 and 9 instead, so
// setting and reading pick their long form on different types.
bool IsSaro(uint8_t type) { return type == 7 || type == 8; }

bool SetsSeconds(uint8_t type) { return IsSaro(type) || (type >= 10 && type <= 12); }

bool ReadsLongClock(uint8_t type) {
    return type == 3 || type == 6 || type == 7 || type == 8 || type == 9;
}

// The common start of most operations here: progress text, open guard with
// identification, receipt guard.
int32_t Begin(Driver &d, std::string_view progress) {
    ShowProgress(d, progress);
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    return ReceiptGuard(d);
}

int32_t Counter(Driver &d, std::string_view progress, uint8_t command, int32_t &numer) {
    if (int32_t r = Begin(d, progress); r != kOk)
        return r;
    if (int32_t r = Ask(d, command, 3); r != kOk)
        return r;
    // Low byte first: answer bytes 44 and 1 give 44 + 256 = 300.
    numer = d.ex.AnswerBuffer[0] + 256 * d.ex.AnswerBuffer[1];
    return kOk;
}

void Call(const std::function<void()> &f) {
    // An unset callback is skipped, so a default ClockProgress shows nothing.
    if (f)
        f();
}

// Sets the clock on the model the printer says it is, then waits until the
// printer has finished with it.
int32_t SetClock(Driver &d, const std::array<uint8_t, 12> &frame, const ClockProgress &progress) {
    uint8_t type = 0;
    uint32_t version = 0;
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    const bool seconds = SetsSeconds(type);
    // Types 7, 8 and 10 to 12 get command 0x41 with all 12 digits; the others get 0x34 with the
    // first 10, without the seconds.
    const int32_t r = SendData(d, seconds ? kCmdClockSetLong : kCmdClockSetShort, 1,
                               std::span(frame).first(seconds ? 12 : 10));
    if (r != kOk) {
        // The SARO answers why it refused in place of the acknowledgement; its
        // 1 reaches us as the service-jumper answer, its 2 and 3 as unexpected.
        if (IsSaro(type) && (r == kInvalidAnswer || r == kServiceJumper)) {
            switch (d.ex.AnswerBuffer[0]) {
            case 1: return kClockAlreadySet;
            case 2: return kBadSignature;
            case 3: return kFiscalMemoryMismatch;
            default: break;
            }
        }
        return r;
    }
    // Only types 7 and 8 stream progress bytes. The loop runs until a 0 byte and lets the host
    // process its messages after each step. A receive failure hides the progress and ends with
    // kReadTimeout.
    if (IsSaro(type)) {
        Call(progress.Show);
        for (;;) {
            uint8_t b = 0;
            if (!d.ex.ReceiveByte(b)) {
                Call(progress.Hide);
                return kReadTimeout;
            }
            if (b == 0)
                break;
            Call(progress.Step);
            d.Host().Processmessages();
        }
        Call(progress.Hide);
    }
    // Each successful set then waits for the printer to finish before returning.
    return PrintControl(d, kModeWait, d.DeviceType);
}

int32_t UniqueNumberShort(Driver &d, std::string &numer, bool spaced) {
    if (int32_t r = Ask(d, kCmdUniqueNumberShort, 12); r != kOk)
        return r;
    // Of the 12 answer bytes only the first 11 are taken.
    const std::span<const uint8_t> data(d.ex.AnswerBuffer.data(), 11);
    numer = spaced ? UniqueNumberText(data) : std::string(data.begin(), data.end());
    return kOk;
}

} // namespace

bool ClockTexts(std::span<const uint8_t> digits, std::string &data, std::string &czas) {
    if ((digits.size() != 10 && digits.size() != 12) || !AllDigits(digits))
        return false;
    // Example: digits 2 4 0 3 1 5 0 9 0 5 give data "2024.03.15" and czas "09:05"; two more digits
    // 3 0 would add ":30".
    data = "20" + Pair(digits, 0) + "." + Pair(digits, 2) + "." + Pair(digits, 4);
    czas = Pair(digits, 6) + ":" + Pair(digits, 8);
    if (digits.size() == 12)
        czas += ":" + Pair(digits, 10);
    return true;
}

bool PClockText(std::span<const uint8_t> digits, std::string &text) {
    if (digits.size() != 10 || !AllDigits(digits))
        return false;
    // The same 10 digits as in ClockTexts, without the century: "24.03.15;09:05".
    text = Pair(digits, 0) + "." + Pair(digits, 2) + "." + Pair(digits, 4) + ";" + Pair(digits, 6) +
           ":" + Pair(digits, 8);
    return true;
}

std::array<uint8_t, 12> ClockFrame(uint8_t rok, uint8_t miesiac, uint8_t dzien, uint8_t godzina,
                                   uint8_t minuta, uint8_t sekunda) {
    std::array<uint8_t, 12> f{};
    std::size_t i = 0;
    // Each value must be below 100 to fit two digits: rok 24 becomes 2, 4 and sekunda 7 becomes 0,
    // 7.
    for (uint8_t v : {rok, miesiac, dzien, godzina, minuta, sekunda}) {
        f[i++] = static_cast<uint8_t>(v / 10);
        f[i++] = static_cast<uint8_t>(v % 10);
    }
    return f;
}

bool ClockValuesValid(uint8_t rok, uint8_t miesiac, uint8_t dzien, uint8_t godzina, uint8_t minuta,
                      uint8_t sekunda) {
    if (rok > 99 || miesiac < 1 || miesiac > 12 || godzina > 23 || minuta > 59 || sekunda > 59)
        return false;
    // Two-digit years are 20YY, as the clock texts read them.
    const int year = 2000 + rok;
    // Within 2000 to 2099 every fourth year is leap, 2000 included by the 400 rule: rok 24 allows
    // February 29, rok 23 does not.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    static constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int days = kDays[miesiac - 1] + (miesiac == 2 && leap ? 1 : 0);
    return dzien >= 1 && dzien <= days;
}

std::array<uint8_t, 3> ClockShiftData(uint8_t kierunek, int32_t minuty) {
    // Minutes 0 to 120 give tens 0 to 12: 75 becomes 7, 5 and 120 becomes 12, 0.
    return {kierunek, static_cast<uint8_t>(minuty / 10), static_cast<uint8_t>(minuty % 10)};
}

bool DecodePrinterNumber(std::span<const uint8_t> answer, int32_t &kasa, std::string &kod) {
    if (answer.size() < 4)
        return false;
    auto digit = [](uint8_t b) { return b >= '0' && b <= '9'; };
    if (!digit(answer[0]) || !digit(answer[1]))
        return false;
    // Example: answer "07AB" gives kasa 7 and kod "AB"; the operator bytes are taken as they come.
    kasa = (answer[0] - '0') * 10 + (answer[1] - '0');
    kod = {static_cast<char>(answer[2]), static_cast<char>(answer[3])};
    return true;
}

std::string UniqueNumberText(std::span<const uint8_t> answer) {
    // An answer of three bytes or fewer comes back unchanged, with no blank.
    std::string text(answer.begin(), answer.begin() + std::min<std::size_t>(3, answer.size()));
    if (answer.size() > 3) {
        text += ' ';
        text.append(answer.begin() + 3, answer.end());
    }
    return text;
}

bool DayCounterValue(std::string_view payload, int64_t &value) {
    if (payload.size() < 2)
        return false;
    // The first two characters are skipped, then blanks on both ends and one sign; a text left
    // empty fails.
    std::string_view text = payload.substr(2);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Only zero or not zero matters: a huge count stays huge.
        v = v > (INT64_MAX - 9) / 10 ? INT64_MAX : v * 10 + (c - '0');
    }
    value = negative ? -v : v;
    return true;
}

int32_t ReadClock(Driver &d, std::string &data, std::string &czas) {
    data.clear();
    czas.clear();
    if (int32_t r = Begin(d, texts::kReadingClock.view()); r != kOk)
        return r;
    uint8_t type = 0;
    uint32_t version = 0;
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    const bool longForm = ReadsLongClock(type);
    // The read length is one byte more than the 12 or 10 digits, and only the digits are decoded.
    if (int32_t r = Ask(d, longForm ? kCmdClockLong : kCmdClockShort, longForm ? 13 : 11); r != kOk)
        return r;
    std::string newData, newCzas;
    if (!ClockTexts(std::span(d.ex.AnswerBuffer).first(longForm ? 12 : 10), newData, newCzas))
        return kInvalidAnswer;
    // The outputs stay empty unless the whole answer decodes.
    data = std::move(newData);
    czas = std::move(newCzas);
    return kOk;
}

int32_t PReadClock(Driver &d, std::string &text) {
    text.clear();
    if (int32_t r = Begin(d, texts::kReadingClock.view()); r != kOk)
        return r;
    if (int32_t r = Ask(d, kCmdClockShort, 11); r != kOk)
        return r;
    std::string read;
    if (!PClockText(std::span(d.ex.AnswerBuffer).first(10), read))
        return kInvalidAnswer;
    text = std::move(read);
    return kOk;
}

int32_t ClockInit(Driver &d, uint8_t rok, uint8_t miesiac, uint8_t dzien, uint8_t godzina,
                  uint8_t minuta, uint8_t sekunda, const ClockProgress &progress) {
    ShowProgress(d, texts::kClockInit.view());
    // The values are checked before the port is opened or anything is sent.
    if (!ClockValuesValid(rok, miesiac, dzien, godzina, minuta, sekunda))
        return kParameterOutOfRange;
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    uint8_t s148 = 0, s155 = 0, s150 = 0;
    if (int32_t r = ReadStatus(d, 148, s148); r != kOk)
        return r;
    // The clock may be initialised only once the CMOS memory has been erased.
    if (!(s148 & 0x10))
        return kCmosNotErased;
    if (int32_t r = ReadStatus(d, 155, s155); r != kOk)
        return r;
    if (s155 & 0x08) {
        if (int32_t r = ReadStatus(d, 150, s150); r != kOk)
            return r;
    }
    // SetClock identifies the printer again to choose the long or short command.
    return SetClock(d, ClockFrame(rok, miesiac, dzien, godzina, minuta, sekunda), progress);
}

int32_t ClockInitDirect(Driver &d, uint8_t rok, uint8_t miesiac, uint8_t dzien, uint8_t godzina,
                        uint8_t minuta, uint8_t sekunda, const ClockProgress &progress) {
    ShowProgress(d, texts::kClockInit.view());
    if (!ClockValuesValid(rok, miesiac, dzien, godzina, minuta, sekunda))
        return kParameterOutOfRange;
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    return SetClock(d, ClockFrame(rok, miesiac, dzien, godzina, minuta, sekunda), progress);
}

int32_t ClockShift(Driver &d, uint8_t kierunek, int32_t minuty) {
    ShowProgress(d, texts::kClockShift.view());
    if (kierunek > 1 || minuty < 0 || minuty > 120)
        return kParameterOutOfRange;
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    uint8_t type = 0;
    uint32_t version = 0;
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    // ReceiptNumber goes through ReadLastReceiptNumber, which runs its own guards and
    // identification again.
    int32_t receipts = 0;
    if (int32_t r = ReceiptNumber(d, receipts); r != kOk)
        return r;
    if (receipts != 0)
        return kNonZeroReceiptCounter;
    // Types 10 to 12 must also show zero on each day counter. The first counter that fails to read
    // or decode, or is not zero, stops the shift before anything is sent.
    if (type >= 10 && type <= 12) {
        for (std::string_view key : kDayCounterKeys) {
            std::string payload;
            if (int32_t r = SendTextFrame(d, {key}, payload); r != kOk)
                return r;
            int64_t value = 0;
            if (!DayCounterValue(payload, value))
                return kInvalidAnswer;
            if (value != 0)
                return kNonZeroReceiptCounter;
        }
    }
    return SendData(d, kCmdClockShift, 1, ClockShiftData(kierunek, minuty));
}

int32_t ReceiptNumber(Driver &d, int32_t &numer) { return ReadLastReceiptNumber(d, numer); }

int32_t PrinterNumber(Driver &d, int32_t &kasa, std::string &kod) {
    kod.clear();
    if (int32_t r = Begin(d, texts::kReadingLastReceipt.view()); r != kOk)
        return r;
    if (int32_t r = Ask(d, kCmdPrinterNumber, 5); r != kOk)
        return r;
    if (!DecodePrinterNumber(std::span(d.ex.AnswerBuffer).first(4), kasa, kod))
        return kInvalidAnswer;
    return kOk;
}

int32_t DailyReportNumber(Driver &d, int32_t &numer) {
    return Counter(d, texts::kReadingDailyReportNumber.view(), kCmdDailyReportNumber, numer);
}

int32_t DailyRecordCount(Driver &d, int32_t &numer) {
    return Counter(d, texts::kReadingDailyReportNumber.view(), kCmdDailyRecordCount, numer);
}

int32_t ReadUniqueNumber(Driver &d, std::string &numer) {
    numer.clear();
    if (int32_t r = Begin(d, texts::kReadingUniqueNumber.view()); r != kOk)
        return r;
    // Printers with the 8-digit number do not know command 0x65.
    if (Ask(d, kCmdUniqueNumber, 14) == kOk) {
        // The 13 data bytes become three characters, a blank and the other ten.
        numer = UniqueNumberText(std::span(d.ex.AnswerBuffer).first(13));
        return kOk;
    }
    // Any failure of 0x65 falls back to 0x71, with the same spacing.
    return UniqueNumberShort(d, numer, true);
}

int32_t PReadUniqueNumber(Driver &d, std::string &numer) {
    numer.clear();
    // Unlike ReadUniqueNumber, no progress text is shown and the 11 bytes are kept unspaced.
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    return UniqueNumberShort(d, numer, false);
}

int32_t WriteLineFeed(Driver &d, uint8_t wiersze) {
    if (int32_t r = Begin(d, texts::kWritingLineFeed.view()); r != kOk)
        return r;
    const uint8_t data[] = {wiersze};
    return SendData(d, kCmdLineFeed, 1, data);
}

int32_t OpenDrawer(Driver &d, int32_t drawerNumber) {
    ShowProgress(d, texts::kOpeningDrawer.view());
    // Opening a drawer needs no identification. The number is checked only once the link is up, so
    // a bad number may still open the port.
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    if (drawerNumber < 1 || drawerNumber > 3)
        return kBadDrawerNumber;
    // Drawer n is command 0x57 + n - 1, so drawer 3 is 0x59, with a one-byte answer.
    return Ask(d, static_cast<uint8_t>(kCmdDrawer1 + drawerNumber - 1), 1);
}

int32_t DllVersion(std::string &text) {
    text = kDllVersion;
    return kOk;
}

int32_t DllAuthor(std::string &text) {
    text = kDllAuthor;
    return kOk;
}

} // namespace kolta::driver
