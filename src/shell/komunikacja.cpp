/*
 * A dialog that collects the port and speed and, on its button, opens the link, identifies the
 * printer through the main window, checks the lock state and an erased clock memory, and accepts
 * only if all of these pass. The ports come from FillPorts. The speeds are six radio buttons whose
 * group ids index kSpeeds. Each showing recentres the dialog on the main window, copies the
 * selected port number into the program state and selects the state's speed. Closing it in any way
 * clears the tool's progress text.
 */
#include "shell/komunikacja.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

#include "driver/connection.h"
#include "driver/results.h"
#include "driver/service.h"
#include "serial/comm.h"
#include "shell/checks.h"
#include "shell/commands.h"
#include "shell/glowne_okno.h"
#include "shell/ports.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"
#include "ui_komunikacja.h"

namespace kolta::shell {

namespace {
// Lock state is read only for types 7, 8 and 10 to 12.
bool HasLockState(uint8_t t) { return t == 7 || t == 8 || (t >= 10 && t <= 12); }
} // namespace

// Example: s96 = 0x05 gives the head, then bit 0's text and CR LF, then bit 2's text and CR LF.
// Set bits with empty text add nothing.
QString LockText(uint8_t s96) {
    QString text = Utf8(texts::kLockedHead);
    for (int bit = 0; bit < 8; ++bit)
        if ((s96 & (1u << bit)) != 0 && !texts::kLockBits[bit].empty())
            text += Utf8(texts::kLockBits[bit]) + QStringLiteral("\r\n");
    return text;
}

TKomunikacja::TKomunikacja(Tool &tool, QWidget *mainWindow)
    : QDialog(mainWindow), tool_(tool), ui_(std::make_unique<Ui::TKomunikacja>()) {
    ui_->setupUi(this);
    speeds_ = new QButtonGroup(this);
    const QRadioButton *items[] = {ui_->rgPredkosc_0, ui_->rgPredkosc_1, ui_->rgPredkosc_2,
                                   ui_->rgPredkosc_3, ui_->rgPredkosc_4, ui_->rgPredkosc_5};
    // Button ids 0 to 5 are the indices that SelectedSpeed uses into kSpeeds.
    for (int i = 0; i < 6; ++i)
        speeds_->addButton(const_cast<QRadioButton *>(items[i]), i);
    // The click runs under tool_.Run, like the menu commands.
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { tool_.Run([this] { Button1Click(); }); });
}

TKomunikacja::~TKomunikacja() = default;

// Each number from 1 to 255 is probed with PortExists. An empty list leaves the current index at
// -1.
void TKomunikacja::FillPorts() {
    ui_->cbNumerPortu->clear();
    for (int n = 1; n <= 255; ++n) {
        const auto port = static_cast<uint8_t>(n);
        if (!tool_.PortExists(port))
            continue;
        ui_->cbNumerPortu->addItem(PortItemText(port));
        ui_->cbNumerPortu->setItemData(ui_->cbNumerPortu->count() - 1,
                                       QString::fromStdString(serial::Link::DevicePath(port)),
                                       Qt::ToolTipRole);
    }
    ui_->cbNumerPortu->setCurrentIndex(ui_->cbNumerPortu->count() > 0 ? 0 : -1);
}

int TKomunikacja::PortCount() const { return ui_->cbNumerPortu->count(); }

QString TKomunikacja::SelectedPortText() const { return ui_->cbNumerPortu->currentText(); }

void TKomunikacja::SelectPort(uint8_t n) {
    for (int i = 0; i < ui_->cbNumerPortu->count(); ++i) {
        // Item text is trimmed before it is compared. If no item matches, the selection stays as
        // it was.
        if (ui_->cbNumerPortu->itemText(i).trimmed() == PortItemText(n)) {
            ui_->cbNumerPortu->setCurrentIndex(i);
            return;
        }
    }
}

// checkedId is -1 when no button is checked, and it is clamped to 0 so that kSpeeds is always
// indexed in range.
int TKomunikacja::SpeedItem() const { return std::max(0, speeds_->checkedId()); }

void TKomunikacja::SetSpeedItem(int index) {
    if (auto *b = speeds_->button(index))
        b->setChecked(true);
}

void TKomunikacja::SelectSpeed(uint32_t baudRate) { SetSpeedItem(SpeedIndex(baudRate)); }

uint32_t TKomunikacja::SelectedSpeed() const { return kSpeeds[static_cast<std::size_t>(SpeedItem())]; }

