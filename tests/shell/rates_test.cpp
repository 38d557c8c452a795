// The tax rates: Podatki › Zapis with its dialog, and Podatki › Odczyt.
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>

#include "dialogs/odczyt_stawek.h"
#include "dialogs/rate_text.h"
#include "dialogs/stawki_podatkowe.h"
#include "driver/results.h"
#include "emulator/engine.h"
#include "gui_fixture.h"
#include "shell/commands.h"
#include "shell/text.h"

using namespace kolta;
using namespace kolta::test;
using kolta::shell::TfOdczytStawek;
using kolta::shell::TfStawkiPodatkowe;
using kolta::shell::Utf8;

namespace {

// Rates are kept in hundredths of a percent: 2300 reads 23 % and 5 reads 0,05 %. This value is the
// one the read dialog labels REZERWA, so it marks a slot as reserved and not as a percentage.
constexpr uint32_t kUnused = 25500;
// This is the value labelled ZWOLNIONA. It lies above every percentage the tests use, which is why
// rateTexts round-trips only values below it.
constexpr uint32_t kExempt = 10000;
using Rates = std::array<uint32_t, 7>;
// All seven slots hold the reserve value, which is the state printerWithoutRatesGetsTheDefaults
// starts from so that the dialog proposes its defaults.
const Rates kNeverSet = {kUnused, kUnused, kUnused, kUnused, kUnused, kUnused, kUnused};

// Rate n of the dialog (1 for A through 7 for G) is found by the object name "me<n>". The result
// is null if no such child exists, and callers dereference it at once.
QLineEdit *Field(QDialog &d, int n) {
    return d.findChild<QLineEdit *>(QStringLiteral("me%1").arg(n));
}
// This is the reserve check box of rate n; checking it hides that rate's field.
QCheckBox *Reserve(QDialog &d, int n) {
    return d.findChild<QCheckBox *>(QStringLiteral("cb%1R").arg(n));
}
// This is the exempt check box of rate n, which also hides the field when checked.
QCheckBox *Exempt(QDialog &d, int n) {
    return d.findChild<QCheckBox *>(QStringLiteral("cb%1Z").arg(n));
}
// "Button1" confirms the dialog; "Button2" closes it without any write, as
// reserveAndExemptExcludeEachOther shows.
void Click(QDialog &d, const char *name) {
    QTest::mouseClick(d.findChild<QAbstractButton *>(name), Qt::LeftButton);
}
// The field is cleared first because keyClicks appends, and the dialog fills each field with the
// printer's current rate.
void Type(QDialog &d, int n, const QString &text) {
    Field(d, n)->clear();
    QTest::keyClicks(Field(d, n), text);
}

// Podatki › Zapis. The first activation leaves the item disabled on the
// first-generation printers until a command's preamble shapes the menus
// again: the command then runs as it would from there.
void ChooseZapis(ToolFixture &f) {
    // An enabled item is chosen through the menu like a user would. Otherwise the handler is
    // called inside the tool's Run, and Settle lets the modals and commands it starts run to the
    // end.
    if (f.Enabled("Zapis1")) {
        f.Choose("Zapis1");
        return;
    }
    f.Tool().Run([&f] { shell::Zapis1Click(f.Tool()); });
    f.Settle();
}

// Podatki › Zapis with the rates dialog; act runs while it is up; then
// scripts what comes up after the dialog, in order.
void WithRates(ToolFixture &f, std::function<void(QDialog &)> act,
               std::function<void()> then = {}) {
    // This records whether the modal handler ran at all, so a flow that never opens the dialog
    // fails instead of passing unnoticed.
    bool shown = false;
    // The expectation is registered before ChooseZapis because the command blocks while the modal
    // dialog is up; act therefore runs inside the dialog's own event loop.
    f.Messages().ExpectModal("TfStawkiPodatkowe", [&](QDialog &d) {
        shown = true;
        act(d);
    });
    // then queues the boxes and dialogs that follow the rates dialog, also before the command
    // starts, since expectations are consumed in the order they were scripted.
    if (then)
        then();
    ChooseZapis(f);
    QVERIFY2(shown, "the rates dialog did not open");
}

// After a write the rates are read back and shown.
void ExpectReadBack(ToolFixture &f, QStringList *labels = nullptr) {
    // Without a list the read dialog is simply accepted and its text is ignored.
    f.Messages().ExpectModal("TfOdczytStawek", [labels](QDialog &d) {
        if (labels == nullptr)
            return;
        for (int n = 1; n <= 7; ++n) {
            auto *l = d.findChild<QLabel *>(QStringLiteral("Label%1").arg(n));
            // Only visible labels are collected, so a printer with fewer rates yields a shorter
            // list: four, six or seven labels in readDialogByCount.
            if (!l->isHidden())
                *labels << l->text();
        }
    });
}

} // namespace

