// The communication window: the port and the speed, and the confirm button
// that opens the port, identifies the printer and warns of a locked device or
// an erased clock memory.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

class QButtonGroup;

namespace Ui {
class TKomunikacja;
}

namespace kolta::shell {

class Tool;

// The lock message for status byte 96: the head, then each set bit's text
// and CR LF (bit 0 first; bit 6 has no text).
QString LockText(uint8_t s96);

class TKomunikacja : public QDialog {
    Q_OBJECT
public:
    TKomunikacja(Tool &tool, QWidget *mainWindow);
    ~TKomunikacja() override;

    // Lists "COM" n for every port 1..255 that exists (its device path as the
    // tooltip) and selects the first.
    void FillPorts();
    int PortCount() const;
    QString SelectedPortText() const;
    // Selects the entry whose trimmed text is "COM" n; the selection stays otherwise.
    void SelectPort(uint8_t n);
    int SpeedItem() const;
    void SetSpeedItem(int index);
    // Selects the item of the speed, item 0 for any other.
    void SelectSpeed(uint32_t baudRate);
    uint32_t SelectedSpeed() const;

    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormActivate();

    Tool &tool_;
    std::unique_ptr<Ui::TKomunikacja> ui_;
    QButtonGroup *speeds_ = nullptr;
};

} // namespace kolta::shell
