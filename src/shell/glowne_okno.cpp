/*
 * Runs the main window's menus, its centred progress text, its status bar and the activation that
 * finds and identifies the printer. The constructor builds two status panels, hides the optional
 * submenus, takes over painting of the central area and binds the menu commands. The first showing
 * queues an activation. On its first run that activation fills the port list and either opens the
 * port held in the program state or shows the communication window. Every run identifies the
 * device and shows or hides the model-specific items. Items are found by object name, and a name
 * that matches nothing is ignored.
 */
#include "shell/glowne_okno.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>

#include "driver/connection.h"
#include "driver/results.h"
#include "shell/commands.h"
#include "shell/komunikacja.h"
#include "shell/ports.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"
#include "ui_glowne_okno.h"

namespace kolta::shell {

namespace {

// Device types as the menu logic groups them: 0, 1, 2, 4 and 5 are first generation, 7 and 8 are
// Saro, and 10 to 12 are SaroE. Types 3, 6, 9 and anything above 12 fall in none of these groups.
bool FirstGeneration(uint8_t t) { return t == 0 || t == 1 || t == 2 || t == 4 || t == 5; }
bool Saro(uint8_t t) { return t == 7 || t == 8; }
bool SaroE(uint8_t t) { return t >= 10 && t <= 12; }

// The items that the first activation disables for the first generation.
constexpr const char *kNewerGenerationItems[] = {
    "Odczytuytkownika1", "Miesiczny1", "Miesiczny2", "Wedugnumerw1", "Wedugnumerw2",
    "Opiswstaych1", "Zdalnewyaczeniedrukarki1", "Wy1", "N41", "Zapis1",
};

// Submenus hidden until a model needs them (the .ui hides plain items itself).
constexpr const char *kHiddenSubmenus[] = {
    "OkresoweEJSHA1", "Danenawy2", "KartaSD1", "Raportrozliczeniowy1",
};

// Each panel width is the stretch factor given to addWidget, and half of it is the panel's minimum
// width. So 384 and 210 give minimums of 192 and 105 and share spare width about 384:210.
constexpr int kStatusHeight = 40;
constexpr int kStatusFontPx = 19;
constexpr int kPanelWidths[2] = {384, 210};

} // namespace

// The order matters: setupUi must run before any ui_ member is touched. FormCreate runs after the
// hiding loop, so Raportrozliczeniowy1, hidden there, ends up visible again.
TGlowneOkno::TGlowneOkno(Tool &tool) : tool_(tool), ui_(std::make_unique<Ui::TGlowneOkno>()) {
    ui_->setupUi(this);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    // Menus keep the desktop's menu font, as menus do on every desktop; the
    // window is at least as wide as its menu bar, so no menu hides behind ">>".
    ui_->menuGlowne->setFont(QApplication::font(ui_->menuGlowne));

    QFont sbFont = ui_->sb->font();
    sbFont.setPixelSize(kStatusFontPx);
    ui_->sb->setFont(sbFont);
    ui_->sb->setFixedHeight(kStatusHeight);
    // Two panels: index 0 holds the model name and index 1 holds the port and speed, as
    // FillStatusBar fills them.
    for (int i = 0; i < 2; ++i) {
        panel_[i] = new QLabel(ui_->sb);
        panel_[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        panel_[i]->setAlignment(Qt::AlignCenter);
        panel_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel_[i]->setMinimumWidth(kPanelWidths[i] / 2);
        ui_->sb->addWidget(panel_[i], kPanelWidths[i]);
    }
    for (const char *name : kHiddenSubmenus)
        SetVisible(name, false);
    // From here on, obszar's paint events are handled by eventFilter rather than by obszar itself.
    ui_->obszar->installEventFilter(this);

    BindMenuCommands(tool_, *this);
    FormCreate();
}

TGlowneOkno::~TGlowneOkno() = default;

void TGlowneOkno::FormCreate() {
    setWindowTitle(Utf8(texts::kMainCaption));
    for (const char *name : {"Przeczeniewtrybfiskalny1", "Raportrozliczeniowy1", "Inicjowaniezegara1"}) {
        SetVisible(name, true);
        SetEnabled(name, true);
    }
}

// Submenus are looked up first as QMenu children, and their menuAction is the entry in the parent
// menu. This lets a whole submenu be hidden or disabled through the same call as a plain item. A
// name that matches neither gives nullptr.
QAction *TGlowneOkno::Item(const QString &name) const {
    if (auto *menu = findChild<QMenu *>(name))
        return menu->menuAction();
    return findChild<QAction *>(name);
}

// A depth-first walk adds each action before the actions of its submenu, so submenus appear inline
// in menu order. walk is a std::function so that the lambda can call itself.
std::vector<QAction *> TGlowneOkno::Items() const {
    std::vector<QAction *> out;
    std::function<void(const QList<QAction *> &)> walk = [&](const QList<QAction *> &actions) {
        for (QAction *a : actions) {
            out.push_back(a);
            if (a->menu() != nullptr)
                walk(a->menu()->actions());
        }
    };
    walk(ui_->menuGlowne->actions());
    return out;
}

// Names that match nothing, and submenu entries, are ignored. The triggered signal is connected
// only the first time a name is bound. Later calls just replace the handler, and the connected
// lambda looks it up when triggered, so rebinding never stacks connections. An empty handler
// leaves the item doing nothing.
void TGlowneOkno::Bind(const QString &item, std::function<void(Tool &)> handler) {
    QAction *a = Item(item);
    if (a == nullptr || a->menu() != nullptr)
        return;
    if (handlers_.find(item) == handlers_.end()) {
        connect(a, &QAction::triggered, this, [this, item] {
            tool_.Run([this, item] {
                auto it = handlers_.find(item);
                if (it != handlers_.end() && it->second)
                    it->second(tool_);
            });
        });
    }
    handlers_[item] = std::move(handler);
}

// There is no range check, so index must be 0 or 1.
QLabel *TGlowneOkno::StatusPanel(int index) const { return panel_[index]; }

QProgressBar *TGlowneOkno::pbFiskal() const { return ui_->pbFiskal; }

void TGlowneOkno::SetVisible(const char *item, bool visible) {
    if (QAction *a = Item(QString::fromLatin1(item)))
        a->setVisible(visible);
}

void TGlowneOkno::SetEnabled(const char *item, bool enabled) {
    if (QAction *a = Item(QString::fromLatin1(item)))
        a->setEnabled(enabled);
}

// Driver messages are CP1250 text and are converted before they are shown.
void TGlowneOkno::ShowDriverError(int32_t code) {
    tool_.Messages().Error(FromCp1250(driver::ErrMessage(code)));
}

// ---- Progress text.

void TGlowneOkno::ShowProgressText(const QString &text) {
    // progress_ is what PaintProgress draws. An empty string leaves the area plain.
    progress_ = text;
    // The caller goes on to block in serial I/O: paint now, not later.
    ui_->obszar->repaint();
}

// Every paint of obszar is done here and then swallowed by returning true, so obszar's own
// painting never runs. Other events go on to QMainWindow.
bool TGlowneOkno::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ui_->obszar && event->type() == QEvent::Paint) {
        PaintProgress(ui_->obszar);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The whole area is refilled with the window background first, so clearing progress_ and
// repainting erases the old text.
void TGlowneOkno::PaintProgress(QWidget *area) {
    QPainter p(area);
    p.fillRect(area->rect(), palette().window());
    if (progress_.isEmpty())
        return;
    QFont f = font();
    f.setPointSize(12);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int tw = fm.horizontalAdvance(progress_);
    const int th = fm.height();
    // Centred on the window above the status bar, as the window's own coordinates.
    const int x = (width() - tw) / 2 - 2;
    const int y = (height() - ui_->sb->height() - th) / 2 - 2;
    const QPoint origin = area->mapFrom(this, QPoint(x, y));
    const QRect box(origin.x(), origin.y(), tw + 2, th + 2);
    p.fillRect(box, QColor(0xB4, 0xB4, 0xB4)); // the active window border's colour
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, progress_);
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

// This only ever widens the window; it never shrinks it.
void TGlowneOkno::FitMenuBar() {
    const int menuWidth = ui_->menuGlowne->sizeHint().width();
    if (width() < menuWidth)
        resize(menuWidth, height());
}

// ---- Driver hooks.

void TGlowneOkno::ShowProgress(const std::string &cp1250) { ShowProgressText(FromCp1250(cp1250)); }

void TGlowneOkno::Processmessages() { tool_.Processmessages(); }

// ---- Activation.

void TGlowneOkno::showEvent(QShowEvent *event) {
    // Every showing refits the menu bar, but only the first showing queues an activation.
    FitMenuBar();
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        RequestActivation();
    }
}

// activationPending_ collapses repeated requests into one queued call. That call runs only after
// the current event handling returns. The flag is cleared before FormActivate starts, so an
// activation may itself request another.
void TGlowneOkno::RequestActivation() {
    if (activationPending_)
        return;
    activationPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (tool_.Guard().Lifted()) {
                // Another window of the tool is still up; its return asks again.
                activationPending_ = false;
                return;
            }
            tool_.Run([this] {
                activationPending_ = false;
                FormActivate();
            });
        },
        Qt::QueuedConnection);
}

