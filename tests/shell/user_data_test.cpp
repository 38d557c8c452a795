// The user data: Serwis › Użytkownik and its window (lines, widths, centring,
// overwrite mode, the NIP check, write, read, control printout, the address
// switch and the user-data file).
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <mutex>

#include "dialogs/dane_uzytkownika.h"
#include "dialogs/user_data_text.h"
#include "driver/results.h"
#include "emulator/service_state.h"
#include "gui_fixture.h"
#include "shell/commands.h"
#include "shell/text.h"

using namespace kolta;
using namespace kolta::test;
using kolta::shell::TfDaneUzytkownika;
using kolta::shell::Utf8;

namespace {

// n is 1-based and must lie between 1 and 7. The object names are used exactly as the window
// defines them.
QLineEdit *Line(QDialog &d, int n) {
    static const char *names[] = {"l1", "l2", "l3", "L4", "L5", "l6", "L7"};
    return d.findChild<QLineEdit *>(names[n - 1]);
}
QAbstractButton *Button(QDialog &d, const QString &name) {
    return d.findChild<QAbstractButton *>(name);
}
void Click(QDialog &d, const QString &name) {
    QTest::mouseClick(Button(d, name), Qt::LeftButton);
}
void Set(QDialog &d, int n, const QString &text) {
    Line(d, n)->setText(text);
}
// Returns the index of whichever of rgTyp_0..rgTyp_2 is checked, or -1 if none is. The group
// decides which lines, labels and buttons the window shows.
int GroupOf(QDialog &d) {
    for (int g = 0; g < 3; ++g)
        if (d.findChild<QRadioButton *>(QStringLiteral("rgTyp_%1").arg(g))->isChecked())
            return g;
    return -1;
}
// A user line of the printer as it prints (trimmed, UTF-8).
QString Printed(ToolFixture &f, int n) {
    // LineInUse takes a 0-based index, hence the n - 1.
    const emu::State s = f.Printer().Snapshot();
    return QString::fromStdString(
        emu::PrintedLine(emu::LineInUse(s.service, static_cast<std::size_t>(n - 1))));
}

// Serwis › Użytkownik with its window; act runs while it is up; then scripts
// what comes after the window's showing, in order.
void WithUserData(ToolFixture &f, std::function<void(QDialog &)> act,
                  std::function<void()> then = {}) {
    // The modal expectation has to be registered before the command runs, because the window
    // blocks and consults the script as soon as it opens. then() is called next, so the boxes that
    // follow the window are queued in order behind it.
    bool shown = false;
    f.Messages().ExpectModal("TfDaneUzytkownika", [&](QDialog &d) {
        shown = true;
        act(d);
    });
    if (then)
        then();
    // The first activation leaves the item disabled on the first-generation
    // printers until a command's preamble shapes the menus again: the command
    // then runs as it would from there.
    if (f.Enabled("Odczytuytkownika1")) {
        f.Choose("Odczytuytkownika1");
    } else {
        f.Tool().Run([&f] { shell::Odczytuytkownika1Click(f.Tool()); });
        f.Settle();
    }
    // shown turns a window that never opened into a named failure, rather than leaving act
    // silently unrun.
    QVERIFY2(shown, "the user-data window did not open");
}

// This NIP passes NipCheck with result 0. Using the usual weights 6,5,7,2,3,4,5,6,7, the first
// nine digits sum to 118, and 118 mod 11 = 8, which matches the last digit.
const QString kNip = QStringLiteral("NIP 123-456-32-18");

// The lines a shop types: the NIP line where the printer keeps it; line 2
// short and tall.
void TypeShop(QDialog &d, int nipLine) {
    Set(d, 1, Utf8("SKLEP TESTOWY"));
    Set(d, 2, Utf8("ul. Krótka 2"));
    Click(d, "rg2_1");
    Click(d, "cbWys2");
    Set(d, 3, Utf8("00-950 Warszawa"));
    for (int n = 4; n <= 6; ++n)
        Set(d, n, n == nipLine ? kNip : QStringLiteral("linia %1").arg(n));
}

// Only the command bytes that the writeByTypeAndMode table lists are kept, so other traffic during
// the write does not affect the comparison.
std::vector<uint8_t> UserDataCommands(ToolFixture &f) {
    std::vector<uint8_t> out;
    for (uint8_t c : f.Printer().Commands())
        if (c == 0x9C || (c >= 0x3B && c <= 0x3E) || c == 0xD7 || c == 0x68 || c == 0x69 ||
            c == 0xB0)
            out.push_back(c);
    return out;
}

// Any odd leftover space goes behind the text. For example, "abc" on 20 gets front = 8 and 9
// behind. width must not be smaller than the text.
QString Centred(const QString &text, int width) {
    const int front = (width - static_cast<int>(text.size())) / 2;
    return QString(front, QChar(' ')) + text + QString(width - text.size() - front, QChar(' '));
}

} // namespace

