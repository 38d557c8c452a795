// "Stawki podatkowe": the printer's tax rates A..G, one row each (a rate
// field, "REZERWA", "ZWOLNIONA"), written with SetVAT. Podatki › Zapis fills
// and shows it; the switch to fiscal mode shows it to collect the seven
// values only (ProgramState::RatesCollectOnly), when it closes with
// QDialog::Accepted (the "Yes" of the printer tools) after storing them in
// ProgramState::PendingRates.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "driver/rates.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace Ui {
class TfStawkiPodatkowe;
}

namespace kolta::shell {

class Tool;

// What a printer that never had rates is offered: 23, 8, 5, reserve x 3, exempt.
inline constexpr driver::Rates kDefaultRates = {2300,
                                                800,
                                                500,
                                                driver::kRateUnused,
                                                driver::kRateUnused,
                                                driver::kRateUnused,
                                                driver::kRateExempt};

class TfStawkiPodatkowe : public QDialog {
    Q_OBJECT
public:
    TfStawkiPodatkowe(Tool &tool, QWidget *mainWindow);
    ~TfStawkiPodatkowe() override;

    static constexpr int kRows = 7;

    // Fills every row from the rates read (the defaults when all seven are
    // unused) and shapes the rows to the device type: on types 1, 2 and 5
    // only G is exempt, and always.
    void FillRates(const driver::Rates &read, uint8_t deviceType);

    QLineEdit *RateField(int row) const { return fields_[row]; }
    QCheckBox *ReserveBox(int row) const { return reserve_[row]; }
    QCheckBox *ExemptBox(int row) const { return exempt_[row]; }

    // The handlers.
    void Button1Click();
    void ReserveClick(int row);
    void ExemptClick(int row);
    // Leaving a rate field: a blank becomes "0"; what is no rate is warned of.
    void RateFieldExit(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetRow(int row, uint32_t value);
    // The values the rows give; false (said) when a field holds no rate.
    bool RowValues(driver::Rates &values);
    void RateError(const QString &text);

    Tool &tool_;
    std::unique_ptr<Ui::TfStawkiPodatkowe> ui_;
    QLabel *labels_[kRows] = {};
    QLineEdit *fields_[kRows] = {};
    QCheckBox *reserve_[kRows] = {};
    QCheckBox *exempt_[kRows] = {};
};

} // namespace kolta::shell