// While the guard is busy, the close is ignored and retried once idle, and the retry comes back
// through this method. Otherwise the link is purged and closed before the window accepts.
void TGlowneOkno::closeEvent(QCloseEvent *event) {
    if (tool_.Guard().Busy()) {
        // Closing waits for the command that talks to the printer.
        event->ignore();
        tool_.Guard().WhenIdle([this] { close(); });
        return;
    }
    driver::Driver &d = tool_.Driver();
    d.link.PurgeBoth();
    d.link.CloseComm();
    event->accept();
}

// The port text must contain a number, which PortNumberOf extracts. If it does not, the text
// itself is appended to the error. The speed comes from the checked radio button.
bool TGlowneOkno::TakePortAndSpeed() {
    TKomunikacja &kom = tool_.Form<TKomunikacja>();
    if (kom.PortCount() == 0) {
        tool_.Messages().Error(Utf8(texts::kNoSerialPorts));
        return false;
    }
    const QString text = kom.SelectedPortText();
    uint8_t n = 0;
    if (!PortNumberOf(text, n)) {
        tool_.Messages().Error(Utf8(texts::kCannotOpenPortText) + text);
        return false;
    }
    state_.ComPort = n;
    state_.BaudRate = kom.SelectedSpeed();
    return true;
}

// If reading the device name fails, the driver's code is returned and the panels are left
// untouched. Types 10 and 11 from version 2 on show the fixed kSaroTeName instead of the reported
// name. Panel 1 reads, for example, "COM3, 9600" followed by kBaudUnit.
int32_t TGlowneOkno::FillStatusBar() {
    driver::Driver &d = tool_.Driver();
    std::string name;
    if (int32_t r = driver::DeviceName(d, name); r != driver::kOk)
        return r;
    QString shown = FromCp1250(name);
    if ((d.DeviceType == 10 || d.DeviceType == 11) && d.DeviceVersion >= 2)
        shown = Utf8(texts::kSaroTeName);
    panel_[0]->setText(shown.toUpper());
    panel_[1]->setText(QStringLiteral("COM%1, %2").arg(state_.ComPort).arg(state_.BaudRate) +
                       Utf8(texts::kBaudUnit));
    return driver::kOk;
}

