/*
 * Sets up each GUI test: an emulator built from the options' model and state hook is bound to its
 * COM number through the KOLTA_COM<port> variable, then the tool is built from a parsed command
 * line with a port probe limited to configured ports. Its message service runs from a script, and
 * failures or a fatal exit become QTest failures. Teardown checks unused answers, destroys the
 * tool before the printer and unsets the variable; ExtraPrinter does the same for one more port.
 */
#include "gui_fixture.h"

#include <QLabel>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "shell/command_line.h"

namespace kolta::test {

namespace {

// std::to_string promotes the uint8_t to an int, so port 12 gives "KOLTA_COM12" rather than a
// character.
std::string PortVariable(uint8_t port) { return "KOLTA_COM" + std::to_string(port); }

// The model's default state comes first; an empty hook is skipped, so options without state use
// the defaults unchanged.
emu::State StateOf(const FixtureOptions &o) {
    emu::State s = emu::State::For(o.model);
    if (o.state)
        o.state(s);
    return s;
}

} // namespace

// A platform already set by the caller is kept. The directory is static so it lives until the
// program exits; if it cannot be created, XDG_RUNTIME_DIR is left as it was.
void PrepareGuiEnvironment() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir runtimeDir;
    if (runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    }
}

ToolFixture::ToolFixture(FixtureOptions options) : options_(std::move(options)) {
    // The emulator is bound before the tool is built, since the tool is started on that port; an
    // empty command line for port 3 becomes "COM3" "9600".
    printer_ = std::make_unique<emu::Emulator>(StateOf(options_));
    printer_->Bind(options_.port);
    QStringList args = options_.commandLine;
    if (args.isEmpty())
        args = {QStringLiteral("COM%1").arg(options_.port), QStringLiteral("9600")};
    shell::ToolOptions o = shell::ParseCommandLine(args).options;
    // Only the ports the tests set up exist: nothing probes the machine's own.
    o.portProbe = shell::ConfiguredPortExists;
    tool_ = std::make_unique<shell::Tool>(o);
    // Scripting starts before any box can appear, so a box with no expected answer reaches the
    // failure handler.
    tool_->Messages().StartScript();
    tool_->Messages().SetFailureHandler(
        [](const QString &what) { QTest::qFail(qPrintable(what), __FILE__, __LINE__); });
    tool_->SetFatalExit([] { QTest::qFail("the tool ended itself", __FILE__, __LINE__); });
}

ToolFixture::~ToolFixture() {
    // The count is read before the tool is reset, because the message service belongs to the tool.
    const std::size_t left = tool_->Messages().PendingAnswers();
    tool_.reset();
    printer_.reset();
    qunsetenv(PortVariable(options_.port).c_str());
    if (left != 0)
        QTest::qFail(qPrintable(QStringLiteral("%1 scripted answer(s) not used").arg(left)), __FILE__,
                     __LINE__);
}

void ToolFixture::Start() {
    Main().show();
    Settle();
}

void ToolFixture::Choose(const char *item) {
    QAction *a = Main().Item(QString::fromLatin1(item));
    // A missing item fails the test and returns without settling.
    if (a == nullptr) {
        QTest::qFail(qPrintable(QStringLiteral("no menu item %1").arg(item)), __FILE__, __LINE__);
        return;
    }
    a->trigger();
    Settle();
}

bool ToolFixture::Enabled(const char *item) {
    QAction *a = Main().Item(QString::fromLatin1(item));
    // A missing item counts as neither enabled nor visible, so these checks never dereference
    // null.
    return a != nullptr && a->isEnabled();
}

bool ToolFixture::Visible(const char *item) {
    QAction *a = Main().Item(QString::fromLatin1(item));
    return a != nullptr && a->isVisible();
}

QString ToolFixture::Status(int panel) { return Main().StatusPanel(panel)->text(); }

ExtraPrinter::ExtraPrinter(emu::Model model, uint8_t port) : printer_(model), port_(port) {
    printer_.Bind(port);
}

ExtraPrinter::~ExtraPrinter() { qunsetenv(PortVariable(port_).c_str()); }

} // namespace kolta::test
