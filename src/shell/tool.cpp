/*
 * Tool ties the shell together. Its constructor resets the process-wide driver, builds the main
 * window and every FormTable form, and, given an emulator model, binds a built-in printer to the
 * first port number that has no KOLTA_COM variable and fails the port probe. A file-level pointer
 * makes the newest Tool current, and the destructor detaches the driver, closes the link and
 * unsets the built-in port's variable. Handlers pass through Run and the busy guard, ExecModal
 * lifts the guard around modal windows, and Settle pumps events until start-up work is done.
 */
#include "shell/tool.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>

#include "driver/library.h"
#include "emulator/emulator.h"
#include "serial/comm.h"
#include "shell/forms.h"
#include "shell/glowne_okno.h"
#include "shell/text.h"
#include "shell/texts.h"

namespace kolta::shell {

namespace {
// The most recently constructed Tool. It is cleared only by that Tool's destructor, so destroying
// an older Tool leaves it alone.
Tool *current = nullptr;
constexpr int kBeepMs = 50;
} // namespace

bool ConfiguredPortExists(uint8_t n) {
    // A port counts only when KOLTA_COM<n> is set and the serial layer also finds it. COM3 without
    // KOLTA_COM3 is absent even if it exists.
    return qEnvironmentVariableIsSet(("KOLTA_COM" + std::to_string(n)).c_str()) &&
           serial::Link::PortExists(n);
}

Tool::Tool(ToolOptions options) {
    current = this;
    // The tool starts from the driver's state at load, also when tools run one
    // after another in one process (tests, screenshots).
    driver::Driver &d = Driver();
    d.link.CloseComm();
    d.DeviceType = driver::kTypeOther;
    d.DeviceVersion = 0;
    d.ToolWriteTimeoutSec = 3;
    d.ToolReadTimeoutSec = 5;
    d.Initialised = true;
    d.ReceiptOpen = false;
    // Without a given probe, every port the serial layer finds counts as present.
    portProbe_ = options.portProbe ? std::move(options.portProbe)
                                   : [](uint8_t n) { return serial::Link::PortExists(n); };
    fatalExit_ = [] { QCoreApplication::exit(1); };
    messages_.SetBeforeError([this] {
        ShortBeep();
        ArrowCursor();
        ClearProgress();
    });

    main_ = new TGlowneOkno(*this);
    forms_.push_back(main_);
    messages_.SetParent(main_);
    for (const FormEntry &entry : FormTable())
        forms_.push_back(entry.make(*this, main_));

    ProgramState &s = State();
    s.ComPort = options.comPort;
    s.BaudRate = options.baudRate;
    if (options.emulator) {
        builtin_ = std::make_unique<emu::Emulator>(*options.emulator);
        // Ports 1..255 are tried in order. If COM1 is present and COM2 is neither configured nor
        // present, the printer takes COM2 and a zero speed becomes 9600. If none qualifies,
        // nothing is bound and the options' port stays.
        for (int n = 1; n <= 255; ++n) {
            const auto port = static_cast<uint8_t>(n);
            if (qEnvironmentVariableIsSet(("KOLTA_COM" + std::to_string(n)).c_str()) ||
                portProbe_(port))
                continue;
            builtin_->Bind(port);
            builtinPort_ = port;
            s.ComPort = port;
            if (s.BaudRate == 0)
                s.BaudRate = 9600;
            break;
        }
    }
    Driver().SetShell(main_);
}

Tool::~Tool() {
    driver::Driver &d = Driver();
    // The driver loses its shell pointer before main_ is deleted, so it is never left pointing at
    // a deleted window.
    d.SetShell(nullptr);
    d.link.PurgeBoth();
    d.link.CloseComm();
    delete main_;
    builtin_.reset();
    if (builtinPort_ != 0)
        qunsetenv(("KOLTA_COM" + std::to_string(builtinPort_)).c_str());
    if (current == this)
        current = nullptr;
}

Tool *Tool::Current() { return current; }

driver::Driver &Tool::Driver() const { return driver::Library(); }

ProgramState &Tool::State() { return main_->State(); }

void Tool::ShowProgress(const QString &text) { main_->ShowProgressText(text); }

void Tool::Processmessages() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void Tool::ShortBeep() {
    messages_.CountBeep();
    // In scripted runs the beep is counted but not sounded.
    if (!messages_.Scripted())
        QApplication::beep();
    // The wait repaints and lets timers see the guard, but takes no user input.
    BusyGuard::Scope busy(guard_);
    QElapsedTimer t;
    t.start();
    // Waits about kBeepMs (50 ms) while processing non-input events in 5 ms slices with 2 ms
    // sleeps, all under the busy guard.
    while (t.elapsed() < kBeepMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        QThread::msleep(2);
    }
}

void Tool::HourglassCursor() {
    // Changing an existing override instead of pushing another keeps repeated calls from stacking
    // cursors.
    if (QApplication::overrideCursor() != nullptr)
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void Tool::ArrowCursor() {
    // Pops every override level, however many were set.
    while (QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
}

int Tool::ExecModal(QDialog &dialog) {
    int result = 0;
    {
        // The guard is lifted only while the modal window runs. The scope ends before Lifted() is
        // checked, so nested windows see their outer lift.
        BusyGuard::Lift lift(guard_);
        result = messages_.ExecModal(dialog);
    }
    // The main window is active again once the outermost of the tool's windows is gone.
    if (!guard_.Lifted())
        main_->RequestActivation();
    return result;
}

void Tool::Run(std::function<void()> handler) {
    // RunOrDefer either runs the handler now or defers it. Any exception the handler throws
    // reaches HandleException with no origin.
    guard_.RunOrDefer([this, handler = std::move(handler)] {
        try {
            handler();
        } catch (...) {
            HandleException(std::current_exception(), nullptr);
        }
    });
}

void Tool::HandleException(std::exception_ptr error, const QObject *origin) {
    std::string control;
    QString what;
    try {
        std::rethrow_exception(error);
    } catch (const ControlError &e) {
        control = e.Control();
        what = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
        what = QStringLiteral("?");
    }
    // An error from the control meZegar, named by ControlError or by the origin, gets the bad-time
    // box and the tool keeps running. Any other error shows a stop box under the application title
    // and calls fatalExit_, which exits with 1.
    if (origin != nullptr && origin->objectName() == QLatin1String("meZegar"))
        control = "meZegar";
    if (control == "meZegar") {
        messages_.Show({Utf8(texts::kCaptionError), Utf8(texts::kBadTime), Icon::Stop, Buttons::Ok});
        return;
    }
    messages_.Show({Utf8(texts::kAppTitle), what, Icon::Stop, Buttons::Ok});
    fatalExit_();
}

bool Tool::PortExists(uint8_t n) const { return portProbe_(n); }

void Tool::Settle() {
    // Everything runs on this thread: posted work is done when processing returns.
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (!main_->ActivationPending() && guard_.Deferred() == 0 && !guard_.Busy())
            return;
    }
}

} // namespace kolta::shell