// failed starts false so callers can tell the two false results apart. The port is closed and
// reopened with the driver's tool timeouts, narrowed to 16 bits. type is written only after
// identification succeeds. A status-bar failure is reported but does not fail the call.
bool TGlowneOkno::ConnectAndIdentify(uint8_t &type, bool &failed) {
    driver::Driver &d = tool_.Driver();
    failed = false;
    tool_.ArrowCursor();
    tool_.ShowProgress(Utf8(texts::kCheckingDevice));
    // A failure to reach the port is reported here and counts as a failure,
    // never as "not a fiscal printer".
    if (!TakePortAndSpeed()) {
        failed = true;
        return false;
    }
    d.link.CloseComm();
    int32_t r = d.link.OpenComm(state_.ComPort, state_.BaudRate,
                                static_cast<uint16_t>(d.ToolWriteTimeoutSec),
                                static_cast<uint16_t>(d.ToolReadTimeoutSec));
    if (r != 0) {
        tool_.Messages().Error(OpenFailureText(r, state_.ComPort));
        failed = true;
        return false;
    }
    r = driver::IdentifyDevice(d, d.DeviceType, d.DeviceVersion);
    if (r != driver::kOk) {
        ShowDriverError(r);
        failed = true;
        return false;
    }
    if (r = FillStatusBar(); r != driver::kOk)
        ShowDriverError(r);
    bool result = false;
    if (d.DeviceType != driver::kTypeOther) {
        ConfigureMenusForDevice(d.DeviceType, d.DeviceVersion);
        result = true;
    }
    type = d.DeviceType;
    return result;
}