void TKomunikacja::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Data flows both ways: the port goes from the list into the state, but only when it parses, and
// the speed goes from the state into the buttons.
void TKomunikacja::FormActivate() {
    if (QWidget *main = parentWidget())
        move(main->x() + (main->width() - width()) / 2, main->y() + (main->height() - height()) / 2);
    ui_->Button1->setEnabled(true);
    ProgramState &s = tool_.State();
    uint8_t n = 0;
    if (PortNumberOf(SelectedPortText(), n))
        s.ComPort = n;
    SelectSpeed(s.BaudRate);
}

// done covers accept, reject and Esc alike, so every close clears the progress text.
void TKomunikacja::done(int result) {
    QDialog::done(result);
    tool_.ClearProgress();
}

// The button stays disabled while the work runs. Each failure before the device is identified
// enables it again.
void TKomunikacja::Button1Click() {
    driver::Driver &d = tool_.Driver();
    MessageService &msg = tool_.Messages();
    TGlowneOkno &main = tool_.Main();
    ProgramState &s = tool_.State();
    QPushButton *button = ui_->Button1;

    button->setEnabled(false);
    if (PortCount() == 0) {
        button->setEnabled(true);
        msg.Error(Utf8(texts::kNoSerialPorts));
        return;
    }
    uint8_t port = 0;
    if (!PortNumberOf(SelectedPortText(), port)) {
        button->setEnabled(true);
        msg.Error(Utf8(texts::kCannotOpenPortText) + SelectedPortText());
        return;
    }
    s.ComPort = port;
    s.BaudRate = SelectedSpeed();

    d.link.CloseComm();
    // The 10-second timeouts are also stored in the driver, because ConnectAndIdentify reopens the
    // port with those fields.
    d.ToolWriteTimeoutSec = 10;
    d.ToolReadTimeoutSec = 10;
    int32_t r = d.link.OpenComm(s.ComPort, s.BaudRate, 10, 10);
    if (r != 0) {
        button->setEnabled(true);
        msg.Error(OpenFailureText(r, s.ComPort));
        return;
    }

    uint8_t type = driver::kTypeOther;
    bool failed = false;
    if (!main.ConnectAndIdentify(type, failed)) {
        button->setEnabled(true);
        if (!failed)
            msg.Error(Utf8(texts::kNotFiscalPrinter));
        return;
    }

    r = driver::IdentifyDevice(d, d.DeviceType, d.DeviceVersion);
    if (r != driver::kOk) {
        button->setEnabled(true);
        msg.Error(FromCp1250(driver::ErrMessage(r)));
    } else {
        main.ConfigureMenusForDevice(d.DeviceType, d.DeviceVersion);
        if (int32_t rn = main.FillStatusBar(); rn != driver::kOk)
            msg.Error(FromCp1250(driver::ErrMessage(rn)));
        button->setEnabled(true);
    }

    // A nonzero s96 is reported through LockText, and the window stays open.
    if (HasLockState(d.DeviceType)) {
        uint8_t s94 = 0, s96 = 0;
        r = driver::ReadLockState(d, s94, s96);
        if (r != driver::kOk) {
            msg.Error(FromCp1250(driver::ErrMessage(r)));
            return;
        }
        if (s96 != 0) {
            msg.Error(LockText(s96));
            tool_.ClearProgress();
            return;
        }
    }

    // checkFailed means the check itself failed. The method returns here without a message of its
    // own.
    bool checkFailed = false;
    const bool erased = CheckCmosErased(tool_, checkFailed);
    if (checkFailed) {
        tool_.ArrowCursor();
        tool_.ClearProgress();
        return;
    }
    if (erased) {
        tool_.ArrowCursor();
        tool_.ShortBeep();
        // Each No leaves the window open. Yes runs clock initialisation and asks again until that
        // initialisation succeeds.
        for (;;) {
            if (msg.Question(Utf8(texts::kCmosQuestion), Icon::Stop, Utf8(texts::kCaptionError)) != Answer::Yes)
                return; // the window stays open
            if (ClockInitialisationForUser(tool_))
                break;
        }
    }
    // The activation is queued, so it runs after the dialog has closed.
    accept();
    // The SARO E family's menus depend on what the main window's activation finds.
    if (d.DeviceType >= 10 && d.DeviceType <= 12)
        main.RequestActivation();
}

} // namespace kolta::shell
