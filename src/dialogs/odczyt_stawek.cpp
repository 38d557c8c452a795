/*
 * Shows the tax rates read from the printer, one label per rate, in a dialog centred on its main
 * window; closing it clears the tool's progress. The constructor gathers the seven form labels
 * into labels_ so that ShowRates can reach them by row.
 */
#include "dialogs/odczyt_stawek.h"

#include <QLabel>

#include "dialogs/rate_text.h"
#include "shell/tool.h"
#include "ui_odczyt_stawek.h"

namespace kolta::shell {

TfOdczytStawek::TfOdczytStawek(Tool &tool, QWidget *mainWindow)
    : QDialog(mainWindow), tool_(tool), ui_(std::make_unique<Ui::TfOdczytStawek>()) {
    ui_->setupUi(this);
    const Ui::TfOdczytStawek &u = *ui_;
    QLabel *labels[] = {u.Label1, u.Label2, u.Label3, u.Label4, u.Label5, u.Label6, u.Label7};
    std::copy(std::begin(labels), std::end(labels), labels_);
}

TfOdczytStawek::~TfOdczytStawek() = default;

void TfOdczytStawek::ShowRates(int count, const driver::Rates &rates) {
    // Any count other than 4, 6 or 7 hides every label; count 5, for example, gives shown 0.
    const int shown = count == 4 || count == 6 || count == 7 ? count : 0;
    for (int row = 0; row < 7; ++row) {
        labels_[row]->setVisible(row < shown);
        if (row < shown)
            labels_[row]->setText(RateReadText(row, rates[static_cast<std::size_t>(row)], count));
    }
}

void TfOdczytStawek::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (QWidget *main = parentWidget())
        move(main->x() + (main->width() - width()) / 2,
             main->y() + (main->height() - height()) / 2);
}

void TfOdczytStawek::done(int result) {
    QDialog::done(result);
    tool_.ClearProgress();
}

} // namespace kolta::shell
