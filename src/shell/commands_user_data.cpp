// Serwis › Użytkownik: the user-data window, after a link test that lets the
// user edit the lines (and save them to a file) without a printer.
#include <string>

#include "dialogs/dane_uzytkownika.h"
#include "driver/clock.h"
#include "driver/connection.h"
#include "driver/results.h"
#include "shell/checks.h"
#include "shell/command_blocks.h"
#include "shell/commands.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"

#include <QPushButton>

namespace kolta::shell {

namespace {
bool NoLink(int32_t r) {
    return r == driver::kWriteTimeout || r == driver::kReadTimeout || r == driver::kInvalidAnswer;
}
} // namespace

void Odczytuytkownika1Click(Tool &tool) {
    CommandEnd end(tool);
    driver::Driver &d = tool.Driver();
    ProgramState &s = tool.State();
    MessageService &msg = tool.Messages();
    auto &window = tool.Form<TfDaneUzytkownika>();

    // The port is purged and reopened with the stored port, speed and tool timeouts, so the clock
    // read below tests the link on a fresh connection.
    d.link.PurgeBoth();
    d.link.CloseComm();
    d.link.OpenComm(s.ComPort, s.BaudRate, static_cast<uint16_t>(d.ToolWriteTimeoutSec),
                    static_cast<uint16_t>(d.ToolReadTimeoutSec));
    std::string date;
    std::string time;
    const int32_t link = driver::ReadClock(d, date, time);
    // Only the two timeouts and an invalid answer count as no link; any other ReadClock result
    // goes on to the full preamble.
    if (NoLink(link)) {
        tool.ArrowCursor();
        tool.ShortBeep();
        if (msg.Question(Utf8(texts::kNoLinkEditUserData)) != Answer::Yes)
            return;
    } else {
        uint8_t type = 0;
        if (!Preamble(tool, type))
            return;
        // The CMOS check repeats after each initialisation attempt, so the loop ends only when the
        // memory is no longer erased, the check fails or the user says No.
        for (;;) {
            bool failed = false;
            const bool erased = CheckCmosErased(tool, failed);
            if (failed)
                return;
            if (!erased)
                break;
            window.ReadButton()->setEnabled(true);
            tool.ArrowCursor();
            tool.ShortBeep();
            if (msg.Question(Utf8(texts::kCmosQuestion), Icon::Stop, Utf8(texts::kCaptionError)) !=
                Answer::Yes)
                return;
            s.ClockWasSet = 0;
            ClockInitialisationForUser(tool);
        }
        if (int32_t r = driver::IdentifyDevice(d, d.DeviceType, d.DeviceVersion);
            r != driver::kOk) {
            ErrorReport(tool, r);
            return;
        }
        s.RememberedDeviceType = d.DeviceType;
        if (d.DeviceType == 0 || d.DeviceType == 4) {
            msg.Error(Utf8(texts::kDeviceNotSupported));
            return;
        }
    }
    // Without a link this is the type remembered from an earlier identification, so the window's
    // group follows the last printer seen.
    const uint8_t type = s.RememberedDeviceType;
    tool.ArrowCursor();
    tool.ShortBeep();
    // Group 1 for types 7, 8 and kTypeOther, group 0 for every other type.
    window.SetGroup(type == 7 || type == 8 || type == driver::kTypeOther ? 1 : 0);
    tool.ExecModal(window);
}

} // namespace kolta::shell
