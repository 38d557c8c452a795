// The shell's services: readiness checks, the jumper check, block errors,
// text for the printer, the progress text, message boxes and the handling of
// unhandled exceptions.
#include "gui_fixture.h"

#include <QMessageBox>

#include "driver/codepage.h"
#include "driver/results.h"
#include "serial/comm.h"
#include "shell/checks.h"
#include "shell/command_blocks.h"
#include "shell/text.h"

using namespace kolta;
using namespace kolta::test;
using kolta::shell::Utf8;

// Each private slot is one Qt Test case; the _data slots supply rows to the slot of the same name.
class ServicesTest : public QObject {
    Q_OBJECT
private slots:
    void readyReasonLastConditionWins_data();
    void readyReasonLastConditionWins();
    void printerReadyOnThePrinter();
    void jumperMessagesInOrder();
    void jumpersOfOtherModelsAreNotRead();
    void shortJumperBlockIsNoVerdict();
    void blockErrorShowsThePrintersWords();
    void textForThePrinter_data();
    void textForThePrinter();
    void cp1250AtTheEdge();
    void progressTextIsPaintedAtOnce();
    void boxesSpeakPolish();
    void badTimeGoesOnOtherExceptionsEnd();
    void busyPortInThePreambleIsOneMessage();
};

void ServicesTest::readyReasonLastConditionWins_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("s84");
    QTest::addColumn<int>("s91");
    QTest::addColumn<int>("s85");
    QTest::addColumn<int>("s95");
    QTest::addColumn<int>("s243");
    QTest::addColumn<int>("reason");
    // Count is the number of status bytes. The expected reasons are 0 ready, 1 CMOS, 2 read-only,
    // 3 voltage, 4 controller, 5 failure, 6 paper and 7 battery. The voltage bit counts only with
    // 6 or more bytes, and the battery bit only with 7.
    QTest::newRow("ready") << 7 << 0 << 0x08 << 0 << 0 << 0 << 0;
    QTest::newRow("CMOS") << 4 << 0x10 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("read-only") << 4 << 0 << 0x04 << 0 << 0 << 0 << 2;
    QTest::newRow("programming voltage") << 6 << 0 << 0 << 0 << 0x40 << 0 << 3;
    QTest::newRow("voltage bit ignored with 4 bytes") << 4 << 0 << 0 << 0 << 0x40 << 0 << 0;
    QTest::newRow("battery") << 7 << 0 << 0 << 0 << 0 << 0x02 << 7;
    QTest::newRow("battery bit ignored with 6 bytes") << 6 << 0 << 0 << 0 << 0 << 0x02 << 0;
    QTest::newRow("controller") << 4 << 0x80 << 0 << 0 << 0 << 0 << 4;
    QTest::newRow("failure") << 4 << 0 << 0 << 0x04 << 0 << 0 << 5;
    QTest::newRow("paper") << 4 << 0 << 0 << 0x02 << 0 << 0 << 6;
    // When several conditions hold, the result belongs to the one checked last. Paper beats CMOS
    // and everything else, controller beats battery, and voltage beats read-only.
    QTest::newRow("CMOS and paper: paper") << 4 << 0x10 << 0 << 0x02 << 0 << 0 << 6;
    QTest::newRow("battery and controller: controller") << 7 << 0x80 << 0 << 0 << 0 << 0x02 << 4;
    QTest::newRow("everything: paper") << 7 << 0x90 << 0x04 << 0x06 << 0x40 << 0x02 << 6;
    QTest::newRow("read-only and voltage: voltage") << 6 << 0 << 0x04 << 0 << 0x40 << 0 << 3;
}

void ServicesTest::readyReasonLastConditionWins() {
    QFETCH(int, count);
    QFETCH(int, s84);
    QFETCH(int, s91);
    QFETCH(int, s85);
    QFETCH(int, s95);
    QFETCH(int, s243);
    QFETCH(int, reason);
    driver::StatusRecord s;
    s.Count = count;
    s.S84 = uint8_t(s84);
    s.S91 = uint8_t(s91);
    s.S85 = uint8_t(s85);
    s.S95 = uint8_t(s95);
    s.S243 = uint8_t(s243);
    QCOMPARE(shell::ReadyReason(s), reason);
}

