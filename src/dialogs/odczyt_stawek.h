// "Stawki podatkowe z drukarki fiskalnej ": the rates Podatki › Odczyt read,
// one label each.
#pragma once

#include <QDialog>
#include <memory>

#include "driver/rates.h"

class QLabel;

namespace Ui {
class TfOdczytStawek;
}

namespace kolta::shell {

class Tool;

class TfOdczytStawek : public QDialog {
    Q_OBJECT
public:
    TfOdczytStawek(Tool &tool, QWidget *mainWindow);
    ~TfOdczytStawek() override;

    // One label per rate the printer keeps (count 4, 6 or 7); none for any other count.
    void ShowRates(int count, const driver::Rates &rates);
    QLabel *RateLabel(int row) const { return labels_[row]; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    Tool &tool_;
    std::unique_ptr<Ui::TfOdczytStawek> ui_;
    QLabel *labels_[7] = {};
};

} // namespace kolta::shell
