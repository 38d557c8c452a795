/*
 * Encodes, decodes, reads and writes the printer's VAT rate table in three wire formats: four
 * one-byte rates, or six or seven two-byte rates sent high byte first. Rates are kept in
 * hundredths of a percent, with kRateUnused and kRateExempt as special values mapped to per-format
 * markers. ReadVAT tries the read commands newest first and falls back on a NAK. SetVAT picks the
 * write format from the device type, requires a zero receipt counter, sends the table, and reads
 * it back to compare.
 */
#include "rates.h"

#include "connection.h"
#include "receipts.h"
#include "results.h"
#include "supervision.h"
#include "texts.h"

namespace kolta::driver {

namespace {

constexpr RateFormatInfo kFour{4, 0x70, 0x44, 4};
// The rate count and the wire size: 6 rates take 12 bytes, and 7 rates take 14.
constexpr RateFormatInfo kSix{6, 0xD0, 0xD4, 12};
constexpr RateFormatInfo kSeven{7, 0xD1, 0xD5, 14};

// The markers of the two-byte formats, most significant byte first.
constexpr uint16_t kSevenUnused = 0x8000;
constexpr uint16_t kSevenExempt = 0x4000;
constexpr uint16_t kSixUnused = 0xFF00;
constexpr uint8_t kFourUnused = 255;

// Unused, and in the seven format also exempt, become markers; other values are cut to 16 bits,
// which IsRateValue keeps within range.
uint16_t EncodeTwoByte(RateFormat format, uint32_t value) {
    if (value == kRateUnused)
        return format == RateFormat::Seven ? kSevenUnused : kSixUnused;
    if (value == kRateExempt && format == RateFormat::Seven)
        return kSevenExempt;
    return static_cast<uint16_t>(value);
}

uint32_t DecodeTwoByte(RateFormat format, uint16_t v) {
    if (format == RateFormat::Seven) {
        // Any value with the top bit set reads as unused, not only 0x8000 itself.
        if (v >= kSevenUnused)
            return kRateUnused;
        if (v == kSevenExempt)
            return kRateExempt;
        return v;
    }
    // In the six format every value from 0xFF00 up reads as unused.
    return v >= kSixUnused ? kRateUnused : v;
}

} // namespace

// Seven and any value outside the enum fall through to the seven-rate format.
const RateFormatInfo &InfoOf(RateFormat format) {
    switch (format) {
    case RateFormat::Four:
        return kFour;
    case RateFormat::Six:
        return kSix;
    case RateFormat::Seven:
        break;
    }
    return kSeven;
}

// Device types 0 and 4 write four rates, types 1, 2 and 5 write six, and every other type writes
// seven.
RateFormat WriteFormatOf(uint8_t deviceType) {
    switch (deviceType) {
    case 0:
    case 4:
        return RateFormat::Four;
    case 1:
    case 2:
    case 5:
        return RateFormat::Six;
    default:
        return RateFormat::Seven;
    }
}

bool IsRateValue(uint32_t value) {
    return value <= kRateExempt || value == kRateUnused;
}

std::vector<uint8_t> EncodeRates(RateFormat format, const Rates &rates) {
    const RateFormatInfo &info = InfoOf(format);
    std::vector<uint8_t> wire;
    wire.reserve(static_cast<std::size_t>(info.size));
    for (int i = 0; i < info.count; ++i) {
        const uint32_t value = rates[static_cast<std::size_t>(i)];
        if (format == RateFormat::Four) {
            // Whole percent only: what lies below is lost, and the read-back says so.
            wire.push_back(value == kRateUnused ? kFourUnused : static_cast<uint8_t>(value / 100));
        } else {
            const uint16_t v = EncodeTwoByte(format, value);
            // High byte first: a value of 2300 (0x08FC) goes out as 0x08 then 0xFC.
            wire.push_back(static_cast<uint8_t>(v >> 8));
            wire.push_back(static_cast<uint8_t>(v & 0xFF));
        }
    }
    return wire;
}

void DecodeRates(RateFormat format, std::span<const uint8_t> wire, Rates &rates) {
    const RateFormatInfo &info = InfoOf(format);
    // A short answer leaves rates untouched rather than decoding part of a table.
    if (wire.size() < static_cast<std::size_t>(info.size))
        return;
    for (std::size_t i = 0; i < static_cast<std::size_t>(info.count); ++i) {
        if (format == RateFormat::Four) {
            const uint8_t b = wire[i];
            // A stored byte of 23 reads back as 2300.
            rates[i] = b == kFourUnused ? kRateUnused : b * 100u;
        } else {
            const auto v = static_cast<uint16_t>(wire[2 * i] << 8 | wire[2 * i + 1]);
            rates[i] = DecodeTwoByte(format, v);
        }
    }
}

int32_t ReadVAT(Driver &d, int32_t &count, Rates &rates) {
    if (int32_t r = StartOperation(d, texts::kReadingRates.view(), true); r != kOk)
        return r;
    auto read = [&](RateFormat format) {
        const RateFormatInfo &info = InfoOf(format);
        const int32_t r = Ask(d, info.readCommand, static_cast<uint8_t>(info.size + 1));
        if (r == kOk) {
            DecodeRates(format,
                        std::span(d.ex.AnswerBuffer).first(static_cast<std::size_t>(info.size)),
                        rates);
            // count is set only when the read succeeded.
            count = info.count;
        }
        return r;
    };
    // Newest first: an older printer refuses the newer commands with a NAK.
    int32_t r = read(RateFormat::Seven);
    // Only a NAK moves on to the older format; any other error stops the search with its code.
    if (r == kNak)
        r = read(RateFormat::Six);
    if (r == kNak)
        r = read(RateFormat::Four);
    return r;
}

int32_t SetVAT(Driver &d, int32_t &count, const Rates &rates) {
    ShowProgress(d, texts::kWritingRates.view());
    if (int32_t r = PrintControl(d, kModeCheck, d.DeviceType); r != kOk)
        return r;
    // The printer takes new rates only right after a daily report.
    int32_t receipts = 0;
    // A nonzero receipt counter means no daily report closed the day yet.
    if (int32_t r = ReadLastReceiptNumber(d, receipts); r != kOk)
        return r;
    if (receipts != 0)
        return kNonZeroReceiptCounter;
    // The device is identified again so the write format follows the printer now attached.
    if (int32_t r = IdentifyDevice(d, d.DeviceType, d.DeviceVersion); r != kOk)
        return r;
    d.Unidentified = false;

    const RateFormat format = WriteFormatOf(d.DeviceType);
    const RateFormatInfo &info = InfoOf(format);
    // count is set before validation, so the caller sees the expected count even when a rate is
    // refused.
    count = info.count;
    // Every change of the table is kept in the fiscal memory: a value that is
    // no rate would otherwise land there as some other rate, or as "not in use".
    for (int i = 0; i < info.count; ++i)
        if (!IsRateValue(rates[static_cast<std::size_t>(i)]))
            return kParameterOutOfRange;
    if (int32_t r = SendData(d, info.writeCommand, 1, EncodeRates(format, rates)); r != kOk)
        return r;
    if (int32_t r = PrintControl(d, kModeWait, d.DeviceType); r != kOk)
        return r;

    int32_t readCount = 0;
    Rates readBack{};
    if (int32_t r = ReadVAT(d, readCount, readBack); r != kOk)
        return r;
    // Written rates that the format cannot hold fail here; 2350 written in the four format reads
    // back as 2300 and gives kRatesNotWritten.
    if (readCount != count)
        return kRatesNotWritten;
    for (int i = 0; i < count; ++i)
        if (readBack[static_cast<std::size_t>(i)] != rates[static_cast<std::size_t>(i)])
            return kRatesNotWritten;
    return kOk;
}

} // namespace kolta::driver
