// orviksw-screenshots DIR: renders the tool's windows, connected to the
// built-in printer, to PNG files named by window class (scripts/screenshots).
//
// A new window adds one line to kWindows: its file name, the printer it is
// shown with, and what makes it ready to be pictured.
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <cstdio>
#include <functional>

#include "dialogs/dane_uzytkownika.h"
#include "dialogs/odczyt_stawek.h"
#include "dialogs/stawki_podatkowe.h"
#include "driver/rates.h"
#include "driver/service.h"
#include "emulator/model.h"
#include "shell/about_box.h"
#include "shell/app.h"
#include "shell/glowne_okno.h"
#include "shell/komunikacja.h"
#include "shell/messages.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"

using namespace kolta;
using namespace kolta::shell;

namespace {

// One picture of the main window per model group.
struct Group {
    const char *name;
    emu::Model model;
};
// Each group gets a fresh Tool whose built-in printer uses that model, and its name becomes the
// suffix of TGlowneOkno-<name>.png.
const Group kGroups[] = {
    {"pierwsza-generacja", {1, 1}}, {"orvik", {6, 9}},  {"saro", {7, 2}},
    {"saro-e", {10, 1}},            {"saro-te", {11, 2}},
};

// The rates dialog as Podatki › Zapis fills it from the printer.
QWidget *RatesWindow(Tool &t) {
    int32_t count = 0;
    driver::Rates rates;
    // Every slot starts as kRateUnused, so any slot ReadVAT does not set stays unused in the
    // window. The read count is ignored here.
    rates.fill(driver::kRateUnused);
    driver::ReadVAT(t.Driver(), count, rates);
    auto &w = t.Form<TfStawkiPodatkowe>();
    w.FillRates(rates, t.Driver().DeviceType);
    return &w;
}

QWidget *ReadRatesWindow(Tool &t) {
    int32_t count = 0;
    driver::Rates rates;
    rates.fill(driver::kRateUnused);
    driver::ReadVAT(t.Driver(), count, rates);
    auto &w = t.Form<TfOdczytStawek>();
    // Unlike RatesWindow, this window also receives the count read from the printer.
    w.ShowRates(count, rates);
    return &w;
}

// The user-data window after its showing, with the lines read from the printer.
QWidget *UserDataWindow(Tool &t) {
    auto &w = t.Form<TfDaneUzytkownika>();
    // The window is shown before its lines are loaded, so loading acts on a shown window.
    w.show();
    driver::UserDataLines data;
    const uint8_t type = t.Driver().DeviceType;
    // Device types 7 and up, except 9, have six user lines and the rest have four. For example,
    // type 10 gives 6, type 9 gives 4 and type 3 gives 4.
    const int count = type >= 7 && type != 9 ? 6 : 4;
    driver::UserDataRead(t.Driver(), count, data);
    // Lines are numbered from 1, while data.Lines is indexed from 0.
    for (int n = 1; n <= count; ++n)
        w.LoadLine(n, FromCp1250(data.Lines[static_cast<std::size_t>(n - 1)]));
    // Windows of group 2 also get a seventh line with a fixed text.
    if (w.Group() == 2)
        w.LoadLine(7, Utf8("Dziękujemy za zakupy"));
    return &w;
}

struct Window {
    const char *file;
    emu::Model model;
    // Prepares the window (fills it as a user would see it) and returns it.
    std::function<QWidget *(Tool &)> prepare;
};
// Each entry starts its own Tool, so windows never share printer or driver state. A suffix after
// the class name marks the same window pictured with another model.
const Window kWindows[] = {
    {"TKomunikacja", {11, 2}, [](Tool &t) -> QWidget * { return &t.Form<TKomunikacja>(); }},
    {"TAboutBox", {11, 2}, [](Tool &t) -> QWidget * { return &t.Form<TAboutBox>(); }},
    {"TfStawkiPodatkowe", {7, 1}, [](Tool &t) -> QWidget * { return RatesWindow(t); }},
    {"TfStawkiPodatkowe-6-stawek", {1, 1}, [](Tool &t) -> QWidget * { return RatesWindow(t); }},
    {"TfOdczytStawek", {10, 1}, [](Tool &t) -> QWidget * { return ReadRatesWindow(t); }},
    {"TfOdczytStawek-4-stawki", {0, 1}, [](Tool &t) -> QWidget * { return ReadRatesWindow(t); }},
    {"TfDaneUzytkownika-grupa-0", {3, 1}, [](Tool &t) -> QWidget * { return UserDataWindow(t); }},
    {"TfDaneUzytkownika-grupa-1", {7, 1}, [](Tool &t) -> QWidget * { return UserDataWindow(t); }},
    {"TfDaneUzytkownika-grupa-2", {10, 1}, [](Tool &t) -> QWidget * { return UserDataWindow(t); }},
};

// Counts both unscripted boxes reported by the message service and files that could not be
// written. Any non-zero count makes main return 1.
int failures = 0;

std::unique_ptr<Tool> StartTool(emu::Model model) {
    ToolOptions o;
    o.emulator = model;
    // With this probe a port counts only when its KOLTA_COM variable is set. The built-in printer
    // therefore binds to the first number without one.
    o.portProbe = ConfiguredPortExists;
    auto tool = std::make_unique<Tool>(o);
    // The script is started but nothing is preloaded, so any box the tool tries to show is
    // reported and counted instead of waiting for a click.
    tool->Messages().StartScript();
    tool->Messages().SetFailureHandler([](const QString &what) {
        std::fprintf(stderr, "orviksw-screenshots: %s\n", qPrintable(what));
        ++failures;
    });
    tool->Main().show();
    // Lets posted start-up work, such as the first activation, finish before anything is pictured.
    tool->Settle();
    return tool;
}

void Save(QWidget &w, const QDir &dir, const QString &name) {
    w.show();
    // One event pass lays out and paints the window before grab() renders it.
    QCoreApplication::processEvents();
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    if (!w.grab().save(path)) {
        std::fprintf(stderr, "orviksw-screenshots: cannot write %s\n", qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

void SaveMenus(Tool &tool, const QDir &dir) {
    for (QAction *top : tool.Main().Items()) {
        QMenu *menu = top->menu();
        // Only visible top-level items that have a submenu are pictured, and each file is named
        // after the menu's objectName.
        if (menu == nullptr || !top->isVisible())
            continue;
        // popup places the menu at the main window's top-left corner, so it is laid out as a shown
        // menu before the grab.
        menu->popup(tool.Main().mapToGlobal(QPoint(0, 0)));
        Save(*menu, dir, QStringLiteral("TGlowneOkno-menu-") + menu->objectName());
        menu->hide();
    }
}

} // namespace

int main(int argc, char **argv) {
    // Offscreen is the default so no display is needed, but an explicitly set platform is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    // The output directory is the first argument, else "screenshots" relative to the current
    // directory. mkpath also succeeds when the directory already exists.
    const QString dirName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir dir(dirName);
    if (!QDir().mkpath(dir.absolutePath())) {
        std::fprintf(stderr, "orviksw-screenshots: cannot make %s\n", qPrintable(dirName));
        return 1;
    }

    for (const Group &g : kGroups) {
        auto tool = StartTool(g.model);
        Save(tool->Main(), dir, QStringLiteral("TGlowneOkno-") + QString::fromLatin1(g.name));
        // The menus are pictured only once, with the saro-te group.
        if (QLatin1String(g.name) == QLatin1String("saro-te"))
            SaveMenus(*tool, dir);
    }
    for (const Window &w : kWindows) {
        auto tool = StartTool(w.model);
        QWidget *window = w.prepare(*tool);
        Save(*window, dir, QString::fromLatin1(w.file));
        // Hidden after saving so that the window is not left shown.
        window->hide();
    }
    {
        // The boxes every window uses: Polish captions and buttons.
        auto tool = StartTool({7, 1});
        // These boxes are built directly by MakeMessageBox rather than through the scripted
        // service, so they are pictured without being executed.
        auto error = MakeMessageBox({Utf8(texts::kCaptionError), Utf8(texts::kNotFiscalPrinter), Icon::Stop,
                                     Buttons::Ok},
                                    &tool->Main());
        Save(*error, dir, QStringLiteral("QMessageBox-blad"));
        auto question = MakeMessageBox({Utf8(texts::kCaptionQuestion), Utf8(texts::kCmosQuestion),
                                        Icon::Question, Buttons::YesNo},
                                       &tool->Main());
        Save(*question, dir, QStringLiteral("QMessageBox-pytanie"));
        auto cancel = MakeMessageBox({Utf8(texts::kCaptionNote), Utf8(texts::kResumeQuestion), Icon::Exclamation,
                                      Buttons::OkCancel},
                                     &tool->Main());
        Save(*cancel, dir, QStringLiteral("QMessageBox-ok-anuluj"));
    }
    return failures == 0 ? 0 : 1;
}
