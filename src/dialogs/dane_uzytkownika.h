// "Dane użytkownika": the receipt header (the shop's name, address and tax
// number) read from and written to the printer, printed as a control copy,
// switched between two addresses, saved to and loaded from a text file.
// Lines 1..7; the device group (rgTyp) decides which are shown: 0 the ORVIK,
// ORVIK F and QZ300 (lines 1-4, the fourth the NIP line), 1 the SARO and SARO F
// (1-6, the sixth the NIP line), 2 the SARO E family (1-7).
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "dialogs/user_data_text.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TfDaneUzytkownika;
}

namespace kolta::shell {

class Tool;

class TfDaneUzytkownika : public QDialog {
    Q_OBJECT
public:
    TfDaneUzytkownika(Tool &tool, QWidget *mainWindow);
    ~TfDaneUzytkownika() override;

    static constexpr int kLines = 7;
    static constexpr int kWidthLines = 6;

    int Group() const;
    // Selects the group and shows its rows, as a click on it does.
    void SetGroup(int group);

    // Line n (1..7) as the dialog holds it.
    HeaderLine Line(int n) const;
    QLineEdit *LineField(int n) const { return lines_[n - 1]; }
    // Puts a text into line n as a read does: control characters become
    // blanks; a width, when given, is chosen as a click would choose it, and a
    // text longer than the line's width is fitted to it.
    void LoadLine(int n, const QString &text, std::optional<bool> shortLine = std::nullopt);
    // Overwrite mode (the Insert key): typed characters replace the one at the caret.
    static bool OverwriteMode() { return overwrite_; }

    // The handlers. Write returns false when it stopped short; the closing
    // message is shown only when the button started it.
    bool Write(bool fromButton);
    void Button2Click(); // read
    void Button3Click(); // control printout
    void Button4Click(); // save to file
    void Button5Click(); // load from file
    void AddressClick(uint8_t address);
    void rgTypClick();
    void WidthClick(int n);
    void CentreClick(int n);
    QPushButton *ReadButton() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool IsShort(int n) const;
    int WidthOf(int n) const;
    void FitField(int n);
    // Normalises line n to its width (centred or padded) in its field.
    QString NormaliseField(int n);
    std::array<HeaderLine, 6> Lines() const;
    // The steps every printer button starts with: the port, the clock memory
    // (asking to set the clock when askClock, else saying it is erased) and
    // the device. False when the handler must stop (what went wrong was shown).
    bool Connect(uint8_t &type, bool askClock);
    bool FiscalMode(bool &fiscal);
    // The tax number check of the NIP line; false when the user must mend it.
    bool NipAccepted(int n);
    bool SendHeaderFrame();
    // Disables the printer buttons while a handler runs.
    class Busy;

    Tool &tool_;
    std::unique_ptr<Ui::TfDaneUzytkownika> ui_;
    QLineEdit *lines_[kLines] = {};
    QLabel *labels_[kLines] = {};
    QButtonGroup *widths_[kWidthLines] = {};
    QWidget *widthBoxes_[kWidthLines] = {};
    QCheckBox *centre_[kWidthLines] = {};
    QCheckBox *tall_[kWidthLines] = {};
    QButtonGroup *groups_ = nullptr;
    static inline bool overwrite_ = false;
};

} // namespace kolta::shell