// Qt Test runs each private slot as one test, and a slot with a _data companion runs once for
// every row added there.
class RatesTest : public QObject {
    Q_OBJECT
private slots:
    void rateTexts_data();
    void rateTexts();
    void orderRule_data();
    void orderRule();
    void printerWithoutRatesGetsTheDefaults();
    void blankFieldIsWrittenAsZero();
    void reserveAndExemptExcludeEachOther();
    void firstGenerationOrder_data();
    void firstGenerationOrder();
    void unchangedRatesSendNothing();
    void fractionalRateSurvives();
    void changedGIsWrittenOnSaroE();
    void outOfRange();
    void nonZeroCounter_data();
    void nonZeroCounter();
    void otherWriteFailureIsShown();
    void collectOnlySendsNothing();
    void openingRefusals_data();
    void openingRefusals();
    void readDialogByCount_data();
    void readDialogByCount();
};

void RatesTest::rateTexts_data() {
    QTest::addColumn<uint32_t>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("label");
    // Each row gives a raw rate, the printer's rate count and the expected label for slot 0, which
    // is rate A.
    QTest::newRow("whole") << 2300u << 7 << "Stawka PTU A : 23 %";
    QTest::newRow("fraction") << 2250u << 7 << "Stawka PTU A : 22,5 %";
    QTest::newRow("hundredths") << 5u << 6 << "Stawka PTU A : 0,05 %";
    // With a count of 4 the label keeps whole percent only, so 2250 reads 22 %, while the same
    // value with 7 rates reads 22,5 %.
    QTest::newRow("four rates: whole percent") << 2250u << 4 << "Stawka PTU A : 22 %";
    QTest::newRow("reserve") << kUnused << 7 << "Stawka PTU A : REZERWA";
    QTest::newRow("exempt") << kExempt << 4 << "Stawka PTU A : ZWOLNIONA";
}

void RatesTest::rateTexts() {
    QFETCH(uint32_t, value);
    QFETCH(int, count);
    QFETCH(QString, label);
    // RateReadText takes the slot index, the value and the rate count.
    QCOMPARE(shell::RateReadText(0, value, count), label);
    if (value < kExempt) // the field shows what it will give back
        QCOMPARE(*shell::ParseRateField(shell::RateFieldText(value)), value);
}

void RatesTest::orderRule_data() {
    QTest::addColumn<Rates>("rates");
    QTest::addColumn<bool>("inOrder");
    // From A on, the rates must not rise: 2300, 800, 500, 0 passes, but 500 then 800 fails. Equal
    // neighbours pass, and reserve slots in between are passed over. The row 800, exempt, 2300
    // fails, and G takes no part, so 2300 there after 800 and 500 still passes.
    QTest::newRow("23, 8, 5") << Rates{2300, 800, 500, 0, kUnused, kUnused, kExempt} << true;
    QTest::newRow("5, 8") << Rates{500, 800, kUnused, kUnused, kUnused, kUnused, kExempt} << false;
    QTest::newRow("equal rates") << Rates{800, 800, 800, kUnused, kUnused, kUnused, kUnused}
                                 << true;
    QTest::newRow("reserve between")
        << Rates{2300, kUnused, 800, 500, kUnused, kUnused, kUnused} << true;
    QTest::newRow("exempt between")
        << Rates{800, kExempt, 2300, kUnused, kUnused, kUnused, kUnused} << false;
    QTest::newRow("G is not part of it")
        << Rates{800, 500, kUnused, kUnused, kUnused, kUnused, 2300} << true;
}