class UserDataTest : public QObject {
    Q_OBJECT
private slots:
    void nipCheck_data();
    void nipCheck();
    void centring_data();
    void centring();
    void groupsAndNarrowingALine();
    void overwriteMode();
    void writeByTypeAndMode_data();
    void writeByTypeAndMode();
    void headerFrameOfTheFirstSaroEFirmware_data();
    void headerFrameOfTheFirstSaroEFirmware();
    void nipLineStopsTheWrite_data();
    void nipLineStopsTheWrite();
    void erasedClockMemoryStopsTheWrite();
    void readFromSaroE();
    void readRefusedOnFirstGeneration();
    void controlPrintout();
    void addressSwitch_data();
    void addressSwitch();
    void groupZeroFileHasSevenLines();
    void fileRoundTrip();
    void badWidthInFile();
    void noLinkStillEdits_data();
    void noLinkStillEdits();
};

// The results are 0 for valid, 1 for wrong or missing digits, 2 for no digits and 3 for no "NIP"
// word, which must be in capitals. In 725-000-00-00 the weighted sum is 87, and 87 mod 11 = 10,
// which compares as a last digit of 0, so ending in 1 fails.
void UserDataTest::nipCheck_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::newRow("valid") << kNip << 0;
    QTest::newRow("checksum 10 compares as 0") << QStringLiteral("NIP 725-000-00-00") << 0;
    QTest::newRow("checksum 10 is not 1") << QStringLiteral("NIP 725-000-00-01") << 1;
    QTest::newRow("wrong last digit") << QStringLiteral("NIP 123-456-32-19") << 1;
    QTest::newRow("nine digits") << QStringLiteral("NIP 123-456-32-1") << 1;
    QTest::newRow("no digits") << QStringLiteral("NIP brak") << 2;
    QTest::newRow("no word") << QStringLiteral("123-456-32-18") << 3;
    QTest::newRow("the word in capitals") << QStringLiteral("nip 123-456-32-18") << 3;
}

void UserDataTest::nipCheck() {
    QFETCH(QString, text);
    QFETCH(int, result);
    QCOMPARE(int(shell::NipCheck(text)), result);
}

// The text is trimmed, cut to the width, has its controls turned to blanks and is then centred.
// For example, "a\tb\x01" becomes "a b ", which trims to "a b", and on width 6 that gives 1 blank
// in front and 2 behind.
void UserDataTest::centring_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("centred");
    QTest::newRow("odd space: the rest behind")
        << QStringLiteral("  abc ") << 20 << QStringLiteral("        abc         ");
    QTest::newRow("cut to the width") << QStringLiteral(" ABCDEFGHIJKLMNOPQRSTUVWXYZ") << 20
                                      << QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("controls become blanks")
        << QStringLiteral("a\tb\x01") << 6 << QStringLiteral(" a b  ");
    QTest::newRow("empty") << QString() << 4 << QStringLiteral("    ");
}

void UserDataTest::centring() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, centred);
    QCOMPARE(shell::CentreLine(text, width), centred);
    // With centring on, NormaliseLine must equal CentreLine. With it off, only the padded width is
    // checked, not where the text sits.
    QCOMPARE(shell::NormaliseLine(text, width, true), centred);
    const QString plain = shell::NormaliseLine(text, width, false);
    QCOMPARE(plain.size(), width);
}