void ServicesTest::printerReadyOnThePrinter() {
    // The messages by code, and the check end to end on a printer without paper.
    const std::pair<int, const char *> messages[] = {
        {1, "Skasowana pamięć CMOS. Należy zainicjować zegar."},
        {2, "Drukarka w trybie TYLKO ODCZYT."},
        {3, "Brak napięcia programującego pamięć fiskalną."},
        {4, "Brak komunikacji z kontrolerem drukarki"},
        {5, "Wystąpiła awaria drukarki"},
        {6, "Brak papieru lub podniesiona głowica mechanizmu drukującego"},
        {7, "Niskie napięcie akumulatora głównego"},
        {8, "NIEZDEFINIOWANY BŁĄD"},
    };
    // Codes 1 to 7 match ReadyReason's results; 8 gets the text for an undefined error.
    for (const auto &[code, text] : messages)
        QCOMPARE(shell::ReadyMessage(code), Utf8(text));

    ToolFixture f({.state = [](emu::State &s) { s.paper = false; }});
    f.Start();
    int reason = 0;
    bool failed = true;
    // A printer that answers but is not ready makes the check return false. failed stays false,
    // the reason comes back as 6 (no paper), and no box is shown.
    QVERIFY(!shell::CheckPrinterReady(f.Tool(), reason, failed));
    QVERIFY(!failed);
    QCOMPARE(reason, 6);

    // A printer gone from the line: reported once, flagged as a failure.
    f.Printer().Faults().HangUpAtNextCommand();
    f.Messages().Expect(Answer::Ok);
    QVERIFY(!shell::CheckPrinterReady(f.Tool(), reason, failed));
    QVERIFY(failed);
    QCOMPARE(f.Messages().Log().size(), 1u);
    QCOMPARE(f.Messages().Log().front().box.caption, Utf8("Błąd"));
}

void ServicesTest::jumperMessagesInOrder() {
    const QString clearRam = Utf8("Wykonanie tej operacji na drukarce nie jest możliwe!\r       Zwora ClearRAM jest w pozycji "
                                  "włączonej.        \rWyłącz drukarkę, wyłącz zworę ClearRAM i włącz drukarkę ponownie.");
    const QString clearAll = Utf8("Wykonanie tej operacji na drukarce nie jest możliwe!\r       Zwora ClearAll jest w pozycji "
                                  "włączonej.        \rWyłącz drukarkę, wyłącz zworę ClearAll i włącz drukarkę ponownie.");
    const QString serviceOn = Utf8("Wykonanie tej operacji na drukarce nie jest możliwe!\r      Zwora serwisanta jest w "
                                   "pozycji włączonej.        \r  Wyłącz zworę serwisanta i powtórz operacje ponownie.");
    const QString serviceOff = Utf8("Wykonanie tej operacji na drukarce nie jest możliwe!\r      Zwora serwisanta jest w "
                                    "pozycji wyłączonej.        \r  Włącz zworę serwisanta i powtórz operacje ponownie.");
    // Type 10 reads all three jumpers, and here each of them is on.
    ToolFixture f({.model = {10, 1}, .state = [](emu::State &s) {
                       s.clearRamJumper = true;
                       s.clearAllJumper = true;
                       s.serviceJumper = true;
                   }});
    f.Start();
    // With every jumper on, the boxes come as ClearRAM, ClearAll and then the service jumper, one
    // OK each, and the check returns false.
    for (int i = 0; i < 3; ++i)
        f.Messages().Expect(Answer::Ok);
    QVERIFY(!shell::CheckJumpers(f.Tool(), false));
    QCOMPARE(f.Boxes(), (std::vector<QString>{clearRam, clearAll, serviceOn}));

    f.Messages().ClearLog();
    f.Printer().Update([](emu::State &s) {
        s.clearRamJumper = false;
        s.clearAllJumper = false;
        s.serviceJumper = false;
    });
    f.Messages().Expect(Answer::Ok);
    // The second argument says whether the service jumper must be on. True with it off gives the
    // "off" box, and false with it on gives the "on" box.
    QVERIFY(!shell::CheckJumpers(f.Tool(), true));
    QCOMPARE(f.Boxes(), std::vector<QString>{serviceOff});

    f.Messages().ClearLog();
    QVERIFY(shell::CheckJumpers(f.Tool(), false));
    f.Printer().Update([](emu::State &s) { s.serviceJumper = true; });
    QVERIFY(shell::CheckJumpers(f.Tool(), true));
    QVERIFY(f.Messages().Log().empty());
}

