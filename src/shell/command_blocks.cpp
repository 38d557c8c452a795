/*
 * Shared steps of the printer commands: the connection preamble, the CMOS check, error reports and
 * the paper resume loop, tied together by RunPrintingReport. Each step returns false once it has
 * shown its own reason, so callers just stop; CommandEnd restores the cursor and progress text on
 * every return.
 */
#include "shell/command_blocks.h"

#include "driver/results.h"
#include "driver/supervision.h"
#include "shell/checks.h"
#include "shell/glowne_okno.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"

namespace kolta::shell {

CommandEnd::~CommandEnd() {
    tool_.ArrowCursor();
    tool_.ClearProgress();
}

bool Preamble(Tool &tool, uint8_t &type) {
    bool failed = false;
    // failed means ConnectAndIdentify already reported a communication error; otherwise the device
    // simply is not a fiscal printer.
    if (!tool.Main().ConnectAndIdentify(type, failed)) {
        if (!failed)
            tool.Messages().Error(Utf8(texts::kNotFiscalPrinter));
        else
            tool.ClearProgress();
        return false;
    }
    tool.HourglassCursor();
    return true;
}

void ErrorReport(Tool &tool, int32_t result) {
    tool.Messages().Error(FromCp1250(driver::ErrMessage(result)));
}

bool ResumeLoop(Tool &tool, int32_t result) {
    // Each Yes re-issues PrintControl in check mode and feeds its result back here, so a second
    // paper-out asks again and any other failure leaves the loop for the report below.
    while (result == driver::kNoPaper) {
        if (tool.Messages().Question(Utf8(texts::kResumeQuestion), Icon::Exclamation) != Answer::Yes) {
            tool.ArrowCursor();
            return false;
        }
        driver::Driver &d = tool.Driver();
        result = driver::PrintControl(d, driver::kModeCheck, d.DeviceType);
    }
    if (result != driver::kOk) {
        ErrorReport(tool, result);
        return false;
    }
    return true;
}

void BlockErrorReport(Tool &tool, int32_t result) { ShowBlockError(tool, result); }

bool CmosCheck(Tool &tool) {
    bool failed = false;
    const bool erased = CheckCmosErased(tool, failed);
    if (failed)
        return false;
    if (erased) {
        tool.Messages().Error(Utf8(texts::kCmosErased));
        return false;
    }
    return true;
}

void RunPrintingReport(Tool &tool, const std::function<int32_t(driver::Driver &)> &operation) {
    CommandEnd end(tool);
    uint8_t type = 0;
    if (!Preamble(tool, type) || !CmosCheck(tool))
        return;
    driver::Driver &d = tool.Driver();
    if (int32_t r = driver::PrintControl(d, driver::kModeCheck, d.DeviceType); r != driver::kOk) {
        ErrorReport(tool, r);
        return;
    }
    ResumeLoop(tool, operation(d));
}

} // namespace kolta::shell