void UserDataTest::groupsAndNarrowingALine() {
    ToolFixture f({.model = {7, 1}});
    f.Start();
    WithUserData(f, [&](QDialog &d) {
        QCOMPARE(d.windowTitle(), Utf8("Dane użytkownika"));
        QCOMPARE(GroupOf(d), 1); // the SARO's
        QVERIFY(Line(d, 1)->text().isEmpty());
        QVERIFY(!Line(d, 6)->isHidden());
        QVERIFY(Line(d, 7)->isHidden());
        QCOMPARE(d.findChild<QLabel *>("Label6")->text(), QStringLiteral("NIP"));
        QVERIFY(Button(d, "Button6")->isHidden());

        // Width "20" for a centred line of 30 characters: trimmed, cut and centred on 20.
        Set(d, 1, QStringLiteral("  ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"));
        Click(d, "rg1_1");
        QCOMPARE(Line(d, 1)->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        QCOMPARE(Line(d, 1)->maxLength(), 20);
        Click(d, "rg1_0");
        QCOMPARE(Line(d, 1)->text(), Centred(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 40));
        QCOMPARE(Line(d, 1)->maxLength(), 40);

        Click(d, "rgTyp_0");
        QVERIFY(Line(d, 5)->isHidden());
        QCOMPARE(d.findChild<QLabel *>("Label4")->text(), QStringLiteral("NIP"));
        QVERIFY(!Button(d, "Button6")->isHidden());
        Click(d, "rgTyp_2");
        QVERIFY(!Line(d, 7)->isHidden());
        QVERIFY(!d.findChild<QCheckBox *>("cbWys6")->isHidden());
        QCOMPARE(d.findChild<QLabel *>("Label6")->text(), QStringLiteral("  6"));
    });
    // Shown again by the command: the lines start empty.
    WithUserData(f, [&](QDialog &d) { QVERIFY(Line(d, 1)->text().isEmpty()); });
}

void UserDataTest::overwriteMode() {
    ToolFixture f({.model = {7, 1}});
    f.Start();
    WithUserData(f, [&](QDialog &d) {
        QLineEdit *l = Line(d, 1);
        // A line filled to its maxLength of 40 takes no insert.
        const QString full(40, QChar('a'));
        l->setText(full);
        l->setFocus();
        l->setCursorPosition(0);
        QTest::keyClick(l, Qt::Key_B);
        QCOMPARE(l->text(), full); // a full line takes nothing more
        QVERIFY(d.findChild<QLabel *>("lINS")->isHidden());
        // Insert shows lINS and switches to overwrite, so 'b' and 'ż' replace the first two
        // characters and the length stays 40.
        QTest::keyClick(l, Qt::Key_Insert);
        QVERIFY(!d.findChild<QLabel *>("lINS")->isHidden());
        QTest::keyClick(l, Qt::Key_B);
        QTest::sendKeyEvent(QTest::Click, l, Qt::Key_unknown, Utf8("ż"), Qt::NoModifier);
        QCOMPARE(l->text(), Utf8("bż") + QString(38, QChar('a')));
        // OverwriteMode is read through the class, not through this window, so it must be switched
        // off again before the window closes, or it would still be on afterwards.
        QTest::keyClick(l, Qt::Key_Insert);
        QVERIFY(d.findChild<QLabel *>("lINS")->isHidden());
        QVERIFY(!TfDaneUzytkownika::OverwriteMode());
        // A TAB or other control character put into a line becomes a blank.
        l->clear();
        // insert() passes through the same filter as typing, so "A\tB\x01C" becomes "A B C".
        l->insert(QStringLiteral("A\tB\x01"
                                 "C"));
        QCOMPARE(l->text(), QStringLiteral("A B C"));
    });
}

// commands holds the filtered bytes the write must send. lastWritten is the highest line that may
// change, and every line after it must match the snapshot taken before.
void UserDataTest::writeByTypeAndMode_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("fiscal");
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<int>("lastWritten");
    QTest::addColumn<QString>("note");
    const QString six = Utf8("Do drukarki zostało zapisanych 6 linii danych użytkownika.");
    // In fiscal mode the line holding the NIP is left out, except on SARO E version 2, which still
    // takes all six.
    const QString fiscalNote =
        Utf8("       Drukarka pracuje w trybie fiskalnym.     \r    Do drukarki zostały zapisane "
             "linie danych   \rużytkownika oprócz linii zawierającej numer NIP.");
    QTest::newRow("ORVIK II, training")
        << 3 << 1 << false << QByteArray("\x9C\x9C\x9C\x9C") << 4
        << Utf8("Do drukarki zostały zapisane 4 linie danych użytkownika.");
    QTest::newRow("ORVIK II, fiscal: not the NIP line")
        << 3 << 1 << true << QByteArray("\x9C\x9C\x9C") << 3 << fiscalNote;
    QTest::newRow("SARO, training") << 7 << 1 << false << QByteArray(6, '\x9C') << 6 << six;
    QTest::newRow("SARO, fiscal: not the NIP line")
        << 7 << 1 << true << QByteArray(5, '\x9C') << 5 << fiscalNote;
    QTest::newRow("SARO E 2, fiscal: all six")
        << 10 << 2 << true << QByteArray(6, '\x9C') << 6 << fiscalNote;
    // The first SARO E firmware takes all six lines in one 0xB0 frame instead of one 0x9C per
    // line.
    QTest::newRow("SARO E 1: one header frame")
        << 10 << 1 << false << QByteArray("\xB0") << 6 << six;
    // The QZ300A sends 0x3B..0x3E for the first address in training mode, and 0xD7 0x68 with three
    // lines for the second address in fiscal mode.
    QTest::newRow("QZ300A 7-rate, training: first address")
        << 1 << 1 << false << QByteArray("\x3B\x3C\x3D\x3E") << 4
        << Utf8("Do drukarki zostały zapisane 4 linie danych użytkownika\r(zapisano i uaktywniono "
                "pierwszy adres "
                "użytkownika)");
    QTest::newRow("QZ300A 7-rate, fiscal: second address")
        << 1 << 1 << true << QByteArray("\xD7\x68") << 3
        << Utf8("       Drukarka pracuje w trybie fiskalnym.     \r    Do drukarki zostały "
                "zapisane linie danych   "
                "\rużytkownika oprócz linii zawierającej numer NIP\r(zapisano i uaktywniono drugi "
                "adres użytkownika)");
}