void ServicesTest::jumpersOfOtherModelsAreNotRead() {
    // Type 7 has ClearRAM on, yet the check passes and no command goes out at all.
    ToolFixture f({.model = {7, 1}, .state = [](emu::State &s) { s.clearRamJumper = true; }});
    f.Start();
    f.Printer().ClearCommands();
    QVERIFY(shell::CheckJumpers(f.Tool(), true));
    QVERIFY(f.Printer().Commands().empty());
}

void ServicesTest::shortJumperBlockIsNoVerdict() {
    // A block 102 that ends before byte 17 (where ClearAll is) must not pass.
    ToolFixture f({.model = {11, 1}});
    f.Start();
    // A ten-byte answer to block 102 stops short of byte 17, so one invalid-answer box is shown
    // and the check fails.
    f.Printer().RegisterBlock(102, [](emu::Request &r) { r.FrameAnswer(emu::Bytes(10, 0)); });
    f.Messages().Expect(Answer::Ok);
    QVERIFY(!shell::CheckJumpers(f.Tool(), false));
    QCOMPARE(f.Boxes(), std::vector<QString>{Utf8("Niepoprawna odpowiedź z drukarki.")});
}

void ServicesTest::blockErrorShowsThePrintersWords() {
    // With kNak, ShowBlockError shows the printer's own words, which come as the answer to block
    // 111. It then shows the driver's kOperationFailed text, with one beep for each box.
    ToolFixture f({.model = {10, 1}, .state = [](emu::State &s) { s.lastRefusal = "Zła stawka: żółw ĄĘŁ"; }});
    f.Start();
    f.Messages().Expect(Answer::Ok);
    f.Messages().Expect(Answer::Ok);
    const int beeps = f.Messages().Beeps();
    shell::ShowBlockError(f.Tool(), driver::kNak);
    QCOMPARE(f.Boxes(), (std::vector<QString>{Utf8("Zła stawka: żółw ĄĘŁ"),
                                              shell::FromCp1250(driver::ErrMessage(driver::kOperationFailed))}));
    QCOMPARE(f.Messages().Beeps() - beeps, 2);
    f.Messages().ClearLog();
    // A result of 0 shows nothing at all.
    shell::ShowBlockError(f.Tool(), 0);
    QVERIFY(f.Messages().Log().empty());

    // A printer with nothing to say: the NAK's own message, not an empty box.
    f.Printer().RegisterBlock(111, [](emu::Request &r) { r.FrameAnswer({}); });
    f.Messages().Expect(Answer::Ok);
    shell::ShowBlockError(f.Tool(), driver::kNak);
    QCOMPARE(f.Boxes(), std::vector<QString>{shell::FromCp1250(driver::ErrMessage(driver::kNak))});
}

void ServicesTest::textForThePrinter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("windows1250");
    QTest::addColumn<QByteArray>("sent");
    // Windows-1250 printers keep the Polish letters as they are.
    QTest::newRow("1250: Polish kept, controls dropped")
        << Utf8("Żółć\tgęś~") << true << QByteArray("\xAF\xF3\xB3\xE6g\xEA\x9C~");
    QTest::newRow("1250: other letters dropped") << Utf8("Ärger ß") << true << QByteArray("rger ");
    // The others get printable ASCII and the Polish letters in the printer's code page.
    QTest::newRow("852: ASCII passes") << QStringLiteral("Ala ma 2 koty!") << false << QByteArray("Ala ma 2 koty!");
    QTest::newRow("852: typed Polish letters converted")
        << Utf8("Żółć\tgęś ŹĄ") << false << QByteArray("\xBD\xA2\x88\x86g\xA9\x98 \x8D\xA4");
    QTest::newRow("852: other letters dropped") << Utf8("Ärger ß") << false << QByteArray("rger ");
    QTest::newRow("852: controls dropped") << QStringLiteral("a\r\nb\x7f") << false << QByteArray("ab");
    QTest::newRow("empty") << QString() << true << QByteArray();
}