void RatesTest::orderRule() {
    QFETCH(Rates, rates);
    QFETCH(bool, inOrder);
    QCOMPARE(shell::RatesInOrder(rates), inOrder);
}

void RatesTest::printerWithoutRatesGetsTheDefaults() {
    // Type 7 is a seven-rate printer here, and every slot starts unset.
    ToolFixture f({.model = {7, 1}, .state = [](emu::State &s) { s.rates = kNeverSet; }});
    f.Start();
    QStringList labels;
    WithRates(
        f,
        [&](QDialog &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Stawki podatkowe"));
            // The dialog proposes 23, 8 and 5 for A to C, reserves D to F and makes G exempt.
            // Confirming writes exactly that, and the read-back shows it.
            QCOMPARE(Field(d, 1)->text(), QStringLiteral("23"));
            QCOMPARE(Field(d, 2)->text(), QStringLiteral("8"));
            QCOMPARE(Field(d, 3)->text(), QStringLiteral("5"));
            for (int n = 4; n <= 6; ++n) {
                QVERIFY(Reserve(d, n)->isChecked());
                QVERIFY(Field(d, n)->isHidden());
            }
            QVERIFY(Exempt(d, 7)->isChecked());
            QVERIFY(!Exempt(d, 7)->isHidden()); // a seven-rate printer may change G
            QVERIFY(Field(d, 7)->isHidden());
            Click(d, "Button1");
            QVERIFY(!d.isVisible());
        },
        [&] { ExpectReadBack(f, &labels); });
    QCOMPARE(f.Printer().Snapshot().rates,
             (Rates{2300, 800, 500, kUnused, kUnused, kUnused, kExempt}));
    QCOMPARE(labels, (QStringList{"Stawka PTU A : 23 %", "Stawka PTU B : 8 %", "Stawka PTU C : 5 %",
                                  "Stawka PTU D : REZERWA", "Stawka PTU E : REZERWA",
                                  "Stawka PTU F : REZERWA", "Stawka PTU G : ZWOLNIONA"}));
    // No message box comes up between the confirm and the read-back.
    QVERIFY(f.Boxes().empty());
}

void RatesTest::blankFieldIsWrittenAsZero() {
    ToolFixture f({.model = {7, 1}});
    f.Start();
    WithRates(
        f,
        [&](QDialog &d) {
            // An emptied field is taken as 0 on confirm, and the field is rewritten to show "0".
            Field(d, 2)->clear();
            Click(d, "Button1");
            QCOMPARE(Field(d, 2)->text(), QStringLiteral("0"));
        },
        [&] { ExpectReadBack(f); });
    // Index 1 is rate B.
    QCOMPARE(f.Printer().Snapshot().rates[1], 0u);
}

void RatesTest::reserveAndExemptExcludeEachOther() {
    ToolFixture f({.model = {7, 1}});
    f.Start();
    WithRates(f, [&](QDialog &d) {
        QVERIFY(!Field(d, 1)->isHidden());
        // Checking exempt hides the field, and checking reserve then unchecks exempt, so at most
        // one of the pair is on. Unchecking reserve brings the field back with the text it had
        // before.
        QTest::mouseClick(Exempt(d, 1), Qt::LeftButton);
        QVERIFY(Field(d, 1)->isHidden());
        QTest::mouseClick(Reserve(d, 1), Qt::LeftButton);
        QVERIFY(Reserve(d, 1)->isChecked());
        QVERIFY(!Exempt(d, 1)->isChecked());
        QVERIFY(Field(d, 1)->isHidden());
        QTest::mouseClick(Reserve(d, 1), Qt::LeftButton);
        QVERIFY(!Reserve(d, 1)->isChecked());
        QVERIFY(!Field(d, 1)->isHidden());
        QCOMPARE(Field(d, 1)->text(), QStringLiteral("23")); // what was typed is still there
        Click(d, "Button2");
        QVERIFY(!d.isVisible());
    });
    // The cancel button sends no 0xD5, the command the other tests count as the write on this
    // type.
    QCOMPARE(f.Printer().CountOf(0xD5), 0u);
}