void UserDataTest::writeByTypeAndMode() {
    QFETCH(int, type);
    QFETCH(int, version);
    QFETCH(bool, fiscal);
    QFETCH(QByteArray, commands);
    QFETCH(int, lastWritten);
    QFETCH(QString, note);
    const auto t = static_cast<uint8_t>(type);
    ToolFixture f({.model = {t, static_cast<uint32_t>(version)},
                   .state = [&](emu::State &s) { s.fiscal = fiscal; }});
    f.Start();
    const emu::State before = f.Printer().Snapshot();
    const int nipLine = type == 7 || type == 10 ? 6 : 4;
    WithUserData(
        f,
        [&](QDialog &d) {
            TypeShop(d, nipLine);
            f.Printer().ClearCommands();
            Click(d, "Button1");
            // Button1 must be enabled again once the write has returned.
            QVERIFY(Button(d, "Button1")->isEnabled());
        },
        [&] { f.Messages().Expect(Answer::Ok); });
    QCOMPARE(f.Boxes(), std::vector<QString>{note});
    const std::vector<uint8_t> sent = UserDataCommands(f);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sent.data()),
                        static_cast<qsizetype>(sent.size())),
             commands);

    const emu::State after = f.Printer().Snapshot();
    QCOMPARE(Printed(f, 1), QStringLiteral("SKLEP TESTOWY"));
    QCOMPARE(Printed(f, 2), Utf8("ul. Krótka 2"));
    const emu::UserLine &line2 = emu::LineInUse(after.service, 1);
    QVERIFY(line2.attribute & emu::kShortLine);
    // The frames with an attribute byte keep the taller print too; the 40-byte blocks cannot.
    if (type == 3 || type == 7 || type == 10)
        QVERIFY(line2.attribute & emu::kTallLine);
    // Lines past lastWritten are compared whole against the snapshot taken before the write.
    for (int n = lastWritten + 1; n <= 6; ++n)
        QVERIFY2(after.service.userLines[static_cast<std::size_t>(n - 1)] ==
                     before.service.userLines[static_cast<std::size_t>(n - 1)],
                 qPrintable(QStringLiteral("line %1 changed").arg(n)));
    // On ORVIK II and QZ300A the fourth line is the NIP line; elsewhere it is "linia 4".
    if (lastWritten >= 4 && !(type == 1 && fiscal))
        QCOMPARE(Printed(f, 4), nipLine == 4 ? kNip : QStringLiteral("linia 4"));
}

void UserDataTest::headerFrameOfTheFirstSaroEFirmware_data() {
    QTest::addColumn<bool>("windows1250");
    QTest::addColumn<QByteArray>("lineOne");
    // The same "Sklep Żabka" is sent as a different byte for the letter Ż in each code page.
    // Setting bit 0x08 of settings[0][0] selects the Windows-1250 case.
    QTest::newRow("code page 852") << false
                                   << QByteArray("Sklep \xBD"
                                                 "abka");
    QTest::newRow("the printer takes Windows-1250") << true
                                                    << QByteArray("Sklep \xAF"
                                                                  "abka");
}