void ServicesTest::textForThePrinter() {
    QFETCH(QString, typed);
    QFETCH(bool, windows1250);
    QFETCH(QByteArray, sent);
    // Typed text first goes through ToCp1250, and PrepareTextForPrinter then filters those bytes
    // for the printer's code page.
    const std::string out = shell::PrepareTextForPrinter(shell::ToCp1250(typed), windows1250);
    QCOMPARE(QByteArray::fromStdString(out), sent);
    // At most 255 characters are taken.
    QCOMPARE(shell::PrepareTextForPrinter(std::string(300, 'x'), windows1250).size(), 255u);
}

void ServicesTest::cp1250AtTheEdge() {
    // Every Polish letter and the euro sign are one byte each in Windows-1250 and come back
    // unchanged. Characters outside the code page become '?', which is what FitsCp1250 detects.
    const QString polish = Utf8("ĄĆĘŁŃÓŚŹŻąćęłńóśźż €");
    const std::string bytes = shell::ToCp1250(polish);
    QCOMPARE(bytes.size(), std::size_t(polish.size()));
    QCOMPARE(shell::FromCp1250(bytes), polish);
    QCOMPARE(shell::ToCp1250(Utf8("日本")), std::string("??"));
    QVERIFY(!shell::FitsCp1250(Utf8("日")));
    QVERIFY(shell::FitsCp1250(polish));
    // BoxLines turns both \r and \r\n into \n and keeps leading and trailing spaces.
    QCOMPARE(shell::BoxLines(QStringLiteral(" a\rb\r\nc ")), QStringLiteral(" a\nb\nc "));
}

void ServicesTest::progressTextIsPaintedAtOnce() {
    ToolFixture f;
    f.Start();
    // Pixels are sampled from the central widget in a column under the window's middle. centreY is
    // (height − 40) / 2 in window coordinates, mapped into the area.
    QWidget *area = f.Main().centralWidget();
    const QPoint middle = area->mapFrom(&f.Main(), QPoint(f.Main().width() / 2, 0));
    auto boxAt = [&](int y) { return area->grab().toImage().pixelColor(middle.x(), y); };
    const int centreY = area->mapFrom(&f.Main(), QPoint(0, (f.Main().height() - 40) / 2)).y();
    const QColor background = boxAt(centreY);
    f.Tool().ShowProgress(QStringLiteral("Raport dobowy..."));
    QCOMPARE(f.Main().ProgressText(), QStringLiteral("Raport dobowy..."));
    const QImage shown = area->grab().toImage();
    bool boxPainted = false;
    // The grey box must be present in a grab taken straight after ShowProgress, so the test looks
    // within six rows above or below centreY, 40 pixels left of the middle.
    for (int dy = -6; dy <= 6 && !boxPainted; ++dy)
        boxPainted = shown.pixelColor(middle.x() - 40, centreY + dy) == QColor(0xB4, 0xB4, 0xB4);
    QVERIFY(boxPainted);
    f.Tool().ClearProgress();
    // ClearProgress puts back the background colour sampled earlier and empties the text.
    QCOMPARE(boxAt(centreY), background);
    QVERIFY(f.Main().ProgressText().isEmpty());
}