void RatesTest::firstGenerationOrder_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("refused");
    // Types 1, 2 and 5 refuse rates out of order; types 3 and 7 accept any order.
    QTest::newRow("QZ300A 7-rate") << 1 << true;
    QTest::newRow("ORVIK first generation") << 2 << true;
    QTest::newRow("QZ300B 7-rate") << 5 << true;
    QTest::newRow("ORVIK II: any order") << 3 << false;
    QTest::newRow("SARO: any order") << 7 << false;
}

void RatesTest::firstGenerationOrder() {
    QFETCH(int, type);
    QFETCH(bool, refused);
    ToolFixture f({.model = {static_cast<uint8_t>(type), 1}});
    f.Start();
    // These are the same types as the refused rows; the flag picks what the dialog shows and which
    // write command is counted.
    const bool sixRates = type == 1 || type == 2 || type == 5;
    WithRates(
        f,
        [&](QDialog &d) {
            // Only G is exempt on the six-rate printers, and always.
            QCOMPARE(Exempt(d, 7)->isHidden(), sixRates);
            QCOMPARE(Exempt(d, 1)->isHidden(), sixRates);
            QVERIFY(Exempt(d, 7)->isChecked());
            // A=5 and B=8 rise, so a refusing printer keeps the dialog open and sends nothing. A
            // is then raised to 9, giving 9, 8, 5, which passes.
            Type(d, 1, "5");
            Type(d, 2, "8");
            Click(d, "Button1");
            QCOMPARE(d.isVisible(), refused);
            if (refused) {
                QCOMPARE(f.Printer().CountOf(0xD4), 0u);
                Type(d, 1, "9"); // 9, 8, 5
                Click(d, "Button1");
            }
        },
        [&] {
            // The order refusal is one OK box and has to be scripted before the read-back dialog.
            if (refused)
                f.Messages().Expect(Answer::Ok);
            ExpectReadBack(f);
        });
    // Six-rate types are written with 0xD4 and the others with 0xD5. There is exactly one write
    // either way, because the refused attempt sends none.
    QCOMPARE(f.Printer().CountOf(sixRates ? 0xD4 : 0xD5), 1u);
    QCOMPARE(f.Printer().Snapshot().rates[0], refused ? 900u : 500u);
    QCOMPARE(f.Printer().Snapshot().rates[1], 800u);
    if (refused) {
        QCOMPARE(f.Boxes().size(), 1u);
        // The refusal is read at index 1 of the log, which records entries that Boxes leaves out,
        // since Boxes has only one.
        const shell::Shown &box = f.Messages().Log()[1];
        QCOMPARE(box.box.text,
                 Utf8("W podłączonym urządzeniu stawki można wprowadzać tylko w kolejności "
                      "niemalejącej.\rNależy zmienić kolejność stawek."));
        QCOMPARE(box.box.caption, Utf8("Błąd"));
        QCOMPARE(box.box.icon, shell::Icon::Information);
    }
}

