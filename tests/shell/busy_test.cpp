// The busy guard: nothing starts an exchange while a command talks to the
// printer; what was asked for meanwhile runs after it.
#include "gui_fixture.h"

#include <QTimer>

#include "driver/reports.h"
#include "shell/command_blocks.h"

using namespace kolta;
using namespace kolta::test;

namespace {

constexpr uint8_t kStatusReport = driver::kCmdPrinterStatusReport;
constexpr int kLongPrint = 40; // polls of the printing status

bool IsStatusPoll(uint8_t c) { return c == 148 || c == 149 || c == 150 || c == 155; }

// "Stanu drukarki" as the printing reports run: preamble, CMOS check, readiness, print.
void PrintStatusReport(shell::Tool &tool) {
    shell::RunPrintingReport(tool, [](driver::Driver &d) { return driver::PrinterStatusReport(d); });
}

} // namespace

class BusyTest : public QObject {
    Q_OBJECT
private slots:
    void clickDuringLongPrintWaitsForIt();
    void closeDuringPrintHappensAfterIt();
    void timerTickSkippedWhileBusy();
    void dialogButtonsWorkInsideACommandsModalWindow();
    void noActivationWhileAWindowIsUp();
};

void BusyTest::clickDuringLongPrintWaitsForIt() {
    ToolFixture f({.state = [](emu::State &s) { s.printPolls = kLongPrint; }});
    f.Start();
    // Each run of the command notes the stretch of the command log it made.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    f.Main().Bind("Stanudrukarki1", [&](shell::Tool &tool) {
        const std::size_t from = f.Printer().Commands().size();
        PrintStatusReport(tool);
        spans.emplace_back(from, f.Printer().Commands().size());
    });

    // The user chooses the report again while the printer prints the first.
    bool clickedWhilePrinting = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (f.Printer().Snapshot().job.phase != emu::PrintJob::Phase::Printing)
            return;
        watch.stop();
        clickedWhilePrinting = f.Tool().Guard().Busy();
        f.Main().Item("Stanudrukarki1")->trigger();
    });
    watch.start();
    f.Choose("Stanudrukarki1");

    QVERIFY(clickedWhilePrinting);
    QVERIFY(f.Messages().Log().empty()); // both ended well
    QCOMPARE(spans.size(), 2u);
    QVERIFY(spans[0].first < spans[0].second);
    QVERIFY(spans[0].second <= spans[1].first); // the second began after the first had ended
    const std::vector<uint8_t> log = f.Printer().Commands();
    QCOMPARE(std::count(log.begin(), log.end(), kStatusReport), 2);
    // After the first report's command only its print supervision follows.
    const auto first = std::find(log.begin(), log.end(), kStatusReport);
    const auto next = std::find_if(first + 1, log.end(), [](uint8_t c) { return !IsStatusPoll(c); });
    QVERIFY(std::count(first + 1, next, uint8_t(149)) >= kLongPrint);
    QCOMPARE(f.Printer().Snapshot().job.phase, emu::PrintJob::Phase::Idle);
}

void BusyTest::closeDuringPrintHappensAfterIt() {
    ToolFixture f({.state = [](emu::State &s) { s.printPolls = kLongPrint; }});
    f.Start();
    f.Main().Bind("Stanudrukarki1", PrintStatusReport);
    bool openWhenAsked = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (f.Printer().Snapshot().job.phase != emu::PrintJob::Phase::Printing)
            return;
        watch.stop();
        f.Main().close();
        openWhenAsked = f.Main().isVisible();
    });
    watch.start();
    f.Choose("Stanudrukarki1");
    QVERIFY(openWhenAsked);
    QVERIFY(!f.Main().isVisible());
    QCOMPARE(f.Printer().Snapshot().job.phase, emu::PrintJob::Phase::Idle); // printed to the end
    QVERIFY(!driver::Library().link.IsOpen());                               // and then the port closed
}

void BusyTest::timerTickSkippedWhileBusy() {
    ToolFixture f;
    f.Start();
    int ticks = 0;
    bool ranInside = true;
    f.Main().Bind("Stanudrukarki1", [&](shell::Tool &tool) {
        ranInside = tool.Guard().RunUnlessBusy([&] { ++ticks; });
    });
    f.Choose("Stanudrukarki1");
    QVERIFY(!ranInside);
    QCOMPARE(ticks, 0);
    QVERIFY(f.Tool().Guard().RunUnlessBusy([&] { ++ticks; }));
    QCOMPARE(ticks, 1);
}

void BusyTest::dialogButtonsWorkInsideACommandsModalWindow() {
    // "Parametry" runs as a command; the window's own button must still work.
    ToolFixture f({.model = {10, 1}});
    f.Start();
    bool closed = false;
    f.Messages().ExpectModal("TKomunikacja", [&](QDialog &d) {
        QTest::mouseClick(d.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        closed = !d.isVisible();
    });
    f.Choose("Parametry1");
    QVERIFY(closed);
    QCOMPARE(f.Status(0), QStringLiteral("KOLTA SARO E"));
}

void BusyTest::noActivationWhileAWindowIsUp() {
    ToolFixture f;
    f.Start();
    std::size_t before = 0, during = 0;
    f.Messages().ExpectModal("TKomunikacja", [&](QDialog &) {
        before = f.Printer().CountOf(255);
        f.Main().RequestActivation();
        QCoreApplication::processEvents();
        during = f.Printer().CountOf(255);
    });
    f.Choose("Parametry1");
    QCOMPARE(during, before);
    QVERIFY(f.Printer().CountOf(255) > before); // identified again once the window was gone
}

KOLTA_GUI_TEST_MAIN(BusyTest)
#include "busy_test.moc"