void ServicesTest::boxesSpeakPolish() {
    ToolFixture f;
    // MakeMessageBox gives the standard buttons Polish texts. The & mnemonic marker is removed
    // before comparing.
    auto question = shell::MakeMessageBox({Utf8("Odpowiedz"), QStringLiteral("?"), shell::Icon::Question,
                                           shell::Buttons::YesNo},
                                          &f.Main());
    QCOMPARE(question->button(QMessageBox::Yes)->text().remove('&'), QStringLiteral("Tak"));
    QCOMPARE(question->button(QMessageBox::No)->text().remove('&'), QStringLiteral("Nie"));
    auto okCancel = shell::MakeMessageBox({Utf8("Błąd"), QStringLiteral("a\rb"), shell::Icon::Stop,
                                           shell::Buttons::OkCancel},
                                          &f.Main());
    QCOMPARE(okCancel->button(QMessageBox::Ok)->text().remove('&'), QStringLiteral("OK"));
    QCOMPARE(okCancel->button(QMessageBox::Cancel)->text().remove('&'), QStringLiteral("Anuluj"));
    // \r in the text becomes a newline, and the box uses plain text, so markup is shown as typed.
    QCOMPARE(okCancel->text(), QStringLiteral("a\nb"));
    QCOMPARE(okCancel->textFormat(), Qt::PlainText);

    // Error: "Błąd", stop icon, after a beep, with the arrow cursor and no progress text.
    f.Tool().ShowProgress(QStringLiteral("Trwa wydruk..."));
    f.Tool().HourglassCursor();
    f.Messages().Expect(Answer::Ok);
    const int beeps = f.Messages().Beeps();
    f.Messages().Error(QStringLiteral("x"));
    QCOMPARE(f.Messages().Beeps(), beeps + 1);
    QVERIFY(f.Main().ProgressText().isEmpty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    const shell::Box &error = f.Messages().Log().back().box;
    QCOMPARE(error.caption, Utf8("Błąd"));
    QCOMPARE(error.icon, shell::Icon::Stop);
    f.Messages().Expect(Answer::Yes);
    QCOMPARE(f.Messages().Question(QStringLiteral("?")), Answer::Yes);
    QCOMPARE(f.Messages().Log().back().box.caption, QStringLiteral("Odpowiedz"));
    f.Messages().Expect(Answer::Ok);
    f.Messages().Note(QStringLiteral("i"));
    QCOMPARE(f.Messages().Log().back().box.caption, QStringLiteral("Informacja"));
}

void ServicesTest::badTimeGoesOnOtherExceptionsEnd() {
    ToolFixture f;
    f.Start();
    bool ended = false;
    // The fatal exit is replaced by a flag so that the test process survives it.
    f.Tool().SetFatalExit([&] { ended = true; });
    f.Main().Bind("Stanudrukarki1", [](shell::Tool &) { throw shell::ControlError("meZegar", "bad"); });
    f.Messages().Expect(Answer::Ok);
    // A ControlError from "meZegar" becomes the wrong-time message, and the program goes on.
    f.Choose("Stanudrukarki1");
    QCOMPARE(f.Boxes().back(), Utf8("Godzina została wprowadzona nieprawidłowo."));
    QVERIFY(!ended);

    f.Main().Bind("Stanudrukarki1", [](shell::Tool &) { throw std::runtime_error("Coś poszło źle"); });
    f.Messages().Expect(Answer::Ok);
    // Any other exception shows its own what() text and then calls the fatal exit.
    f.Choose("Stanudrukarki1");
    QCOMPARE(f.Boxes().back(), Utf8("Coś poszło źle"));
    QVERIFY(ended);
}

void ServicesTest::busyPortInThePreambleIsOneMessage() {
    ToolFixture f;
    f.Start();
    // The tool's port is closed, and a second Link opens port 3 so that the preamble's own open
    // fails.
    driver::Library().link.CloseComm();
    serial::Link other; // another program takes the port meanwhile
    QCOMPARE(other.OpenComm(3, 9600, 1, 1), 0);
    bool goOn = true;
    f.Main().Bind("Stanudrukarki1", [&](shell::Tool &tool) {
        uint8_t type = 0;
        goOn = shell::Preamble(tool, type);
    });
    f.Messages().Expect(Answer::Ok);
    // The preamble returns false after exactly one box, the port message, with nothing shown after
    // it.
    f.Choose("Stanudrukarki1");
    QVERIFY(!goOn);
    // The port's trouble, and not also "not a fiscal printer".
    QCOMPARE(f.Boxes(), std::vector<QString>{Utf8("Nie można otworzyć portu COM3.Prawdopodobnie jest używany przez inną "
                                                  "aplikację")});
}

KOLTA_GUI_TEST_MAIN(ServicesTest)
#include "services_test.moc"
