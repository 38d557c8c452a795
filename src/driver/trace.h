// The exchange trace: one record per exchange with the printer (when it began,
// which operation ran it, the bytes both ways in the order they moved, the
// result), handed to one replaceable handler. Off unless a handler is set;
// the library sets one from KOLTA_TRACE.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kolta::driver {

using TraceClock = std::chrono::steady_clock;

struct ExchangeTrace {
    enum class Kind {
        Command, // ESC, a command byte, answers and data
        Frame,   // a caller-built frame and its framed answer
        More,    // bytes an operation moved on its own after its last exchange
    };
    struct Byte {
        bool sent;
        uint8_t value;
    };

    TraceClock::time_point start;
    TraceClock::duration took{};
    std::string_view operation; // the exported function running, or empty
    Kind kind = Kind::Command;
    uint8_t command = 0; // Command: its byte; Frame: the frame's second byte; More: the last command
    std::vector<Byte> bytes;
    int32_t result = 0;
};

using ExchangeTraceHandler = std::function<void(const ExchangeTrace &)>;

// One line, no line end, times counted from since:
//   kolta   0.004211 ReceiptBegin       cmd 35   = 0     0.412 ms  > 1B 23 < 06
std::string FormatTrace(const ExchangeTrace &record, TraceClock::time_point since);

// The handler a KOLTA_TRACE value asks for: none for unset, "" and "0",
// standard error for "1", otherwise lines appended to the file of that name.
// When the file cannot be opened the handler is empty and error says why.
ExchangeTraceHandler TraceHandlerFor(const char *setting, std::string &error);

} // namespace kolta::driver
