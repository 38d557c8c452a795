// Print supervision: the checks before printing and the wait until a print is
// done, judged from the one-byte status commands 148, 149, 150 and 155.
#pragma once

#include <cstdint>

#include "driver.h"

namespace kolta::driver {

inline constexpr int32_t kModeWait = 0;  // wait while the printer prints
inline constexpr int32_t kModeCheck = 1; // check before printing

int32_t PrintControl(Driver &d, int32_t mode, uint8_t deviceType);
int32_t PrintResume(Driver &d);
// The exported check whether a receipt may be begun.
int32_t ReceiptConditions(Driver &d);
// The same rules without identification, used when a receipt begins.
int32_t CheckReceiptConditions(Driver &d);
int32_t CheckPeriodReportConditions(Driver &d);
int32_t IsFiscalMode(Driver &d, int32_t &fiscal);
int32_t RatesPresent(Driver &d, uint8_t &present);

// A command that prints, on an open port: refused while a receipt is open;
// the printer checked, the command sent (ACK expected), the print waited out.
int32_t PrintCommand(Driver &d, uint8_t command);

} // namespace kolta::driver