void RatesTest::unchangedRatesSendNothing() {
    // A six-rate printer sells exempt goods under G: what the dialog fixes there is no change.
    ToolFixture f({.model = {1, 1}});
    f.Start();
    WithRates(
        f,
        [&](QDialog &d) {
            // Confirming the untouched dialog shows an information box and keeps the dialog open
            // with Button1 still enabled.
            Click(d, "Button1");
            QVERIFY(d.isVisible());
            QVERIFY(d.findChild<QPushButton *>("Button1")->isEnabled());
        },
        [&] { f.Messages().Expect(Answer::Ok); });
    QCOMPARE(f.Boxes(), std::vector<QString>{Utf8(
                            "Stawki podatkowe nie uległy zmianie dlatego nie zostaną zapisane.")});
    QCOMPARE(f.Messages().Log().back().box.caption, Utf8("Informacja")); // the last box
    // No 0xD4 write reaches the six-rate printer.
    QCOMPARE(f.Printer().CountOf(0xD4), 0u);
}

void RatesTest::fractionalRateSurvives() {
    // A rate of 2250 in slot A checks that a fraction is shown with a comma and counts as
    // unchanged when confirmed as shown.
    ToolFixture f({.model = {7, 1}, .state = [](emu::State &s) { s.rates[0] = 2250; }});
    f.Start();
    WithRates(
        f,
        [&](QDialog &d) {
            QCOMPARE(Field(d, 1)->text(), QStringLiteral("22,5"));
            Click(d, "Button1"); // unchanged, not cut to 22
            // Nothing is written here; the first Ok scripted below answers the box saying the
            // rates did not change.
            QCOMPARE(f.Printer().CountOf(0xD5), 0u);
            Field(d, 1)->clear();
            QTest::keyClicks(Field(d, 1),
                             "22.555"); // a point becomes the comma; two decimals at most
            // The field takes at most two decimals, so the third 5 is dropped, and 22,55 is
            // written as 2255.
            QCOMPARE(Field(d, 1)->text(), QStringLiteral("22,55"));
            Click(d, "Button1");
        },
        [&] {
            f.Messages().Expect(Answer::Ok);
            ExpectReadBack(f);
        });
    QCOMPARE(f.Printer().Snapshot().rates[0], 2255u);
}

void RatesTest::changedGIsWrittenOnSaroE() {
    // Type 10 has seven rates, and its G starts as reserve.
    ToolFixture f({.model = {10, 1}, .state = [](emu::State &s) { s.rates[6] = kUnused; }});
    f.Start();
    // G exempt from an earlier printer's rates: the SARO E's own G must replace it.
    f.Tool().State().LastReadRates[6] = kExempt;
    WithRates(
        f,
        [&](QDialog &d) {
            // The dialog shows the printer's own G, reserve, and not the remembered exempt one.
            // Making it exempt therefore counts as a change, and one 0xD5 goes out.
            QVERIFY(Reserve(d, 7)->isChecked());
            QTest::mouseClick(Exempt(d, 7), Qt::LeftButton);
            Click(d, "Button1");
            QVERIFY(!d.isVisible());
        },
        [&] { ExpectReadBack(f); });
    QCOMPARE(f.Printer().CountOf(0xD5), 1u);
    QCOMPARE(f.Printer().Snapshot().rates[6], kExempt);
}

void RatesTest::outOfRange() {
    ToolFixture f({.model = {7, 1}});
    f.Start();
    WithRates(
        f,
        [&](QDialog &d) {
            Type(d, 3, "99,9");
            // Sending FocusOut by hand runs the field's leave check without moving focus. 99,9
            // gives an out-of-range box there and the same box again on confirm, while the dialog
            // stays open and nothing is written.
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(Field(d, 3), &leave);
            Click(d, "Button1");
            QVERIFY(d.isVisible());
            QCOMPARE(f.Printer().CountOf(0xD5), 0u);
            Type(d, 3, "99,83"); // the highest rate
            Click(d, "Button1");
        },
        [&] {
            f.Messages().Expect(Answer::Ok); // leaving the field
            f.Messages().Expect(Answer::Ok); // the write
            ExpectReadBack(f);
        });
    const QString outOfRange = Utf8("Błąd w stawce podatkowej: 99,9 (stawka poza zakresem)");
    QCOMPARE(f.Boxes(), (std::vector<QString>{outOfRange, outOfRange}));
    // 99,83 is stored as 9983.
    QCOMPARE(f.Printer().Snapshot().rates[2], 9983u);
}

