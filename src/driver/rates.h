// The printer's tax-rate table, letters A to G. Callers see one table of
// values in hundredths of a percent; the printer generations keep 4, 6 or 7
// rates in three wire formats, which the functions here translate.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "driver.h"

namespace kolta::driver {

inline constexpr uint32_t kRateExempt = 10000; // "ZWOLNIONA"
inline constexpr uint32_t kRateUnused = 25500; // "REZERWA": the rate is not in use

using Rates = std::array<uint32_t, 7>; // A..G

enum class RateFormat { Four, Six, Seven };

struct RateFormatInfo {
    int count;            // rates the format carries
    uint8_t readCommand;  // answer: ACK and `size` bytes
    uint8_t writeCommand; // answer: ACK; then `size` data bytes
    int size;             // bytes of the whole table on the wire
};

const RateFormatInfo &InfoOf(RateFormat format);
// The format a printer of this type is written in.
RateFormat WriteFormatOf(uint8_t deviceType);

// A value a rate may be given: a rate below 100 %, exempt, or not in use.
bool IsRateValue(uint32_t value);
// The first count rates in the format's wire bytes.
std::vector<uint8_t> EncodeRates(RateFormat format, const Rates &rates);
// Decodes the format's table from its wire bytes (InfoOf(format).size of
// them; fewer decode nothing) into the first count rates; the others are
// left as they are.
void DecodeRates(RateFormat format, std::span<const uint8_t> wire, Rates &rates);

// Reads the table, trying the newest format first; count is 7, 6 or 4.
int32_t ReadVAT(Driver &d, int32_t &count, Rates &rates);
// Writes the table in the printer's format and reads it back; count is the
// number of rates the printer keeps. 218 while receipts have been issued
// since the last daily report, 217 when the printer kept other values, 215
// when a rate to be written is no rate value at all.
int32_t SetVAT(Driver &d, int32_t &count, const Rates &rates);

} // namespace kolta::driver
