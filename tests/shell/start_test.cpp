// Program start: the command line, the first activation, identification and
// the menus by model.
#include "gui_fixture.h"

#include "driver/library.h"
#include "shell/command_line.h"
#include "shell/komunikacja.h"
#include "shell/text.h"
#include "shell/texts.h"

using namespace kolta;
using namespace kolta::test;
using kolta::shell::Utf8;

class StartTest : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void portAndSpeedGivenOpenWithoutDialog();
    void speedNotTakenFromCommandLineShowsDialog();
    void portNotInListFallsBackToFirst();
    void otherDeviceIsNotAFiscalPrinter();
    void saroTeByVersion_data();
    void saroTeByVersion();
    void menusByModel();
    void mainWindowLooks();
    void noSerialPortIsLookedForAgain();
    void builtInPrinter();
    void swappingSaroEForSaroShowsItsSettings();
};

// Each row gives the arguments, the port expected and the speed expected, where 0 means none was
// taken. For example, {"COM5", "cOm7"} yields 7 because a later port replaces an earlier one,
// while {"38400", "9600", "28800"} keeps 38400 because only the first accepted speed counts. 57600
// and 115200 are passed over and leave the speed at 0.
void StartTest::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("speed");
    QTest::newRow("lower case com3, 19200") << QStringList{"com3", "19200"} << 3 << 19200;
    QTest::newRow("57600 is not taken") << QStringList{"COM3", "57600"} << 3 << 0;
    QTest::newRow("115200 is not taken") << QStringList{"115200", "COM1"} << 1 << 0;
    QTest::newRow("the last port wins") << QStringList{"COM5", "cOm7"} << 7 << 0;
    QTest::newRow("the first speed wins") << QStringList{"38400", "9600", "28800"} << 0 << 38400;
    // "COM100" is beyond the accepted range, so the earlier COM99 stands.
    QTest::newRow("99 is the highest port") << QStringList{"COM99", "COM100"} << 99 << 0;
    // Both are rejected: "COM03" for its leading zero and "com0" for port 0, so the port stays 0.
    QTest::newRow("no leading zeros") << QStringList{"COM03", "com0"} << 0 << 0;
    QTest::newRow("anything else is ignored") << QStringList{"-x", "COM 2", "9600b"} << 0 << 0;
}

// Every row must parse with no error and must leave the emulator off. The emulator checks below do
// not depend on the row, so they simply repeat for each row.
void StartTest::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, port);
    QFETCH(int, speed);
    const shell::CommandLine cl = shell::ParseCommandLine(args);
    QVERIFY(cl.error.isEmpty());
    QCOMPARE(int(cl.options.comPort), port);
    QCOMPARE(int(cl.options.baudRate), speed);
    QVERIFY(!cl.options.emulator);

    // The value of "--emulator" is read from the next argument as "type,version", giving type 11
    // and version 2. The port argument that follows is still parsed.
    const shell::CommandLine emu = shell::ParseCommandLine({"--emulator", "11,2", "COM4"});
    QVERIFY(emu.options.emulator);
    QCOMPARE(int(emu.options.emulator->type), 11);
    QCOMPARE(int(emu.options.emulator->version), 2);
    // The "=" form and a missing value are both rejected through error, not by ignoring them.
    QVERIFY(!shell::ParseCommandLine({"--emulator=13"}).error.isEmpty());
    QVERIFY(!shell::ParseCommandLine({"--emulator"}).error.isEmpty());
    // help is set here and is not reported as an error.
    QVERIFY(shell::ParseCommandLine({"--help"}).help);
}

// With both a port and an accepted speed, Start opens the link directly. The last open recorded on
// the library's link must show port 3 and 19200.
void StartTest::portAndSpeedGivenOpenWithoutDialog() {
    ToolFixture f({.commandLine = {"com3", "19200"}});
    f.Start();
    QCOMPARE(f.Status(0), QStringLiteral("KOLTA SARO"));
    QCOMPARE(f.Status(1), QStringLiteral("COM3, 19200 b/s"));
    const serial::OpenSettings open = driver::Library().link.LastOpen();
    QCOMPARE(int(open.port), 3);
    QCOMPARE(open.baudRate, 19200u);
    QVERIFY(f.Messages().Log().empty()); // no dialog, no box
}