void RatesTest::nonZeroCounter_data() {
    QTest::addColumn<bool>("report");
    QTest::newRow("Yes: daily report, then the rates") << true;
    QTest::newRow("No: nothing") << false;
}

void RatesTest::nonZeroCounter() {
    QFETCH(bool, report);
    // A receipt number of 3 makes the write ask about a daily report first.
    ToolFixture f({.model = {7, 1}, .state = [](emu::State &s) { s.receiptNumber = 3; }});
    f.Start();
    WithRates(
        f,
        [&](QDialog &d) {
            Type(d, 2, "7");
            Click(d, "Button1");
            // Yes runs the report and the write and closes the dialog; No leaves the dialog open
            // with Button1 usable.
            QCOMPARE(d.isVisible(), !report);
            QVERIFY(d.findChild<QPushButton *>("Button1")->isEnabled());
        },
        [&] {
            f.Messages().Expect(report ? Answer::Yes : Answer::No);
            if (report)
                ExpectReadBack(f);
        });
    QVERIFY(!f.Boxes().empty());
    QCOMPARE(f.Boxes().front(),
             Utf8("  Licznik paragonów jest różny od 0  \rCzy wykonać raport dobowy?"));
    // With Yes, one 0x25 and one 0xD5 go out and B becomes 700. With No, neither is sent and B
    // stays at 800.
    QCOMPARE(f.Printer().CountOf(0x25), report ? 1u : 0u);
    QCOMPARE(f.Printer().CountOf(0xD5), report ? 1u : 0u);
    QCOMPARE(f.Printer().Snapshot().rates[1], report ? 700u : 800u);
}

void RatesTest::otherWriteFailureIsShown() {
    ToolFixture f({.model = {7, 1}});
    f.Start();
    // The printer answers every 0xD5 with a NAK; the driver's NAK message is shown, and the dialog
    // stays open for another try.
    f.Printer().Register(0xD5, [](emu::Request &r) { r.Nak("odmowa"); });
    WithRates(
        f,
        [&](QDialog &d) {
            Type(d, 1, "22");
            Click(d, "Button1");
            QVERIFY(d.isVisible());
            QVERIFY(d.findChild<QPushButton *>("Button1")->isEnabled());
        },
        [&] { f.Messages().Expect(Answer::Ok); });
    QCOMPARE(f.Boxes(), std::vector<QString>{shell::FromCp1250(driver::ErrMessage(driver::kNak))});
}

void RatesTest::collectOnlySendsNothing() {
    ToolFixture f({.model = {3, 1}});
    f.Start();
    // With RatesCollectOnly set, confirming stores the rates in PendingRates and closes the dialog
    // as accepted.
    f.Tool().State().RatesCollectOnly = 1;
    WithRates(f, [&](QDialog &d) {
        Type(d, 1, "21");
        QTest::mouseClick(Exempt(d, 2), Qt::LeftButton);
        Click(d, "Button1");
        QVERIFY(!d.isVisible());
    });
    QCOMPARE(f.Form<TfStawkiPodatkowe>().result(), int(QDialog::Accepted));
    // The typed 21 becomes 2100 and B's exempt box gives the exempt value; the other slots keep
    // the printer's rates.
    QCOMPARE(f.Tool().State().PendingRates,
             (Rates{2100, kExempt, 500, 0, kUnused, kUnused, kExempt}));
    QCOMPARE(f.Printer().CountOf(0xD5), 0u);
    QCOMPARE(f.Printer().CountOf(0x66), 0u); // not even the counter
}

