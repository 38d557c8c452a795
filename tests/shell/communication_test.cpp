// The communication window: ports, speeds, the confirm button's messages,
// the lock byte and the erased clock memory.
#include "gui_fixture.h"

#include "driver/library.h"
#include "serial/comm.h"
#include "shell/komunikacja.h"
#include "shell/text.h"

using namespace kolta;
using namespace kolta::test;
using kolta::shell::TKomunikacja;
using kolta::shell::Utf8;

namespace {

// Shows the communication window through its menu item and lets act use it;
// the boxes shown meanwhile get these answers.
void WithWindow(ToolFixture &f, std::function<void(TKomunikacja &)> act, std::vector<Answer> answers = {}) {
    // The modal handler is registered before the answers, and the menu item is chosen last, so
    // both are in place when the command runs; act is captured by value, so the stored handler
    // keeps its own copy of the callable.
    f.Messages().ExpectModal("TKomunikacja", [act](QDialog &d) { act(static_cast<TKomunikacja &>(d)); });
    // Answers are queued in the order given, one for each box the command shows; the fixture's
    // destructor fails the test if any are left unused.
    for (Answer a : answers)
        f.Messages().Expect(a);
    f.Choose("Parametry1");
}

// The window's controls are looked up by object name, so renaming a widget in the window breaks
// these helpers.
QComboBox *Ports(QDialog &d) { return d.findChild<QComboBox *>("cbNumerPortu"); }

void Confirm(QDialog &d) { QTest::mouseClick(d.findChild<QPushButton *>("Button1"), Qt::LeftButton); }

// If the text is absent, findText returns -1, and setCurrentIndex(-1) leaves the combo with no
// selection instead of failing here.
void SelectPort(QDialog &d, const QString &text) {
    QComboBox *cb = Ports(d);
    cb->setCurrentIndex(cb->findText(text));
}

} // namespace

class CommunicationTest : public QObject {
    Q_OBJECT
private slots:
    void listsEveryPortWithItsDevice();
    void confirmOpensTheChosenPortAndSpeed();
    void vanishedPort();
    void busyPort();
    void otherDevice();
    void lockByte();
    void speedWithoutItemPreselectsFirst();
    void erasedClockMemoryAsksForTheClock();
    void aboutBox();
};

// The fixture's own emulator sits on COM3 and the extra printer adds COM12, so exactly two entries
// appear in that order; the second entry's tooltip carries the pseudo-terminal path of the extra
// printer.
void CommunicationTest::listsEveryPortWithItsDevice() {
    ExtraPrinter twelve({7, 1}, 12);
    ToolFixture f;
    f.Start();
    WithWindow(f, [&](TKomunikacja &d) {
        QComboBox *cb = Ports(d);
        QCOMPARE(cb->count(), 2);
        QCOMPARE(cb->itemText(0), QStringLiteral("COM3"));
        QCOMPARE(cb->itemText(1), QStringLiteral("COM12"));
        QCOMPARE(cb->itemData(1, Qt::ToolTipRole).toString(), QString::fromStdString(twelve.Printer().SlavePath()));
        QCOMPARE(d.windowTitle(), QStringLiteral("Ustaw parametry komunikacji"));
    });
}

void CommunicationTest::confirmOpensTheChosenPortAndSpeed() {
    ExtraPrinter twelve({10, 1}, 12);
    ToolFixture f;
    f.Start();
    WithWindow(f, [&](TKomunikacja &d) {
        SelectPort(d, "COM12");
        // The speeds are radio buttons named rgPredkosc_<n>; index 5 is the one labelled with
        // 115200.
        auto *fastest = d.findChild<QRadioButton *>("rgPredkosc_5");
        QCOMPARE(fastest->text(), QStringLiteral("115200 b/s"));
        fastest->setChecked(true);
        Confirm(d);
        QVERIFY(!d.isVisible()); // closed after success
    });
    // LastOpen reports the settings of the most recent open on the driver's shared link, read here
    // after the window has closed.
    const serial::OpenSettings open = driver::Library().link.LastOpen();
    QCOMPARE(int(open.port), 12);
    QCOMPARE(open.baudRate, 115200u);
    QCOMPARE(int(open.writeTimeoutSec), 10);
    QCOMPARE(int(open.readTimeoutSec), 10);
    QCOMPARE(f.Status(0), QStringLiteral("KOLTA SARO E"));
    QCOMPARE(f.Status(1), QStringLiteral("COM12, 115200 b/s"));
    QVERIFY(f.Visible("KartaSD1")); // the activation after the window shaped the menus for the SARO E
}

void CommunicationTest::vanishedPort() {
    ExtraPrinter twelve({7, 1}, 12);
    ToolFixture f;
    f.Start();
    WithWindow(f, [&](TKomunikacja &d) {
        SelectPort(d, "COM12");
        // Setting KOLTA_COM12 after the port is chosen but before confirming points that number at
        // a path that does not exist; the ExtraPrinter destructor unsets the variable afterwards.
        qputenv("KOLTA_COM12", "/nonexistent/kolta-port");
        Confirm(d);
        QVERIFY(d.isVisible()); // the window stays for another choice
        QVERIFY(d.findChild<QPushButton *>("Button1")->isEnabled());
    }, {Answer::Ok, Answer::Ok}); // then the port left closed: the activation's identification times out
    // Only the first box text is checked; the second box is covered by the answer count alone.
    QCOMPARE(f.Boxes().front(), QString{Utf8("Brak portu COM12 w systemie.\rNależy ustawić parametry komunikacji")});
}

