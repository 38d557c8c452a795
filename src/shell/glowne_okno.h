// The main window: the menus, the centred progress text, the status bar, the
// activation sequence that finds, opens and identifies the printer, and the
// driver's hooks into the program.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "driver/driver.h"
#include "shell/program_state.h"

class QAction;
class QLabel;
class QProgressBar;

namespace Ui {
class TGlowneOkno;
}

namespace kolta::shell {

class Tool;

class TGlowneOkno : public QMainWindow, public driver::Shell {
    Q_OBJECT
public:
    explicit TGlowneOkno(Tool &tool);
    ~TGlowneOkno() override;

    ProgramState &State() { return state_; }

    // A menu item by its name; for a submenu, its item in the parent menu.
    QAction *Item(const QString &name) const;
    // Every menu item, submenus included, in menu order.
    std::vector<QAction *> Items() const;
    // What choosing the item runs (through the tool's guard); replaces the
    // binding of the command table.
    void Bind(const QString &item, std::function<void(Tool &)> handler);

    QLabel *StatusPanel(int index) const;
    QProgressBar *pbFiskal() const;
    QString ProgressText() const { return progress_; }

    // ---- Shell services.
    void ShowProgressText(const QString &text);
    // The preamble of every printer command: reopens the port chosen in the
    // communication window, identifies the device, fills the status bar and
    // shapes the menus. False when no fiscal printer of a known type answers;
    // failed: the failure was reported already.
    bool ConnectAndIdentify(uint8_t &type, bool &failed);
    void ConfigureMenusForDevice(uint8_t type, uint32_t version);
    // Model name (upper case) and "COM" n ", " speed " b/s" into the status bar;
    // the driver's result on failure (nothing changed then).
    int32_t FillStatusBar();
    // The port and speed selected in the communication window into ComPort and
    // BaudRate; false (reported) when the port entry holds no number.
    bool TakePortAndSpeed();

    // The activation sequence: on the first showing and after each of the
    // tool's own modal windows; queued and run once however often asked.
    void RequestActivation();
    bool ActivationPending() const { return activationPending_; }
    void FormActivate();

    // driver::Shell
    void ShowProgress(const std::string &cp1250) override;
    void Processmessages() override;
    uint8_t ComPort() const override { return state_.ComPort; }
    uint32_t BaudRate() const override { return state_.BaudRate; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void PaintProgress(QWidget *area);
    void FitMenuBar();
    void SetVisible(const char *item, bool visible);
    void SetEnabled(const char *item, bool enabled);
    void ShowDriverError(int32_t code);

    Tool &tool_;
    std::unique_ptr<Ui::TGlowneOkno> ui_;
    ProgramState state_;
    QLabel *panel_[2] = {nullptr, nullptr};
    QString progress_;
    bool shown_ = false;
    bool activationPending_ = false;
    std::map<QString, std::function<void(Tool &)>> handlers_;
};

} // namespace kolta::shell