void UserDataTest::headerFrameOfTheFirstSaroEFirmware() {
    QFETCH(bool, windows1250);
    QFETCH(QByteArray, lineOne);
    ToolFixture f({.model = {10, 1}, .state = [&](emu::State &s) {
                       s.fiscal = false; // for the control printout
                       if (windows1250)
                           s.service.settings[0][0] |= 0x08;
                   }});
    f.Start();
    // received is filled by the trace callback and read below under the same mutex. The trace is
    // cleared before the read.
    std::mutex m;
    QByteArray received;
    f.Printer().SetTrace([&](emu::TraceDirection dir, const emu::Bytes &bytes) {
        std::lock_guard lock(m);
        if (dir == emu::TraceDirection::Received)
            received.append(reinterpret_cast<const char *>(bytes.data()),
                            static_cast<qsizetype>(bytes.size()));
    });
    WithUserData(
        f,
        [&](QDialog &d) {
            Set(d, 1, Utf8("Sklep Żabka"));      // centred
            Set(d, 2, QStringLiteral("KRAKOW")); // short and tall
            Click(d, "rg2_1");
            Click(d, "cbWys2");
            Click(d, "CB2");                     // not centred:
            Set(d, 2, QStringLiteral("KRAKOW")); // padded to 20
            Set(d, 3, QStringLiteral("tall"));
            Click(d, "cb3");
            Click(d, "cbWys3");
            Set(d, 4, QStringLiteral("SHORT"));
            Click(d, "rg4_1");
            Set(d, 5, QString()); // empty: its line feed only
            Set(d, 6, kNip);
            Click(d, "Button1");
        },
        [&] { f.Messages().Expect(Answer::Ok); });
    f.Printer().SetTrace({});

    QByteArray frame("\x1B\xB0h", 3);
    frame += QByteArray(14, ' ') + lineOne + QByteArray(15, ' ') + '\n';
    frame += QByteArray("\x03KRAKOW") + QByteArray(14, ' ') + '\n';
    frame += QByteArray("\x01tall") + QByteArray(36, ' ') + '\n';
    frame += QByteArray("\x02") + QByteArray(7, ' ') + "SHORT" + QByteArray(8, ' ') + '\n';
    frame += '\n';
    frame += QByteArray(11, ' ') + kNip.toLatin1() + QByteArray(12, ' ') + '\n';
    frame += QByteArray("\x1B\xB3", 2);
    {
        std::lock_guard lock(m);
        // The frame is searched for from its opening bytes, so earlier traffic on the link does
        // not matter.
        const qsizetype at = received.indexOf(QByteArray("\x1B\xB0h", 3));
        QVERIFY(at >= 0);
        QCOMPARE(received.mid(at, frame.size()), frame);
    }
    // This firmware gets only the single frame, with no 0x9C per line.
    QCOMPARE(f.Printer().CountOf(0x9C), 0u);
    QCOMPARE(Printed(f, 1), Utf8("Sklep Żabka"));
    QCOMPARE(Printed(f, 5), QString());
    QCOMPARE(emu::LineInUse(f.Printer().Snapshot().service, 1).attribute,
             uint8_t(emu::kShortLine | emu::kTallLine));

    // The next printout carries the new header: the control printout prints
    // the header the printer holds.
    f.Printer().Journal().Clear();
    WithUserData(
        f, [&](QDialog &d) { Click(d, "Button3"); }, [&] { f.Messages().Expect(Answer::Ok); });
    const QString journal = QString::fromStdString(f.Printer().Journal().Text());
    QVERIFY2(journal.contains(Utf8("Sklep Żabka")) && journal.contains(kNip), qPrintable(journal));
}

// Boxes for "no digits" and "no word" only take Ok and stop the write. The checksum box asks a
// question: No goes back to editing, while Yes writes the lines and then shows a summary that
// needs Ok.
void UserDataTest::nipLineStopsTheWrite_data() {
    QTest::addColumn<QString>("nip");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("message");
    const QString checksum = Utf8(
        "NUMER NIP ZOSTAŁ WPROWADZONY NIEPRAWIDŁOWO\r   Program wykrył błędną sumę kontrolną.  \r"
        "Aby ponownie wprowadzić NIP naciśnij NIE. \r      Aby kontynuować naciśnij TAK.       ");
    QTest::newRow("no digits")
        << QStringLiteral("NIP") << int(Answer::Ok) << false
        << Utf8("NUMER NIP ZOSTAŁ WPROWADZONY NIEPRAWIDŁOWO\r                      Brak cyfr w "
                "ciągu znaków.         ");
    QTest::newRow("no word") << QStringLiteral("123-456-32-18") << int(Answer::Ok) << false
                             << Utf8("NUMER NIP ZOSTAŁ WPROWADZONY NIEPRAWIDŁOWO\r     Brak słowa "
                                     "'NIP' w ciągu znaków     ");
    QTest::newRow("checksum, No") << QStringLiteral("NIP 123-456-32-19") << int(Answer::No) << false
                                  << checksum;
    QTest::newRow("checksum, Yes")
        << QStringLiteral("NIP 123-456-32-19") << int(Answer::Yes) << true << checksum;
}