// KartaSD1 and OkresoweEJSHA1 start disabled, and only the SaroE branch enables them again. low
// means types 0 and 4, mid means 1, 2 and 5, and other covers the rest. Example: type 7 at version
// 1 enables Nowadrukarka1 and Finansowypodatkowy1, disables Ilo1 and shows Danenawy2. Type 3 needs
// version 6 or later for UstawieniaOrvikOrvikF1.
void TGlowneOkno::ConfigureMenusForDevice(uint8_t type, uint32_t version) {
    SetEnabled("KartaSD1", false);
    SetEnabled("OkresoweEJSHA1", false);
    const bool low = type == 0 || type == 4;
    const bool mid = type == 1 || type == 2 || type == 5;
    const bool other = !low && !mid;

    SetEnabled("UstawieniaSAROESAROEFV1", other && SaroE(type));
    SetEnabled("UstawieniaOrvikOrvikF1", other && ((type == 3 && version >= 6) || (type == 6 && version >= 9)));
    SetVisible("Przeczeniewtrybfiskalny1", true);
    SetEnabled("Przeczeniewtrybfiskalny1", !low);
    SetVisible("Raportrozliczeniowy1", true);
    SetEnabled("Raportrozliczeniowy1", other);
    SetVisible("Inicjowaniezegara1", true);
    SetEnabled("Inicjowaniezegara1", true);
    SetEnabled("Odczytuytkownika1", !low);
    for (const char *name : {"Miesiczny1", "Miesiczny2", "Wedugnumerw1", "Wedugnumerw2", "Opiswstaych1",
                             "Zdalnewyaczeniedrukarki1", "Wy1", "N41"})
        SetEnabled(name, other);
    SetEnabled("Zapis1", !low);
    SetEnabled("Nowadrukarka1", other && Saro(type));
    SetEnabled("Finansowypodatkowy1", other && (Saro(type) || SaroE(type)));
    // Ilo1 is always the opposite of Finansowypodatkowy1.
    SetEnabled("Ilo1", !(other && (Saro(type) || SaroE(type))));
    if (other && Saro(type))
        SetVisible("Danenawy2", true);
    if (other && SaroE(type)) {
        SetEnabled("KartaSD1", true);
        SetEnabled("OkresoweEJSHA1", true);
        // Below version 2, Graficznynagwek1 is disabled but its visibility is left as it was.
        if (version >= 2) {
            SetEnabled("Graficznynagwek1", true);
            SetVisible("Graficznynagwek1", true);
        } else {
            SetEnabled("Graficznynagwek1", false);
        }
        tool_.Processmessages();
    }
}

