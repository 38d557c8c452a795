// The building blocks of the menu commands that talk to the printer:
//
//   void Stanudrukarki1Click(Tool &tool) {
//       RunPrintingReport(tool, [](driver::Driver &d) { return driver::PrinterStatusReport(d); });
//   }
//
//   void SomeCommandClick(Tool &tool) {
//       CommandEnd end(tool);                  // arrow cursor, no progress text at the end
//       uint8_t type = 0;
//       if (!Preamble(tool, type) || !CmosCheck(tool)) return;
//       int32_t r = driver::SomeOperation(tool.Driver());
//       if (r != 0) { ErrorReport(tool, r); return; }
//   }
#pragma once

#include <cstdint>
#include <functional>

namespace kolta::driver {
class Driver;
}

namespace kolta::shell {

class Tool;

// Restores the arrow cursor and clears the progress text when the command ends,
// however it ends.
class CommandEnd {
public:
    explicit CommandEnd(Tool &tool) : tool_(tool) {}
    ~CommandEnd();
    CommandEnd(const CommandEnd &) = delete;
    CommandEnd &operator=(const CommandEnd &) = delete;

private:
    Tool &tool_;
};

// Connects to and identifies the printer; false when the command must end
// (what went wrong has been shown). On true the hourglass cursor is set.
bool Preamble(Tool &tool, uint8_t &type);
// The driver's message for a result, in an error box.
void ErrorReport(Tool &tool, int32_t result);
// The end of a printing operation: 0 is done; 109 asks to load paper and
// resumes the print while the user says Yes; anything else is reported.
// True when the print ended well.
bool ResumeLoop(Tool &tool, int32_t result);
// The outcome of a text-frame or block command (ShowBlockError).
void BlockErrorReport(Tool &tool, int32_t result);
// False (and the CMOS message shown) when the clock memory is erased; false
// without a word when the check itself failed (it reported that).
bool CmosCheck(Tool &tool);

// A report printed with the resume loop: the preamble, the CMOS check, the
// printer's readiness (PrintControl mode 1), then the operation.
void RunPrintingReport(Tool &tool, const std::function<int32_t(driver::Driver &)> &operation);

} // namespace kolta::shell
