/*
 * Edits the seven tax rates A..G. Each row has a field and two mutually exclusive boxes, reserve
 * (unused) and exempt, and a checked box hides the field. FillRates loads the rows from the rates
 * read, and the event filter runs RateFieldExit when focus leaves a field. Button1Click, started
 * through the tool, turns the rows into values with RowValues. It then either stores them for the
 * fiscal-mode switch or writes them with SetVAT, retrying after a daily report, and calls
 * Odczyt1Click.
 */
#include "dialogs/stawki_podatkowe.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "dialogs/rate_text.h"
#include "driver/reports.h"
#include "driver/results.h"
#include "shell/checks.h"
#include "shell/command_blocks.h"
#include "shell/commands.h"
#include "shell/glowne_okno.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"
#include "ui_stawki_podatkowe.h"

namespace kolta::shell {

namespace {

// Device types for which Button1Click runs the jumper check before writing.
bool SaroE(uint8_t type) {
    return type >= 10 && type <= 12;
}
// Device types for which Button1Click refuses rates that rise from one letter to the next.
bool FirstGeneration(uint8_t type) {
    return type <= 2 || type == 4 || type == 5;
}
// Types 1, 2 and 5 keep six rates and sell exempt goods under G.
bool FixedExemptG(uint8_t type) {
    return type == 1 || type == 2 || type == 5;
}

// Enables a button again when the scope ends, however it ends.
class EnableAtEnd {
public:
    explicit EnableAtEnd(QPushButton *b) : b_(b) {}
    ~EnableAtEnd() { b_->setEnabled(true); }
    EnableAtEnd(const EnableAtEnd &) = delete;
    EnableAtEnd &operator=(const EnableAtEnd &) = delete;

private:
    QPushButton *b_;
};

} // namespace

TfStawkiPodatkowe::TfStawkiPodatkowe(Tool &tool, QWidget *mainWindow)
    : QDialog(mainWindow), tool_(tool), ui_(std::make_unique<Ui::TfStawkiPodatkowe>()) {
    ui_->setupUi(this);
    const Ui::TfStawkiPodatkowe &u = *ui_;
    QLabel *labels[] = {u.lStawka1, u.lStawka2, u.lStawka3, u.lStawka4,
                        u.lStawka5, u.lStawka6, u.lStawka7};
    QLineEdit *fields[] = {u.me1, u.me2, u.me3, u.me4, u.me5, u.me6, u.me7};
    QCheckBox *reserve[] = {u.cb1R, u.cb2R, u.cb3R, u.cb4R, u.cb5R, u.cb6R, u.cb7R};
    QCheckBox *exempt[] = {u.cb1Z, u.cb2Z, u.cb3Z, u.cb4Z, u.cb5Z, u.cb6Z, u.cb7Z};
    // One validator, parented to the dialog, serves all seven fields.
    auto *validator = new RateValidator(this);
    for (int row = 0; row < kRows; ++row) {
        labels_[row] = labels[row];
        fields_[row] = fields[row];
        reserve_[row] = reserve[row];
        exempt_[row] = exempt[row];
        fields_[row]->setValidator(validator);
        // The dialog filters the fields' events to catch focus leaving them.
        fields_[row]->installEventFilter(this);
        // The row is captured by value, so each box reports its own row.
        connect(reserve_[row], &QCheckBox::clicked, this, [this, row] { ReserveClick(row); });
        connect(exempt_[row], &QCheckBox::clicked, this, [this, row] { ExemptClick(row); });
    }
    connect(ui_->Button1, &QPushButton::clicked, this,
            [this] { tool_.Run([this] { Button1Click(); }); });
}

TfStawkiPodatkowe::~TfStawkiPodatkowe() = default;

void TfStawkiPodatkowe::FillRates(const driver::Rates &read, uint8_t deviceType) {
    // When all seven rates read are unused, kDefaultRates are offered instead.
    const bool neverSet =
        std::all_of(read.begin(), read.end(), [](uint32_t v) { return v == driver::kRateUnused; });
    const driver::Rates &rates = neverSet ? kDefaultRates : read;
    for (int row = 0; row < kRows; ++row)
        SetRow(row, rates[static_cast<std::size_t>(row)]);

    // On types 1, 2 and 5, rows A..F lose the exempt box and row G is forced exempt with its label
    // and boxes hidden.
    const bool fixedG = FixedExemptG(deviceType);
    for (int row = 0; row < kRows - 1; ++row)
        exempt_[row]->setVisible(!fixedG);
    const int g = kRows - 1;
    if (fixedG) {
        exempt_[g]->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand to hide the field;
        // SetRow does the same.
        ExemptClick(g);
    }
    exempt_[g]->setVisible(!fixedG);
    reserve_[g]->setVisible(!fixedG);
    labels_[g]->setVisible(!fixedG);
}

void TfStawkiPodatkowe::SetRow(int row, uint32_t value) {
    if (value == driver::kRateUnused) {
        reserve_[row]->setChecked(true);
        ReserveClick(row);
    } else if (value == driver::kRateExempt) {
        exempt_[row]->setChecked(true);
        ExemptClick(row);
    } else {
        // A real rate shows the field and clears both boxes, undoing the hidden state left by an
        // earlier fill.
        fields_[row]->setVisible(true);
        fields_[row]->setText(RateFieldText(value));
        reserve_[row]->setChecked(false);
        exempt_[row]->setChecked(false);
    }
}

void TfStawkiPodatkowe::ReserveClick(int row) {
    // Checking reserve clears exempt so that the boxes stay exclusive; unchecking shows the field
    // again.
    if (reserve_[row]->isChecked()) {
        exempt_[row]->setChecked(false);
        fields_[row]->setVisible(false);
    } else {
        fields_[row]->setVisible(true);
    }
}

void TfStawkiPodatkowe::ExemptClick(int row) {
    if (exempt_[row]->isChecked()) {
        reserve_[row]->setChecked(false);
        fields_[row]->setVisible(false);
    } else {
        fields_[row]->setVisible(true);
    }
}

void TfStawkiPodatkowe::RateError(const QString &text) {
    tool_.Messages().Error(Utf8(texts::kRateError) + text);
}

void TfStawkiPodatkowe::RateFieldExit(int row) {
    QLineEdit *field = fields_[row];
    // A blank field is written back as "0", so an empty rate means 0 %.
    if (field->text().trimmed().isEmpty())
        field->setText(QStringLiteral("0"));
    const QString text = field->text();
    const auto value = ParseRateField(text);
    // This only warns: the field keeps its text, and RowValues refuses it again when writing.
    if (!value)
        RateError(text);
    else if (*value > kMaxRateValue)
        RateError(text + Utf8(texts::kRateOutOfRange));
}

bool TfStawkiPodatkowe::RowValues(driver::Rates &values) {
    for (int row = 0; row < kRows; ++row) {
        uint32_t &v = values[static_cast<std::size_t>(row)];
        // Exempt is tested before reserve; the click handlers keep the two exclusive.
        if (exempt_[row]->isChecked()) {
            v = driver::kRateExempt;
        } else if (reserve_[row]->isChecked()) {
            v = driver::kRateUnused;
        } else {
            QLineEdit *field = fields_[row];
            if (field->text().trimmed().isEmpty())
                field->setText(QStringLiteral("0"));
            const auto value = ParseRateField(field->text());
            if (!value) {
                RateError(field->text());
                return false;
            }
            if (*value > kMaxRateValue) {
                // The message shows the parsed value in normal form, so "99,90" appears as "99,9".
                RateError(RateFieldText(*value) + Utf8(texts::kRateOutOfRange));
                return false;
            }
            v = *value;
        }
    }
    return true;
}

void TfStawkiPodatkowe::Button1Click() {
    // CommandEnd lives for the whole handler, so every return passes through its destructor.
    CommandEnd end(tool_);
    driver::Driver &d = tool_.Driver();
    MessageService &msg = tool_.Messages();
    ProgramState &state = tool_.State();

    uint8_t type = driver::kTypeOther;
    bool failed = false;
    // ConnectAndIdentify signals its own shown failures through failed; otherwise the device is
    // said here to be no fiscal printer.
    if (!tool_.Main().ConnectAndIdentify(type, failed)) {
        if (!failed)
            msg.Error(Utf8(texts::kNotFiscalPrinterDot));
        return;
    }
    if (SaroE(type) && !CheckJumpers(tool_, false))
        return;

    driver::Rates values{};
    if (!RowValues(values))
        return;

    // In collect mode the values skip the order check and the printer write: they are stored for
    // the fiscal-mode switch, and the dialog accepts.
    if (state.RatesCollectOnly != 0) {
        state.PendingRates = values;
        ui_->Button1->setEnabled(true);
        done(QDialog::Accepted);
        return;
    }

    // Rates such as 8, 23 are refused on these types.
    if (FirstGeneration(type) && !RatesInOrder(values)) {
        tool_.ShortBeep();
        tool_.ArrowCursor();
        msg.Show(
            {Utf8(texts::kCaptionError), Utf8(texts::kRateOrder), Icon::Information, Buttons::Ok});
        return;
    }

    // From here on Button1 stays disabled, and EnableAtEnd enables it again on any return.
    ui_->Button1->setEnabled(false);
    EnableAtEnd enable(ui_->Button1);
    // Values equal to the last rates read are not sent again.
    if (values == state.LastReadRates) {
        tool_.ArrowCursor();
        tool_.ShortBeep();
        msg.Note(Utf8(texts::kRatesUnchanged));
        return;
    }

    // SetVAT is repeated until it succeeds. A non-zero receipt counter is met by a daily report
    // once the user agrees, and then SetVAT is tried again. Any other result is reported and ends
    // the handler.
    for (;;) {
        tool_.HourglassCursor();
        int32_t count = 0;
        const int32_t r = driver::SetVAT(d, count, values);
        if (r == driver::kOk)
            break;
        if (r != driver::kNonZeroReceiptCounter) {
            // The printer's reason, where the tool used to stop without a word.
            ErrorReport(tool_, r);
            return;
        }
        tool_.ArrowCursor();
        if (msg.Question(Utf8(texts::kReceiptCounterNotZero)) != Answer::Yes)
            return;
        tool_.HourglassCursor();
        tool_.ShowProgress(Utf8(texts::kRatesDailyReport));
        // Paper is asked for; any other failure of the report is shown before
        // the rates are tried again (and the question comes back).
        ResumeLoop(tool_, driver::DailyReport(d, 1));
        tool_.ArrowCursor();
    }
    ui_->Button1->setEnabled(true);
    done(QDialog::Accepted);
    Odczyt1Click(tool_);
}

void TfStawkiPodatkowe::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (QWidget *main = parentWidget())
        move(main->x() + (main->width() - width()) / 2,
             main->y() + (main->height() - height()) / 2);
    // Each showing enables Button1 again and puts the focus on rate A.
    ui_->Button1->setEnabled(true);
    fields_[0]->setFocus(Qt::OtherFocusReason);
}

void TfStawkiPodatkowe::done(int result) {
    QDialog::done(result);
    // Progress shown for the daily report is cleared however the dialog closes.
    tool_.ClearProgress();
}

bool TfStawkiPodatkowe::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of the window, not a box or another window coming up.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The check runs only while the dialog is visible, so fields that lose focus while it
            // is hidden are not warned of.
            for (int row = 0; row < kRows; ++row)
                if (watched == fields_[row] && isVisible())
                    RateFieldExit(row);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kolta::shell