void UserDataTest::nipLineStopsTheWrite() {
    QFETCH(QString, nip);
    QFETCH(int, answer);
    QFETCH(bool, written);
    QFETCH(QString, message);
    ToolFixture f({.model = {3, 1}, .state = [](emu::State &s) { s.fiscal = false; }});
    f.Start();
    WithUserData(
        f,
        [&](QDialog &d) {
            TypeShop(d, 4);
            Set(d, 4, nip);
            f.Printer().ClearCommands();
            Click(d, "Button1");
        },
        [&] {
            f.Messages().Expect(Answer(answer));
            if (written)
                f.Messages().Expect(Answer::Ok);
        });
    QCOMPARE(f.Boxes().front(), message);
    // ORVIK II in training mode writes four lines, as in writeByTypeAndMode.
    QCOMPARE(f.Printer().CountOf(0x9C), written ? 4u : 0u);
}

void UserDataTest::erasedClockMemoryStopsTheWrite() {
    ToolFixture f({.model = {7, 1}});
    f.Start();
    WithUserData(
        f,
        [&](QDialog &d) {
            TypeShop(d, 6);
            // The memory is erased after the lines are typed but before Button1, so the check
            // happens during the write itself. Answering No leaves the lines unwritten and the
            // window's text unchanged.
            f.Printer().Update([](emu::State &s) { s.cmosErased = true; });
            Click(d, "Button1");
            QCOMPARE(Line(d, 1)->text(), Utf8("SKLEP TESTOWY")); // nothing was cleared
        },
        [&] { f.Messages().Expect(Answer::No); });
    QCOMPARE(f.Boxes(), std::vector<QString>{Utf8(
                            " Pamięć CMOS jest skasowana.\rCzy przejść do ustawiania zegara?")});
    QCOMPARE(f.Messages().Log().back().box.caption, Utf8("Błąd"));
    QCOMPARE(f.Printer().CountOf(0x9C), 0u);
}

void UserDataTest::readFromSaroE() {
    ToolFixture f({.model = {12, 2}, .state = [](emu::State &s) {
                       s.service.userLines[1].attribute = emu::kShortLine | emu::kTallLine;
                       s.service.userLines[4].attribute = emu::kTallLine;
                       s.reportsClock.extraUserLine = "Dziękujemy";
                   }});
    f.Start();
    WithUserData(f, [&](QDialog &d) {
        // Group 0 is chosen first, so that switching to group 2 can only come from the read.
        Click(d, "rgTyp_0");
        Click(d, "Button2");
        QCOMPARE(GroupOf(d), 2);
        QCOMPARE(Line(d, 1)->text(), Centred(Utf8("SKLEP SPOŻYWCZY \"POD LIPĄ\""), 40));
        QVERIFY(d.findChild<QRadioButton *>("rg2_1")->isChecked());
        QCOMPARE(Line(d, 2)->maxLength(), 20);
        QVERIFY(d.findChild<QCheckBox *>("cbWys2")->isChecked());
        QVERIFY(d.findChild<QCheckBox *>("cbWys5")->isChecked());
        QVERIFY(!d.findChild<QCheckBox *>("cbWys1")->isChecked());
        QCOMPARE(Line(d, 7)->text(), Utf8("Dziękujemy"));
        QVERIFY(Button(d, "Button2")->isEnabled());
    });
    QVERIFY(f.Boxes().empty());
    // The six 0x9E commands show that the read went through without any box appearing.
    QCOMPARE(f.Printer().CountOf(0x9E), 6u); // the pharmacy model's read
}

void UserDataTest::readRefusedOnFirstGeneration() {
    // Type 2 refuses the read with a box, and no 0x9D is sent.
    ToolFixture f({.model = {2, 1}});
    f.Start();
    WithUserData(
        f, [&](QDialog &d) { Click(d, "Button2"); }, [&] { f.Messages().Expect(Answer::Ok); });
    QCOMPARE(f.Boxes(), std::vector<QString>{Utf8(
                            "Podłączone urządzenie nie umożliwia odczytu danych użytkownika.")});
    QCOMPARE(f.Printer().CountOf(0x9D), 0u);
}