void StartTest::speedNotTakenFromCommandLineShowsDialog() {
    // 57600 is not accepted (see the row "57600 is not taken"), so Start shows the communication
    // window. The script clicks Button1 there, and the link then opens at 9600 b/s.
    ToolFixture f({.commandLine = {"COM3", "57600"}});
    bool shown = false;
    f.Messages().ExpectModal("TKomunikacja", [&](QDialog &d) {
        shown = true;
        auto *button = d.findChild<QPushButton *>("Button1");
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    f.Start();
    QVERIFY(shown);
    QCOMPARE(f.Status(0), QStringLiteral("KOLTA SARO"));
    QCOMPARE(f.Status(1), QStringLiteral("COM3, 9600 b/s"));
}

void StartTest::portNotInListFallsBackToFirst() {
    // The fixture's printer sits on port 4. COM7 from the command line is not among the ports
    // found, so the tool falls back to COM4 and also records it in its state.
    ToolFixture f({.port = 4, .commandLine = {"COM7", "9600"}});
    f.Start();
    QCOMPARE(f.Status(1), QStringLiteral("COM4, 9600 b/s"));
    QCOMPARE(int(f.Tool().State().ComPort), 4);
}

void StartTest::otherDeviceIsNotAFiscalPrinter() {
    // Model type 9 is the device that is turned away. Its single error box is answered Ok and must
    // carry the Stop icon and at least one beep, and no progress text may be left behind.
    ToolFixture f({.model = {9, 1}});
    f.Messages().Expect(Answer::Ok);
    f.Start();
    QCOMPARE(f.Boxes(), std::vector<QString>{Utf8("Podłączone urządzenie nie jest drukarką fiskalną")});
    const shell::Shown &box = f.Messages().Log().front();
    QCOMPARE(box.box.caption, QStringLiteral("Błąd"));
    QCOMPARE(box.box.icon, shell::Icon::Stop);
    QVERIFY(f.Messages().Beeps() >= 1);
    QVERIFY(f.Main().ProgressText().isEmpty());
}

// Each row maps a type and version to the name on status panel 0 and to whether "Graficznynagwek1"
// is enabled. Types 10 and 11 at version 2 both report "KOLTA SARO TE", while type 11 at version 1
// keeps its own name and leaves the item disabled.
void StartTest::saroTeByVersion_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("header");
    QTest::newRow("SARO EFV 2") << 11 << 2 << "KOLTA SARO TE" << true;
    QTest::newRow("SARO E 2") << 10 << 2 << "KOLTA SARO TE" << true;
    QTest::newRow("SARO EFV 1") << 11 << 1 << "KOLTA SARO EFV" << false;
    QTest::newRow("SARO F E 2") << 12 << 2 << "KOLTA SARO F E" << true;
}

void StartTest::saroTeByVersion() {
    QFETCH(int, type);
    QFETCH(int, version);
    QFETCH(QString, name);
    QFETCH(bool, header);
    ToolFixture f({.model = {uint8_t(type), uint32_t(version)}});
    f.Start();
    QCOMPARE(f.Status(0), name);
    QCOMPARE(f.Enabled("Graficznynagwek1"), header);
}

// After the first activation, per device type 0..12 (version 1): E enabled,
// D visible but disabled, - hidden.
void StartTest::menusByModel() {
    struct Row {
        const char *item;
        // The character at index t describes type t, so each string must be exactly 13 characters
        // long.
        const char *states; // types 0..12
    };
    const Row rows[] = {
        {"Odczytuytkownika1", "DDDEDDEEEEEEE"},
        {"Zapis1", "DDDEDDEEEEEEE"},
        {"Miesiczny1", "DDDEDDEEEEEEE"},
        {"N41", "DDDEDDEEEEEEE"},
        {"Przeczeniewtrybfiskalny1", "DEEEDEEEEEEEE"},
        {"Raportrozliczeniowy1", "DDDEDDEEEEEEE"},
        {"Inicjowaniezegara1", "EEEEEEEEEEEEE"},
        {"Finansowypodatkowy1", "DDDDDDDEEEEEE"},
        {"Ilo1", "EEEEEEEDDEDDD"},
        {"Nowadrukarka1", "DDDDDDDEEE---"},
        {"UstawieniaSAROESAROEFV1", "DDDDDDDDDEEEE"},
        {"UstawieniaOrvikOrvikF1", "DDDDDDDDDEDDD"},
        {"KartaSD1", "----------EEE"},
        {"OkresoweEJSHA1", "----------EEE"},
        {"StatusySAROEEFV1", "---------EEEE"},
        {"Wydrukkontrolnynazwistawek1", "EEEEEEEEEE---"},
        {"Bazanazwitowarw1", "EEEEEEEEEE---"},
        {"Danenawy2", "-------EE----"},
        {"Datawprowadzeniaeuro1", "-------------"},
        {"Graficznynagwek1", "EEEEEEEEEEDDD"},
        {"Sposbzaokrglania1", "-------------"},
        {"Parametry1", "EEEEEEEEEEEEE"},
    };
    // seen[i] collects one character per type for row i, so after the loop it lines up character
    // for character with rows[i].states.
    std::vector<QString> seen(std::size(rows));
    for (int type = 0; type <= 12; ++type) {
        ToolFixture f({.model = {uint8_t(type), 1}});
        // Type 9 raises the same box as in otherDeviceIsNotAFiscalPrinter, so an answer must be
        // scripted before Start.
        if (type == 9)
            f.Messages().Expect(Answer::Ok); // not a fiscal printer
        f.Start();
        for (std::size_t i = 0; i < std::size(rows); ++i)
            seen[i] += !f.Visible(rows[i].item) ? '-' : f.Enabled(rows[i].item) ? 'E' : 'D';
    }
    // Prefixing each string with the item name means a mismatch reports which menu item differs,
    // not just two bare strings.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        QCOMPARE(rows[i].item + (": " + seen[i]), rows[i].item + (": " + QString::fromLatin1(rows[i].states)));
}

void StartTest::mainWindowLooks() {
    // ORVIK II at version 6 is the case that enables "UstawieniaOrvikOrvikF1". The fiscal progress
    // bar starts hidden with a maximum of 16.
    ToolFixture f({.model = {3, 6}});
    f.Start();
    QCOMPARE(f.Main().windowTitle(),
             QStringLiteral("Program serwisowy drukarek SARO E/EFV/F E/TE, SARO,SARO F,ORVIK,ORVIK F,QZ300 "
                            "wersja 7-stawkowa"));
    QCOMPARE(f.Status(0), QStringLiteral("ORVIK II GENERACJI"));
    QVERIFY(f.Enabled("UstawieniaOrvikOrvikF1")); // ORVIK II from version 6
    auto *bar = f.Main().pbFiskal();
    QVERIFY(bar->isHidden());
    QCOMPARE(bar->maximum(), 16);
    QCOMPARE(f.Main().Item("Fiskalnydobowy1")->text(), QStringLiteral("Fiskalny dobowy"));
    QCOMPARE(f.Main().Item("Zdalnewyaczeniedrukarki1")->text(), Utf8("Zdalne wyłączenie drukarki"));
    // The trailing blank is part of the item text and is compared exactly.
    QCOMPARE(f.Main().Item("Przelicznikautomatyczny2")->text(), QStringLiteral("Przelicznik automatyczny "));
    // An item whose command comes later says nothing and sends nothing.
    f.Printer().ClearCommands();
    f.Choose("Fiskalnydobowy1");
    QVERIFY(f.Messages().Log().empty());
    QVERIFY(f.Printer().Commands().empty());
}

void StartTest::noSerialPortIsLookedForAgain() {
    ToolFixture f;
    // The variable is saved and removed so that no serial port is found. It is put back below, so
    // the same run later finds COM3.
    const QByteArray device = qgetenv("KOLTA_COM3");
    qunsetenv("KOLTA_COM3");
    f.Messages().Expect(Answer::Ok);
    f.Start();
    QCOMPARE(f.Boxes(), std::vector<QString>{Utf8("Brak portów szeregowych w systemie")});
    // The failed first activation leaves FirstActivation set and the status empty, which is what
    // lets a later activation try again.
    QVERIFY(f.Tool().State().FirstActivation);
    QVERIFY(f.Status(0).isEmpty());

    // The port appears; leaving the communication window activates the main window again.
    // Its button, with no port listed, opens nothing.
    qputenv("KOLTA_COM3", device);
    // The combo box is still empty, so clicking Button1 opens nothing and the no-port box appears
    // once more. The reactivation that follows then finds COM3, clears FirstActivation and opens
    // at 9600 b/s.
    f.Messages().ExpectModal("TKomunikacja", [](QDialog &d) {
        QCOMPARE(d.findChild<QComboBox *>("cbNumerPortu")->count(), 0);
        QTest::mouseClick(d.findChild<QPushButton *>("Button1"), Qt::LeftButton);
    });
    f.Messages().Expect(Answer::Ok);
    f.Choose("Parametry1");
    QCOMPARE(f.Boxes().back(), Utf8("Brak portów szeregowych w systemie"));
    QVERIFY(!f.Tool().State().FirstActivation);
    QCOMPARE(f.Status(0), QStringLiteral("KOLTA SARO"));
    QCOMPARE(f.Status(1), QStringLiteral("COM3, 9600 b/s"));
}

void StartTest::builtInPrinter() {
    // What "orviksw --emulator 7" does, with only the ports of this test probed.
    shell::CommandLine cl = shell::ParseCommandLine({"--emulator", "7"});
    cl.options.portProbe = shell::ConfiguredPortExists;
    // Because this extra printer occupies COM1, the built-in port must move on to 2.
    ExtraPrinter taken({1, 1}, 1); // COM1 is somebody else's
    shell::Tool tool(cl.options);
    tool.Messages().StartScript();
    // Any message the script did not expect fails the test at this point, through qFail.
    tool.Messages().SetFailureHandler([](const QString &what) { QTest::qFail(qPrintable(what), __FILE__, __LINE__); });
    QCOMPARE(int(tool.BuiltinPort()), 2);
    tool.Main().show();
    // Settle lets the first activation finish before the status panels are read.
    tool.Settle();
    QCOMPARE(tool.Main().StatusPanel(0)->text(), QStringLiteral("KOLTA SARO"));
    QCOMPARE(tool.Main().StatusPanel(1)->text(), QStringLiteral("COM2, 9600 b/s"));
    QVERIFY(tool.BuiltinPrinter()->CountOf(255) >= 1); // identified on the built-in printer
}

void StartTest::swappingSaroEForSaroShowsItsSettings() {
    // An extra SARO (type 7, version 2) waits on COM12 while the fixture's printer is type 10.
    // Type 10 hides "Nowadrukarka1", matching the '-' at index 10 in menusByModel.
    ExtraPrinter saro({7, 2}, 12);
    ToolFixture f({.model = {10, 1}});
    f.Start();
    QVERIFY(!f.Visible("Nowadrukarka1"));
    // Choosing COM12 and clicking Button1 switches the tool to the SARO, and the menus are then
    // rebuilt for type 7.
    f.Messages().ExpectModal("TKomunikacja", [](QDialog &d) {
        auto *ports = d.findChild<QComboBox *>("cbNumerPortu");
        ports->setCurrentIndex(ports->findText("COM12"));
        QTest::mouseClick(d.findChild<QPushButton *>("Button1"), Qt::LeftButton);
    });
    f.Choose("Parametry1");
    QCOMPARE(f.Status(0), QStringLiteral("KOLTA SARO"));
    QVERIFY(f.Visible("Nowadrukarka1"));
    QVERIFY(f.Enabled("Nowadrukarka1"));
    // At version 1 this item is hidden for every type (see menusByModel), but at version 2 the
    // SARO shows it.
    QVERIFY(f.Visible("Datawprowadzeniaeuro1")); // a SARO from version 2
    QVERIFY(!f.Visible("KartaSD1") || !f.Enabled("KartaSD1"));
    QVERIFY(!f.Visible("StatusySAROEEFV1"));
}

KOLTA_GUI_TEST_MAIN(StartTest)
#include "start_test.moc"