// The first activation sets up the port. Every activation then re-identifies the device and
// reshapes the items that depend on it. Errors are reported and stop the run without retrying.
void TGlowneOkno::FormActivate() {
    driver::Driver &d = tool_.Driver();
    TKomunikacja &kom = tool_.Form<TKomunikacja>();
    int32_t r = driver::kOk;

    // If no port exists, FirstActivation stays true and the next activation tries again. When the
    // program state has no port or no speed, the communication window is shown modally. The run
    // then continues into the part done on every activation.
    if (state_.FirstActivation) {
        kom.FillPorts();
        if (kom.PortCount() == 0) {
            tool_.Messages().Error(Utf8(texts::kNoSerialPorts));
            return; // the next activation looks again
        }
        state_.FirstActivation = false;
        if (state_.ComPort == 0 || state_.BaudRate == 0) {
            tool_.ShortBeep();
            tool_.ExecModal(kom);
        } else {
            // The window is drawn now, before serial work blocks the event loop.
            repaint();
            kom.SelectPort(state_.ComPort);
            // The speed of the command line: the window's speed group is what
            // the port is opened with from here on.
            kom.SelectSpeed(state_.BaudRate);
            // A failure here has already been reported by TakePortAndSpeed.
            if (!TakePortAndSpeed())
                return;
            d.link.PurgeBoth();
            d.link.CloseComm();
            r = d.link.OpenComm(state_.ComPort, state_.BaudRate,
                                static_cast<uint16_t>(d.ToolWriteTimeoutSec),
                                static_cast<uint16_t>(d.ToolReadTimeoutSec));
            // If the port fails to open, the user is sent to the communication window and the rest
            // of this run is skipped.
            if (r != 0) {
                tool_.Messages().Error(OpenFailureText(r, state_.ComPort));
                tool_.ShortBeep();
                tool_.ExecModal(kom);
                return;
            }
            uint8_t type = driver::kTypeOther;
            bool failed = false;
            // When failed is false, the device answered but is of no known type, so only a message
            // is shown. When failed is true, the error was already reported, so only the beep and
            // the window follow.
            if (!ConnectAndIdentify(type, failed)) {
                if (!failed) {
                    tool_.Messages().Error(Utf8(texts::kNotFiscalPrinter));
                } else {
                    tool_.ShortBeep();
                    tool_.ExecModal(kom);
                }
                return;
            }
            r = driver::IdentifyDevice(d, d.DeviceType, d.DeviceVersion);
            if (r != driver::kOk) {
                ShowDriverError(r);
            } else {
                // These items end up enabled for any type that is not first generation; for
                // example, type 0 disables them all.
                for (const char *name : kNewerGenerationItems)
                    SetEnabled(name, !FirstGeneration(d.DeviceType));
                if (r = FillStatusBar(); r != driver::kOk)
                    ShowDriverError(r);
            }
        }
    }

    // Every activation: the printer may have been swapped.
    r = driver::IdentifyDevice(d, d.DeviceType, d.DeviceVersion);
    if (r != driver::kOk) {
        ShowDriverError(r);
        return;
    }
    // SaroE types show their own items and hide three others. Any other type reverses this, so
    // moving between printers restores the items.
    if (SaroE(d.DeviceType)) {
        for (const char *name : {"KartaSD1", "StatusySAROEEFV1", "UstawieniaSAROESAROEFV1", "OkresoweEJSHA1"})
            SetVisible(name, true);
        for (const char *name : {"Nowadrukarka1", "Wydrukkontrolnynazwistawek1", "Bazanazwitowarw1"})
            SetVisible(name, false);
        SetEnabled("Graficznynagwek1", d.DeviceVersion >= 2);
    } else {
        SetVisible("StatusySAROEEFV1", false);
        SetVisible("OkresoweEJSHA1", false);
        // Nowadrukarka1 too: a SARO E connected before hid it.
        for (const char *name : {"UstawieniaSAROESAROEFV1", "Wydrukkontrolnynazwistawek1", "Bazanazwitowarw1",
                                 "Nowadrukarka1"})
            SetVisible(name, true);
    }
    // For Saro types, version 2 or later shows three more items. This method never hides those
    // three again.
    if (Saro(d.DeviceType)) {
        r = driver::IdentifyDevice(d, d.DeviceType, d.DeviceVersion);
        if (r != driver::kOk)
            ShowDriverError(r);
        else if (d.DeviceVersion >= 2)
            for (const char *name : {"Datawprowadzeniaeuro1", "Danenawy2", "Datanastpnegoprzegldu1"})
                SetVisible(name, true);
    }
    // The menu bar may have grown, so the window is widened to fit, and the progress text is
    // cleared at the end.
    FitMenuBar();
    tool_.ClearProgress();
}

} // namespace kolta::shell