void CommunicationTest::busyPort() {
    ExtraPrinter twelve({7, 1}, 12);
    serial::Link other; // another program holds COM12
    // A result of 0 is the premise of the test: the port must really be held before the tool tries
    // to open it, and other keeps it open until the test ends.
    QCOMPARE(other.OpenComm(12, 9600, 1, 1), 0);
    ToolFixture f;
    f.Start();
    WithWindow(f, [&](TKomunikacja &d) {
        SelectPort(d, "COM12");
        Confirm(d);
    }, {Answer::Ok, Answer::Ok});
    QCOMPARE(f.Boxes().front(),
             QString{Utf8("Nie można otworzyć portu COM12.Prawdopodobnie jest używany przez inną aplikację")});
    // Log entries carry the caption, icon and buttons that Boxes() leaves out; index 1 is the
    // entry checked for the caption.
    QCOMPARE(f.Messages().Log()[1].box.caption, Utf8("Błąd"));
}

void CommunicationTest::otherDevice() {
    // A model {9, 1} printer on COM12 answers, and exactly one box is shown while the window stays
    // open.
    ExtraPrinter twelve({9, 1}, 12);
    ToolFixture f;
    f.Start();
    WithWindow(f, [&](TKomunikacja &d) {
        SelectPort(d, "COM12");
        Confirm(d);
        QVERIFY(d.isVisible());
    }, {Answer::Ok});
    QCOMPARE(f.Boxes(), std::vector<QString>{Utf8("Podłączone urządzenie nie jest drukarką fiskalną")});
}

void CommunicationTest::lockByte() {
    // The lock bits are handed to the emulator as given; the whole box text is compared, and
    // LockText(0x40) is checked separately to yield only the header line.
    ToolFixture f({.state = [](emu::State &s) { s.lockBits = 0x81; }});
    f.Start();
    WithWindow(f, [&](TKomunikacja &d) {
        Confirm(d);
        QVERIFY(d.isVisible());
    }, {Answer::Ok});
    QCOMPARE(f.Boxes(), std::vector<QString>{Utf8("KASA ZABLOKOWANA: \r\nUSZKODZONA PAMIĘĆ PROGRAMU.\r\n"
                                                  "Uszkodzona pamięć programu.\r\n")});
    QCOMPARE(shell::LockText(0x40), Utf8("KASA ZABLOKOWANA: \r\n"));
}

void CommunicationTest::speedWithoutItemPreselectsFirst() {
    ToolFixture f;
    f.Start();
    // 4800 is stored before the window opens; the test expects the first button to be preselected,
    // with its leading spaces compared exactly.
    f.Tool().State().BaudRate = 4800;
    WithWindow(f, [&](TKomunikacja &d) {
        auto *first = d.findChild<QRadioButton *>("rgPredkosc_0");
        QVERIFY(first->isChecked());
        QCOMPARE(first->text(), QStringLiteral("  9600 b/s"));
    });
}

void CommunicationTest::erasedClockMemoryAsksForTheClock() {
    ToolFixture f({.model = {10, 1}, .state = [](emu::State &s) { s.cmosErased = true; }});
    f.Start();
    WithWindow(f, [&](TKomunikacja &d) {
        Confirm(d);
        QVERIFY(d.isVisible()); // refused: the window stays
    }, {Answer::Yes, Answer::Ok, Answer::No});
    const std::vector<QString> boxes = f.Boxes();
    QCOMPARE(boxes.size(), 3u);
    const QString question = Utf8(" Pamięć CMOS jest skasowana.\rCzy przejść do ustawiania zegara?");
    QCOMPARE(boxes[0], question);
    QCOMPARE(boxes[2], question);
    // The entry at index 1 is checked for its caption, Stop icon and YesNo buttons.
    const shell::Shown &asked = f.Messages().Log()[1];
    QCOMPARE(asked.box.caption, Utf8("Błąd"));
    QCOMPARE(asked.box.icon, shell::Icon::Stop);
    QCOMPARE(asked.box.buttons, shell::Buttons::YesNo);
}

void CommunicationTest::aboutBox() {
    ToolFixture f;
    f.Start();
    // shown proves that the handler ran; without it, a dialog that never opened would let every
    // check inside pass unseen.
    bool shown = false;
    f.Messages().ExpectModal("TAboutBox", [&](QDialog &d) {
        shown = true;
        QCOMPARE(d.findChild<QLabel *>("Version")->text(), QStringLiteral("WERSJA 4.47 z dnia 17.03.2016r."));
        QCOMPARE(d.findChild<QLabel *>("Comments")->text(),
                 QStringLiteral("Program serwisowy drukarek \nSARO E/EFV/F E/TE, SARO, SARO F\nORVIK,ORVIK F,QZ300 wer. "
                                "7-stawkowa"));
        QTest::mouseClick(d.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
        QVERIFY(!d.isVisible());
    });
    f.Choose("Oprogramie1");
    QVERIFY(shown);
}

KOLTA_GUI_TEST_MAIN(CommunicationTest)
#include "communication_test.moc"