void RatesTest::openingRefusals_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("cmosErased");
    QTest::addColumn<int>("receipts");
    QTest::addColumn<QString>("message");
    QTest::newRow("QZ300A 5-rate")
        << 0 << false << 0 << Utf8("Podłączone urządzenie nie jest drukarką drugiej generacji.");
    QTest::newRow("SARO E with receipts")
        << 10 << false << 2
        << Utf8("  Licznik paragonów anulowanych jest większy od 0.   \rNie można "
                "zapisać stawek VAT! Wykonaj Raport Dobowy");
    QTest::newRow("SARO, clock memory erased")
        << 7 << true << 0 << Utf8("Skasowana pamięć CMOS. Należy zainicjować zegar.");
}

void RatesTest::openingRefusals() {
    QFETCH(int, type);
    QFETCH(bool, cmosErased);
    QFETCH(int, receipts);
    QFETCH(QString, message);
    // Each row is refused before any dialog opens, with exactly one OK box carrying the row's
    // message.
    ToolFixture f({.model = {static_cast<uint8_t>(type), 1}, .state = [&](emu::State &s) {
                       s.cmosErased = cmosErased;
                       s.receiptNumber = static_cast<uint16_t>(receipts);
                   }});
    f.Start();
    // Commands are cleared after Start so that the counts below see only what Zapis sends.
    f.Printer().ClearCommands();
    f.Messages().Expect(Answer::Ok);
    ChooseZapis(f);
    QCOMPARE(f.Boxes(), std::vector<QString>{message});
    if (type == 0)
        QVERIFY(!f.Enabled("Zapis1")); // and the menu does not offer it
    // Neither 0xD1 nor 0x70 goes out; the test takes that as the rates not having been read.
    QCOMPARE(f.Printer().CountOf(0xD1) + f.Printer().CountOf(0x70),
             0u); // the rates were not even read
}

void RatesTest::readDialogByCount_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("labels");
    // Type 0 shows four labels, type 1 six and type 10 seven. With four rates, 2250 reads 22 %;
    // with more, it reads 22,5 %.
    QTest::newRow("four rates") << 0
                                << QStringList{"Stawka PTU A : 22 %", "Stawka PTU B : 8 %",
                                               "Stawka PTU C : 5 %", "Stawka PTU D : 0 %"};
    QTest::newRow("six rates") << 1
                               << QStringList{"Stawka PTU A : 22,5 %",  "Stawka PTU B : 8 %",
                                              "Stawka PTU C : 5 %",     "Stawka PTU D : 0 %",
                                              "Stawka PTU E : REZERWA", "Stawka PTU F : REZERWA"};
    QTest::newRow("seven rates") << 10
                                 << QStringList{"Stawka PTU A : 22,5 %",   "Stawka PTU B : 8 %",
                                                "Stawka PTU C : 5 %",      "Stawka PTU D : 0 %",
                                                "Stawka PTU E : REZERWA",  "Stawka PTU F : REZERWA",
                                                "Stawka PTU G : ZWOLNIONA"};
}

void RatesTest::readDialogByCount() {
    QFETCH(int, type);
    QFETCH(QStringList, labels);
    ToolFixture f({.model = {static_cast<uint8_t>(type), 1},
                   .state = [](emu::State &s) { s.rates[0] = 2250; }});
    f.Start();
    QStringList shown;
    QString caption;
    // The labels are gathered inside the handler, while the read dialog is still up.
    f.Messages().ExpectModal("TfOdczytStawek", [&](QDialog &d) {
        caption = d.windowTitle();
        for (int n = 1; n <= 7; ++n) {
            auto *l = d.findChild<QLabel *>(QStringLiteral("Label%1").arg(n));
            if (!l->isHidden())
                shown << l->text();
        }
    });
    f.Choose("Odczyt1");
    QCOMPARE(shown, labels);
    // The caption ends with a space, and the comparison is exact.
    QCOMPARE(caption, QStringLiteral("Stawki podatkowe z drukarki fiskalnej "));
}

KOLTA_GUI_TEST_MAIN(RatesTest)
#include "rates_test.moc"