void UserDataTest::controlPrintout() {
    ToolFixture f({.model = {3, 1}, .state = [](emu::State &s) { s.fiscal = false; }});
    f.Start();
    WithUserData(
        f,
        [&](QDialog &d) {
            TypeShop(d, 4);
            f.Printer().Journal().Clear();
            // Button3 prints the lines as typed in the window and writes nothing.
            Click(d, "Button3");
        },
        [&] { f.Messages().Expect(Answer::Ok); });
    QCOMPARE(f.Boxes(), std::vector<QString>{
                            Utf8("Należy sprawdzić nagłówek wydrukowany PO raporcie nazw towarów "
                                 "zablokowanych.")});
    QCOMPARE(f.Messages().Log().back().box.caption, QStringLiteral("UWAGA"));
    const QString journal = QString::fromStdString(f.Printer().Journal().Text());
    QVERIFY2(journal.contains(Utf8("ul. Krótka 2")) && journal.contains(kNip), qPrintable(journal));
    QCOMPARE(f.Printer().CountOf(0x9C), 0u); // printed, not written
}

void UserDataTest::addressSwitch_data() {
    QTest::addColumn<bool>("fiscal");
    QTest::addColumn<bool>("secondAddress");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    // Type 5 is used. Training mode refuses the switch, and fiscal mode without a second address
    // refuses it with a Błąd caption. Otherwise Button7 switches to the second address and Button6
    // switches to the first.
    QTest::newRow("training mode") << false << true << "Button7"
                                   << Utf8("Funkcja niedostępna w trybie szkoleniowym") << "UWAGA";
    QTest::newRow("no second address yet")
        << true << false << "Button7"
        << Utf8("Nie przełaczono adresu. Należy wprowadzić najpierw drugi adres użytkownika")
        << Utf8("Błąd");
    QTest::newRow("second") << true << true << "Button7"
                            << Utf8("Przełączono na drugi adres użytkownika") << "Informacja";
    QTest::newRow("first") << true << true << "Button6"
                           << Utf8("Przełączono na pierwszy adres użytkownika") << "Informacja";
}

void UserDataTest::addressSwitch() {
    QFETCH(bool, fiscal);
    QFETCH(bool, secondAddress);
    QFETCH(QString, button);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    ToolFixture f({.model = {5, 1}, .state = [&](emu::State &s) {
                       s.fiscal = fiscal;
                       if (secondAddress)
                           s.service.secondAddress.emplace();
                   }});
    f.Start();
    WithUserData(
        f,
        [&](QDialog &d) {
            QCOMPARE(GroupOf(d), 0);
            Click(d, button);
            // The buttons must all be enabled again after each outcome, including a refusal.
            for (const char *b : {"Button1", "Button2", "Button3", "Button6", "Button7"})
                QVERIFY(Button(d, b)->isEnabled());
        },
        [&] { f.Messages().Expect(Answer::Ok); });
    QCOMPARE(f.Boxes(), std::vector<QString>{message});
    QCOMPARE(f.Messages().Log().back().box.caption, caption);
    // Only a successful switch changes secondAddressActive: Button7 sets it and Button6 clears it.
    if (message.startsWith(Utf8("Przełączono")))
        QCOMPARE(f.Printer().Snapshot().service.secondAddressActive,
                 button == QStringLiteral("Button7"));
}

void UserDataTest::groupZeroFileHasSevenLines() {
    QTemporaryDir dir;
    // The path is given without an extension, and saving appends ".txt".
    const QString path = dir.filePath("orvik");
    {
        ToolFixture f({.model = {3, 1}});
        f.Start();
        WithUserData(
            f,
            [&](QDialog &d) {
                TypeShop(d, 4);
                Click(d, "rg4_1"); // the fourth line goes as a full one all the same
                Click(d, "Button4");
            },
            [&] { f.Messages().ExpectFile(path); });
    }
    QFile file(path + ".txt"); // the default extension
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QList<QByteArray> rows = text.split('\n');
    QCOMPARE(rows.size(), 8); // seven lines, each ended by CR LF
    QVERIFY(rows.back().isEmpty());
    QCOMPARE(text.count("\r\n"), 7);
    QCOMPARE(rows[0], QByteArray("#1\r"));
    QCOMPARE(rows[4],
             "$" + QByteArray::fromStdString(shell::ToCp1250(Centred(Utf8("ul. Krótka 2"), 20))) +
                 "\t20\r");
    QCOMPARE(rows[6], QByteArray("$") + Centred(kNip, 20).toLatin1() + "\t40\r");

    // Loaded with a SARO E connected: group 0 all the same, line 7 left alone.
    ToolFixture f({.model = {10, 2}});
    f.Start();
    WithUserData(
        f,
        [&](QDialog &d) {
            QCOMPARE(GroupOf(d), 2);
            Set(d, 7, QStringLiteral("line 7"));
            Click(d, "Button5");
            QCOMPARE(GroupOf(d), 0);
            QCOMPARE(Line(d, 1)->text(), QStringLiteral("SKLEP TESTOWY")); // saved as typed
            QVERIFY(d.findChild<QRadioButton *>("rg2_1")->isChecked());
            QVERIFY(d.findChild<QRadioButton *>("rg4_0")->isChecked());
            QCOMPARE(Line(d, 7)->text(), QStringLiteral("line 7"));
        },
        [&] { f.Messages().ExpectFile(path + ".txt"); });
    QVERIFY(f.Boxes().empty());
}

