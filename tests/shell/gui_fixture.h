// The GUI test fixture of the service tool: a printer emulator of a given
// model on a pseudo-terminal bound to a COM number, the whole tool (main
// window and every window of the form list) started as from a command line,
// and message boxes answered from a script (an unscripted box fails the test).
//
//   void MyTest::dailyReport() {
//       ToolFixture f({.model = {7, 1}});      // a SARO on COM3, "COM3 9600"
//       f.Start();                             // first activation: identified
//       f.Messages().Expect(Answer::Yes);      // the next box gets "Tak"
//       f.Choose("Fiskalnydobowy1");           // the menu item, as a click
//       QCOMPARE(f.Printer().CountOf(0x25), 1u);
//   }
//
// Each test program ends with KOLTA_GUI_TEST_MAIN(TestClass).
#pragma once

#include <QStringList>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

#include "driver/library.h"
#include "emulator/emulator.h"
#include "shell/app.h"
#include "shell/glowne_okno.h"
#include "shell/messages.h"
#include "shell/tool.h"

namespace kolta::test {

using shell::Answer;

struct FixtureOptions {
    emu::Model model{7, 1};
    // The emulator's COM number.
    uint8_t port = 3;
    // Changes to the printer's state at start.
    std::function<void(emu::State &)> state;
    // The tool's command line; empty: "COM<port>" "9600".
    QStringList commandLine;
};

class ToolFixture {
public:
    explicit ToolFixture(FixtureOptions options = {});
    ~ToolFixture();
    ToolFixture(const ToolFixture &) = delete;
    ToolFixture &operator=(const ToolFixture &) = delete;

    emu::Emulator &Printer() { return *printer_; }
    shell::Tool &Tool() { return *tool_; }
    shell::TGlowneOkno &Main() { return tool_->Main(); }
    shell::MessageService &Messages() { return tool_->Messages(); }
    template <class T> T &Form() { return tool_->Form<T>(); }

    // Shows the main window and lets its first activation run.
    void Start();
    // Lets queued work (activation, deferred commands) run.
    void Settle() { tool_->Settle(); }
    // Chooses a menu item as a click would, then settles.
    void Choose(const char *item);

    bool Enabled(const char *item);
    bool Visible(const char *item);
    QString Status(int panel);
    // The texts of the message boxes shown so far (as the tool wrote them).
    std::vector<QString> Boxes() { return Messages().Texts(); }

private:
    FixtureOptions options_;
    std::unique_ptr<emu::Emulator> printer_;
    std::unique_ptr<shell::Tool> tool_;
};

// Points KOLTA_COM<port> at a printer for the life of the object.
class ExtraPrinter {
public:
    ExtraPrinter(emu::Model model, uint8_t port);
    ~ExtraPrinter();
    emu::Emulator &Printer() { return printer_; }

private:
    emu::Emulator printer_;
    uint8_t port_;
};

// Offscreen platform, a private XDG_RUNTIME_DIR; before the application exists.
void PrepareGuiEnvironment();

} // namespace kolta::test

#define KOLTA_GUI_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char **argv) {                                                              \
        kolta::test::PrepareGuiEnvironment();                                                      \
        kolta::shell::Application app(argc, argv);                                                 \
        TestClass tc;                                                                              \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
