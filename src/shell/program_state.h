// The program-wide values of the service tool, owned by the main window: the
// chosen port and speed, and what menu commands hand to the dialogs they open.
// Everything starts at 0 or empty.
#pragma once

#include <array>
#include <cstdint>

namespace kolta::shell {

struct ProgramState {
    // "COM" n of the chosen port (0: not chosen) and its speed in bit/s (0: not chosen).
    uint8_t ComPort = 0;
    uint32_t BaudRate = 0;
    // True until the first activation of the main window has found a port.
    bool FirstActivation = true;

    // Periodic report kind: 3 short by dates, 0 detailed by dates, 4 short by
    // numbers, 1 detailed by numbers, 5 short monthly, 2 detailed monthly.
    int32_t ReportKind = 0;
    // 0 ordinary periodic report; 1, 2, 3 the EJ SHA reports.
    int32_t JournalMode = 0;
    // 1: the euro-date and currency-change uses of the date dialog; 0: the next review date.
    uint8_t DateDialogMode = 0;
    // Results of the clock initialisation dialog.
    uint8_t ClockWasSet = 0;
    uint8_t ClockOperationDone = 0;

    // The rates A..G as last read from the printer (Podatki), to tell whether
    // the rates dialog changed any.
    std::array<uint32_t, 7> LastReadRates{};
    // The rates dialog only collects its seven values A..G (for fiscalisation).
    uint8_t RatesCollectOnly = 0;
    std::array<uint32_t, 7> PendingRates{};
    // The range dialogs only collect their range (for the settlement report).
    uint8_t RangeCollectOnly = 0;
    std::array<uint8_t, 12> PendingRange{};

    // The device type found by the last user-data or fiscalisation command.
    uint8_t RememberedDeviceType = 0;
};

} // namespace kolta::shell