void UserDataTest::fileRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath("saro-e.txt");
    ToolFixture f({.model = {11, 1}});
    f.Start();
    WithUserData(
        f,
        [&](QDialog &d) {
            TypeShop(d, 6);
            Click(d, "cbWys6");
            Line(d, 4)->clear();
            Line(d, 4)->insert(QStringLiteral("tel.\t22")); // the TAB becomes a blank
            Set(d, 7, Utf8("Zapraszamy ponownie, żółć"));
            QList<QString> typed;
            for (int n = 1; n <= 7; ++n)
                typed << Line(d, n)->text();
            Click(d, "Button4");
            for (int n = 1; n <= 7; ++n)
                Line(d, n)->clear();
            Click(d, "rg2_0");
            Click(d, "cbWys2");
            Click(d, "cbWys6");
            Click(d, "Button5");
            for (int n = 1; n <= 7; ++n)
                QCOMPARE(Line(d, n)->text(), typed[n - 1]);
            QVERIFY(d.findChild<QRadioButton *>("rg2_1")->isChecked());
            QVERIFY(d.findChild<QCheckBox *>("cbWys2")->isChecked());
            QVERIFY(d.findChild<QCheckBox *>("cbWys6")->isChecked());
            QCOMPARE(GroupOf(d), 2);
        },
        [&] {
            // The two file dialogs, for saving and then loading, answer with the same path.
            f.Messages().ExpectFile(path);
            f.Messages().ExpectFile(path);
        });
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = file.readAll().split('\n');
    QCOMPARE(rows.size(), 11);
    QCOMPARE(rows[6], QByteArray("$tel. 22\t40\t0\r"));
    QCOMPARE(rows[9], QByteArray("$Zapraszamy ponownie, \xBF\xF3\xB3\xE6\r"));
}

void UserDataTest::badWidthInFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("zle.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#1\n#\n#\n$pierwsza\t40\n$druga\t30\n$trzecia\t40\n$NIP 123-456-32-18\t40\n");
    file.close();
    ToolFixture f({.model = {3, 1}});
    f.Start();
    WithUserData(
        f,
        [&](QDialog &d) {
            Click(d, "Button5");
            QCOMPARE(Line(d, 1)->text(), QStringLiteral("pierwsza")); // loaded before the error
            QVERIFY(Line(d, 2)->text().isEmpty());
        },
        [&] {
            f.Messages().ExpectFile(path);
            f.Messages().Expect(Answer::Ok);
        });
    QCOMPARE(f.Boxes(), std::vector<QString>{Utf8("Błędny format pliku ") + path});
}

void UserDataTest::noLinkStillEdits_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes: the window") << int(Answer::Yes);
    QTest::newRow("No: nothing") << int(Answer::No);
}

void UserDataTest::noLinkStillEdits() {
    QFETCH(int, answer);
    ToolFixture f({.model = {7, 1}});
    f.Start();
    // The read timeout is cut to 1 so that the unanswered command fails quickly.
    f.Tool().Driver().ToolReadTimeoutSec = 1;
    // The printer stays silent for the next command, so the read fails and the box asks whether to
    // edit anyway. Yes opens the window and No opens nothing.
    f.Printer().Faults().SilentNext();
    bool shown = false;
    f.Messages().Expect(Answer(answer));
    if (Answer(answer) == Answer::Yes)
        f.Messages().ExpectModal("TfDaneUzytkownika", [&](QDialog &) { shown = true; });
    f.Choose("Odczytuytkownika1");
    QCOMPARE(f.Boxes().front(),
             Utf8("Brak komunikacji z drukarką fiskalną (niewłaściwie ustawione parametry "
                  "komunikacji).\r                  Czy przejść do edycji danych użytkownika?"));
    QCOMPARE(shown, Answer(answer) == Answer::Yes);
}

KOLTA_GUI_TEST_MAIN(UserDataTest)
#include "user_data_test.moc"
