// The service tool as one object: the driver it talks through, the main window
// and every other window (created once, at start, in a fixed order), and the
// services the windows share. Windows get the Tool in their constructor.
//
//   tool.Messages()        message boxes, choosers, modal windows (messages.h)
//   tool.Guard()           the busy guard (busy.h)
//   tool.Driver()          the driver (kolta::driver), Windows-1250 text
//   tool.State()           the program-wide values (program_state.h)
//   tool.Form<TfXyz>()     another window of the tool
//   tool.ShowProgress(t), tool.Processmessages(), tool.ShortBeep(),
//   tool.HourglassCursor(), tool.ArrowCursor(), tool.ExecModal(dialog),
//   tool.Run(handler)      how every handler of a menu item, button or timer runs
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulator/model.h"
#include "shell/busy.h"
#include "shell/messages.h"
#include "shell/program_state.h"

class QDialog;
class QObject;
class QWidget;

namespace kolta::driver {
class Driver;
}
namespace kolta::emu {
class Emulator;
}

namespace kolta::shell {

class TGlowneOkno;

// Thrown by a control that refuses what was typed into it; the tool's
// exception handler knows the clock dialogs' time field (meZegar) by name.
class ControlError : public std::runtime_error {
public:
    ControlError(std::string control, const std::string &what)
        : std::runtime_error(what), control_(std::move(control)) {}
    const std::string &Control() const { return control_; }

private:
    std::string control_;
};

struct ToolOptions {
    // Port and speed from the command line (0: not given).
    uint8_t comPort = 0;
    uint32_t baudRate = 0;
    // A printer emulator to start inside the tool, bound to the first free port.
    std::optional<emu::Model> emulator;
    // Whether port n exists; by default the serial link asks the system.
    std::function<bool(uint8_t)> portProbe;
};

class Tool {
public:
    explicit Tool(ToolOptions options = {});
    ~Tool();
    Tool(const Tool &) = delete;
    Tool &operator=(const Tool &) = delete;

    // The tool of this process (the last one made), for the exception handler.
    static Tool *Current();

    driver::Driver &Driver() const;
    MessageService &Messages() { return messages_; }
    BusyGuard &Guard() { return guard_; }
    TGlowneOkno &Main() { return *main_; }
    ProgramState &State();

    // The windows in the order they were created, the main window first.
    const std::vector<QWidget *> &Forms() const { return forms_; }
    template <class T> T &Form() const {
        for (QWidget *w : forms_)
            if (auto *f = qobject_cast<T *>(w))
                return *f;
        throw std::logic_error("no such window");
    }

    // ---- Shell services.
    // The centred progress text of the main window; empty erases it.
    void ShowProgress(const QString &text);
    void ClearProgress() { ShowProgress(QString()); }
    // Repaints and runs timers and posted work, but takes no user input.
    void Processmessages();
    // The desktop bell, then 50 ms without user input.
    void ShortBeep();
    void HourglassCursor();
    void ArrowCursor();
    // Shows one of the tool's windows modally (the guard lifted while it is up);
    // the main window's activation runs after it returns.
    int ExecModal(QDialog &dialog);
    // Runs a handler through the busy guard and the tool's exception handler.
    void Run(std::function<void()> handler);
    // Algorithm of the unhandled exception: a bad time typed into meZegar is
    // shown and the program goes on; anything else is shown and ends it.
    void HandleException(std::exception_ptr error, const QObject *origin);
    // What ends the program after an unhandled exception (tests replace it).
    void SetFatalExit(std::function<void()> exit) { fatalExit_ = std::move(exit); }

    bool PortExists(uint8_t n) const;
    // The built-in printer, when the tool was started with one.
    emu::Emulator *BuiltinPrinter() const { return builtin_.get(); }
    uint8_t BuiltinPort() const { return builtinPort_; }

    // Processes events until the activation and everything deferred have run.
    void Settle();

private:
    MessageService messages_;
    BusyGuard guard_;
    std::function<bool(uint8_t)> portProbe_;
    std::function<void()> fatalExit_;
    std::unique_ptr<emu::Emulator> builtin_;
    uint8_t builtinPort_ = 0;
    TGlowneOkno *main_ = nullptr;
    std::vector<QWidget *> forms_;
};

// "Only the ports whose KOLTA_COM<n> is set": what tests and the screenshots
// use, so that nothing probes the machine's own serial devices.
bool ConfiguredPortExists(uint8_t n);

} // namespace kolta::shell
