#include "dialogs/dane_uzytkownika.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QValidator>

#include "driver/codepage.h"
#include "driver/connection.h"
#include "driver/exchange.h"
#include "driver/frames.h"
#include "driver/results.h"
#include "driver/service.h"
#include "driver/supervision.h"
#include "shell/checks.h"
#include "shell/command_blocks.h"
#include "shell/commands.h"
#include "shell/glowne_okno.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"
#include "ui_dane_uzytkownika.h"

namespace kolta::shell {

namespace {

// Device types 10 to 12: group 2, firmware level taken from DeviceVersion, and no tax-number check
// before writing.
bool SaroE(uint8_t type) {
    return type >= 10 && type <= 12;
}
bool Saro(uint8_t type) {
    return type == 7 || type == 8;
}
// The printers that keep six header lines.
bool SixLines(uint8_t type) {
    return Saro(type) || SaroE(type);
}
// The first-generation printers with a second user address.
bool SecondAddress(uint8_t type) {
    return type == 1 || type == 2 || type == 5;
}
// Types 10–12 give 2, types 7–8 give 1, and all others give 0; rgTypClick turns these into 7, 6 or
// 4 visible lines.
int GroupOf(uint8_t type) {
    return SaroE(type) ? 2 : Saro(type) ? 1 : 0;
}
// The line that holds the tax number.
int NipLine(uint8_t type) {
    // For example, type 7 gives 6 and type 1 gives 4; types 10–12 would give 4, but their callers
    // skip the tax check.
    return Saro(type) ? 6 : 4;
}
// The firmware level the line commands are told; only the SARO E family's counts.
constexpr uint32_t kLevelOfOthers = 100;
// The printer's answer to line 7 ("LR") is read up to its line feed, at most this long.
constexpr std::size_t kLine7Bytes = 255;

// Only what the printer and the file can hold: Windows-1250 characters, and
// blanks for control characters (a TAB would split the line in the file).
class LineValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Control characters are blanked in place before the check, so a pasted TAB becomes a space
    // instead of rejecting the paste. A character outside Windows-1250 makes the whole input
    // Invalid, so the edit keeps its previous text.
    State validate(QString &input, int &) const override {
        input = BlankControls(input);
        return FitsCp1250(input) ? Acceptable : Invalid;
    }
};

} // namespace

// Scope guard that disables the write, read, print and both address buttons while a printer
// command runs. Its destructor re-enables them on every return path, including early failures.
// Copying is deleted so that only one guard restores them.
class TfDaneUzytkownika::Busy {
public:
    explicit Busy(TfDaneUzytkownika &w) : w_(w) { Set(false); }
    ~Busy() { Set(true); }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    void Set(bool enabled) {
        const Ui::TfDaneUzytkownika &u = *w_.ui_;
        for (QPushButton *b : {u.Button1, u.Button2, u.Button3, u.Button6, u.Button7})
            b->setEnabled(enabled);
    }
    TfDaneUzytkownika &w_;
};

TfDaneUzytkownika::TfDaneUzytkownika(Tool &tool, QWidget *mainWindow)
    : QDialog(mainWindow), tool_(tool), ui_(std::make_unique<Ui::TfDaneUzytkownika>()) {
    ui_->setupUi(this);
    const Ui::TfDaneUzytkownika &u = *ui_;
    // Array order fixes the mapping: index i is header line i+1, which every 1-based n in this
    // class relies on.
    QLineEdit *lines[] = {u.l1, u.l2, u.l3, u.L4, u.L5, u.l6, u.L7};
    QLabel *labels[] = {u.Label1, u.Label2, u.Label3, u.Label4, u.Label5, u.Label6, u.Label7};
    QWidget *boxes[] = {u.rg1, u.rg2, u.rg3, u.rg4, u.rg5, u.rg6};
    QRadioButton *narrow[] = {u.rg1_1, u.rg2_1, u.rg3_1, u.rg4_1, u.rg5_1, u.rg6_1};
    QRadioButton *wide[] = {u.rg1_0, u.rg2_0, u.rg3_0, u.rg4_0, u.rg5_0, u.rg6_0};
    QCheckBox *centre[] = {u.cb1, u.CB2, u.cb3, u.cb4, u.cb5, u.cb6};
    QCheckBox *tall[] = {u.cbWys1, u.cbWys2, u.cbWys3, u.cbWys4, u.cbWys5, u.cbWys6};

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // One validator, owned by the dialog, serves all seven edits.
    auto *validator = new LineValidator(this);
    for (int i = 0; i < kLines; ++i) {
        lines_[i] = lines[i];
        labels_[i] = labels[i];
        lines_[i]->setFont(fixed);
        lines_[i]->setValidator(validator);
        // The filter gives these edits the Insert-key overwrite mode handled in eventFilter.
        lines_[i]->installEventFilter(this);
    }
    // Every field is at least wide enough for kLongLine 'W's in the fixed font, plus a 12 px
    // margin, so a full long line is always visible.
    const int wideField =
        QFontMetrics(fixed).horizontalAdvance(QString(kLongLine, QChar('W'))) + 12;
    for (QLineEdit *l : lines_)
        l->setMinimumWidth(wideField);
    for (int i = 0; i < kWidthLines; ++i) {
        const int n = i + 1;
        widthBoxes_[i] = boxes[i];
        centre_[i] = centre[i];
        tall_[i] = tall[i];
        // Button id 0 means wide and 1 means narrow; IsShort and LoadLine use the same ids.
        widths_[i] = new QButtonGroup(this);
        widths_[i]->addButton(wide[i], 0);
        widths_[i]->addButton(narrow[i], 1);
        // n is captured 1-based because the click handlers take line numbers, not indexes.
        connect(widths_[i], &QButtonGroup::idClicked, this, [this, n] { WidthClick(n); });
        connect(centre_[i], &QCheckBox::clicked, this, [this, n] { CentreClick(n); });
    }
    // The radio ids 0..2 are the group numbers that Group, SetGroup and GroupOf exchange.
    groups_ = new QButtonGroup(this);
    groups_->addButton(u.rgTyp_0, 0);
    groups_->addButton(u.rgTyp_1, 1);
    groups_->addButton(u.rgTyp_2, 2);
    connect(groups_, &QButtonGroup::idClicked, this, [this] { rgTypClick(); });

    // Write(true) tells Write that it was started by the button, so on success it shows its
    // confirmation note.
    connect(u.Button1, &QPushButton::clicked, this, [this] { tool_.Run([this] { Write(true); }); });
    connect(u.Button2, &QPushButton::clicked, this,
            [this] { tool_.Run([this] { Button2Click(); }); });
    connect(u.Button3, &QPushButton::clicked, this,
            [this] { tool_.Run([this] { Button3Click(); }); });
    connect(u.Button4, &QPushButton::clicked, this,
            [this] { tool_.Run([this] { Button4Click(); }); });
    connect(u.Button5, &QPushButton::clicked, this,
            [this] { tool_.Run([this] { Button5Click(); }); });
    connect(u.Button6, &QPushButton::clicked, this,
            [this] { tool_.Run([this] { AddressClick(1); }); });
    connect(u.Button7, &QPushButton::clicked, this,
            [this] { tool_.Run([this] { AddressClick(2); }); });
    // Lays out the dialog for the initially checked group, or for group 0 when none is checked.
    rgTypClick();
}

TfDaneUzytkownika::~TfDaneUzytkownika() = default;

QPushButton *TfDaneUzytkownika::ReadButton() const {
    return ui_->Button2;
}

// ------------------------------------------------------------ the lines

int TfDaneUzytkownika::Group() const {
    // checkedId() is -1 while no radio is checked; clamping makes that group 0.
    return std::max(0, groups_->checkedId());
}

void TfDaneUzytkownika::SetGroup(int group) {
    // An id with no button leaves the check as it is, but the layout is still redone.
    if (QAbstractButton *b = groups_->button(group))
        b->setChecked(true);
    rgTypClick();
}

void TfDaneUzytkownika::rgTypClick() {
    const int group = Group();
    const int shown = group == 0 ? 4 : group == 1 ? 6 : 7;
    for (int i = 0; i < kLines; ++i) {
        const bool visible = i < shown;
        labels_[i]->setVisible(visible);
        lines_[i]->setVisible(visible);
        if (i < kWidthLines) {
            widthBoxes_[i]->setVisible(visible);
            centre_[i]->setVisible(visible);
            tall_[i]->setVisible(visible);
        }
    }
    tall_[5]->setVisible(group == 2);
    labels_[3]->setText(Utf8(group == 0 ? texts::kNipLabel : texts::kLine4Label));
    labels_[4]->setText(Utf8(texts::kLine5Label));
    labels_[5]->setText(Utf8(group == 1 ? texts::kNipLabel : texts::kLine6Label));
    // The address buttons belong to group 0, the group of types 1, 2 and 5, which are the only
    // types AddressClick accepts.
    ui_->Button6->setVisible(group == 0);
    ui_->Button7->setVisible(group == 0);
}

bool TfDaneUzytkownika::IsShort(int n) const {
    return n <= kWidthLines && widths_[n - 1]->checkedId() == 1;
}

int TfDaneUzytkownika::WidthOf(int n) const {
    return IsShort(n) ? kShortLine : kLongLine;
}

// The length limit stops typing beyond the line width. Narrow lines also shrink the field to that
// width, while long lines may stretch.
void TfDaneUzytkownika::FitField(int n) {
    QLineEdit *field = lines_[n - 1];
    field->setMaxLength(WidthOf(n));
    const int chars = WidthOf(n);
    field->setMaximumWidth(
        chars == kLongLine
            ? QWIDGETSIZE_MAX
            : QFontMetrics(field->font()).horizontalAdvance(QString(chars, QChar('W'))) + 12);
}

void TfDaneUzytkownika::WidthClick(int n) {
    QLineEdit *field = lines_[n - 1];
    QString text = field->text();
    if (IsShort(n))
        text = text.trimmed().left(kShortLine);
    field->setText(text);
    FitField(n);
    // After a width change, centring is redone for the new width.
    if (centre_[n - 1]->isChecked())
        field->setText(CentreLine(field->text(), WidthOf(n)));
}

void TfDaneUzytkownika::CentreClick(int n) {
    // Unchecking leaves the padding as it is; only checking re-centres.
    if (centre_[n - 1]->isChecked())
        lines_[n - 1]->setText(CentreLine(lines_[n - 1]->text(), WidthOf(n)));
}

void TfDaneUzytkownika::LoadLine(int n, const QString &text, std::optional<bool> shortLine) {
    QLineEdit *field = lines_[n - 1];
    if (n > kWidthLines) {
        field->setText(BlankControls(text));
        return;
    }
    const bool wasShort = IsShort(n);
    // Raising the limit first stops setText from cutting a long text at a narrow line's limit
    // before WidthClick can trim it properly.
    field->setMaxLength(kLongLine);
    field->setText(BlankControls(text));
    const bool isShort = shortLine.value_or(wasShort);
    widths_[n - 1]->button(isShort ? 1 : 0)->setChecked(true);
    // WidthClick is needed when the width changes or the text overruns the chosen width; otherwise
    // only the field size and limit are refreshed.
    if (isShort != wasShort || field->text().size() > WidthOf(n))
        WidthClick(n);
    else
        FitField(n);
}

HeaderLine TfDaneUzytkownika::Line(int n) const {
    HeaderLine line;
    line.text = lines_[n - 1]->text();
    if (n <= kWidthLines) {
        line.shortLine = IsShort(n);
        line.tall = tall_[n - 1]->isChecked();
    }
    return line;
}

std::array<HeaderLine, 6> TfDaneUzytkownika::Lines() const {
    std::array<HeaderLine, 6> lines;
    for (int n = 1; n <= kWidthLines; ++n)
        lines[static_cast<std::size_t>(n - 1)] = Line(n);
    return lines;
}

QString TfDaneUzytkownika::NormaliseField(int n) {
    // The normalised text is written back, so the field shows exactly what is sent or printed.
    const QString text =
        NormaliseLine(lines_[n - 1]->text(), WidthOf(n), centre_[n - 1]->isChecked());
    lines_[n - 1]->setText(text);
    return text;
}

// ------------------------------------------------------------ checks

bool TfDaneUzytkownika::Connect(uint8_t &type, bool askClock) {
    // Returns false only after any message has been shown. On success, type holds the freshly
    // identified d.DeviceType.
    driver::Driver &d = tool_.Driver();
    MessageService &msg = tool_.Messages();
    bool failed = false;
    if (!tool_.Main().ConnectAndIdentify(type, failed)) {
        // With failed set, the error has already been dealt with; otherwise the device is reported
        // as not a fiscal printer.
        if (!failed)
            msg.Error(Utf8(texts::kNotFiscalPrinterDot));
        return false;
    }
    const bool erased = CheckCmosErased(tool_, failed);
    if (failed)
        return false;
    // Erased CMOS always stops the command. Writing commands (askClock) offer the clock
    // initialisation, and the user then runs the command again.
    if (erased) {
        if (!askClock) {
            msg.Error(Utf8(texts::kCmosErasedEnterClock));
            return false;
        }
        tool_.ArrowCursor();
        tool_.ShortBeep();
        if (msg.Question(Utf8(texts::kCmosQuestion), Icon::Stop, Utf8(texts::kCaptionError)) ==
            Answer::Yes)
            ClockInitialisationForUser(tool_);
        return false;
    }
    // Re-identifying refreshes DeviceType and DeviceVersion, which Write uses to pick the firmware
    // level.
    if (int32_t r = driver::IdentifyDevice(d, d.DeviceType, d.DeviceVersion); r != driver::kOk) {
        ErrorReport(tool_, r);
        return false;
    }
    type = d.DeviceType;
    return true;
}

bool TfDaneUzytkownika::FiscalMode(bool &fiscal) {
    int32_t mode = 0;
    if (int32_t r = driver::IsFiscalMode(tool_.Driver(), mode); r != driver::kOk) {
        ErrorReport(tool_, r);
        return false;
    }
    // Any non-zero mode counts as fiscal.
    fiscal = mode != 0;
    return true;
}

bool TfDaneUzytkownika::NipAccepted(int n) {
    MessageService &msg = tool_.Messages();
    switch (NipCheck(lines_[n - 1]->text())) {
    case NipResult::Valid:
        return true;
    case NipResult::BadChecksum:
        tool_.ArrowCursor();
        tool_.ShortBeep();
        // A bad checksum can be overridden with Yes; missing digits or a missing word always
        // refuse.
        return msg.Question(Utf8(texts::kNipChecksum), Icon::Stop, Utf8(texts::kCaptionError)) ==
               Answer::Yes;
    case NipResult::NoDigits:
        msg.Error(Utf8(texts::kNipNoDigits));
        return false;
    case NipResult::NoWord:
        msg.Error(Utf8(texts::kNipNoWord));
        return false;
    }
    return false;
}

// ------------------------------------------------------------ the printer

bool TfDaneUzytkownika::SendHeaderFrame() {
    driver::Driver &d = tool_.Driver();
    bool failed = false;
    // The code-page flag decides how PrepareTextForPrinter renders each line; a failed query
    // aborts before anything is sent.
    const bool windows1250 = CheckCodePageFlag(tool_, failed);
    if (failed)
        return false;
    const std::array<HeaderLine, 6> lines = Lines();
    std::array<std::string, 6> printerTexts;
    for (std::size_t i = 0; i < lines.size(); ++i)
        printerTexts[i] = PrepareTextForPrinter(ToCp1250(lines[i].text), windows1250);
    const std::vector<uint8_t> frame = HeaderFrame(lines, printerTexts);
    // The answer is sized for the largest payload, but only the result code is used.
    std::array<uint8_t, driver::kMaxFramePayload> answer{};
    uint16_t answerLen = 0;
    const int32_t r = d.ex.BlockExchange(frame.data(), static_cast<uint16_t>(frame.size()),
                                         answer.data(), answerLen);
    if (r != driver::kOk) {
        ShowBlockError(tool_, r);
        return false;
    }
    return true;
}

bool TfDaneUzytkownika::Write(bool fromButton) {
    // Locals are destroyed in reverse order, so Busy re-enables the buttons before CommandEnd
    // runs.
    CommandEnd end(tool_);
    Busy busy(*this);
    driver::Driver &d = tool_.Driver();
    tool_.ShowProgress(Utf8(texts::kUserDataWriting));
    tool_.HourglassCursor();

    uint8_t type = 0;
    if (!Connect(type, true))
        return false;
    // For example, type 10 with DeviceVersion 1 gives level 1, so writeLine only normalises and
    // SendHeaderFrame sends everything; type 7 gets 100 and writes line by line.
    const uint32_t level = SaroE(type) ? d.DeviceVersion : kLevelOfOthers;
    if (type == 0 || type == 4) {
        tool_.Messages().Error(Utf8(texts::kHeaderWriteUnsupported));
        return false;
    }
    bool fiscal = false;
    if (!FiscalMode(fiscal))
        return false;
    for (int n = 1; n <= 3; ++n)
        NormaliseField(n);
    if (!SaroE(type) && !NipAccepted(NipLine(type)))
        return false;
    tool_.HourglassCursor();

    // Normalising before the level test matters: at level 0 or 1, SendHeaderFrame later reads
    // these final field texts through Lines().
    auto writeLine = [&](int n) {
        const std::string text = ToCp1250(NormaliseField(n));
        if (level < 2)
            return true; // the first SARO E firmware takes the header in one frame
        const int32_t r = driver::UserDataLineWrite(d, static_cast<uint8_t>(n),
                                                    LineAttribute(Line(n)), text, type, level);
        if (r != driver::kOk) {
            ErrorReport(tool_, r);
            return false;
        }
        return true;
    };

    if (SecondAddress(type) && fiscal) {
        // In fiscal mode these printers change their header only through the second address.
        const std::array<uint8_t, 3> attributes = {LineAttribute(Line(1)), LineAttribute(Line(2)),
                                                   LineAttribute(Line(3))};
        const std::array<std::string, 3> texts = {
            ToCp1250(lines_[0]->text()), ToCp1250(lines_[1]->text()), ToCp1250(lines_[2]->text())};
        const int32_t r = driver::UserDataWrite(d, attributes, {texts[0], texts[1], texts[2]});
        if (r != driver::kOk) {
            ErrorReport(tool_, r);
            return false;
        }
    } else {
        for (int n = 1; n <= 3; ++n)
            if (!writeLine(n))
                return false;
        if (SixLines(type) && (!writeLine(4) || !writeLine(5)))
            return false;
        // The NIP line is part of the fiscal record once the printer is fiscal.
        if (!fiscal || SaroE(type)) {
            if (!writeLine(SixLines(type) ? 6 : 4))
                return false;
        }
        // The single frame goes last, once writeLine has normalised all six fields.
        if (SaroE(type) && level <= 1 && !SendHeaderFrame())
            return false;
    }

    // Callers passing false get only the result; button use reports success with a note chosen by
    // mode and type family.
    if (fromButton) {
        std::string_view text;
        if (!fiscal)
            text = SixLines(type)        ? texts::kUserLinesWritten6
                   : SecondAddress(type) ? texts::kUserLinesWrittenFirstAddress
                                         : texts::kUserLinesWritten4;
        else
            text = SecondAddress(type) ? texts::kUserLinesWrittenFiscalSecondAddress
                                       : texts::kUserLinesWrittenFiscal;
        tool_.ArrowCursor();
        tool_.Messages().Note(Utf8(text));
    }
    return true;
}

void TfDaneUzytkownika::Button2Click() {
    CommandEnd end(tool_);
    Busy busy(*this);
    driver::Driver &d = tool_.Driver();
    uint8_t type = 0;
    if (!Connect(type, false))
        return;
    // Types 0, 1, 2, 4 and 5 cannot be read back.
    if (type <= 2 || type == 4 || type == 5) {
        tool_.Messages().Error(Utf8(texts::kUserDataNoRead));
        return;
    }
    tool_.HourglassCursor();
    const int count = SixLines(type) ? 6 : 4;
    driver::UserDataLines data;
    if (int32_t r = driver::UserDataRead(d, count, data); r != driver::kOk) {
        ErrorReport(tool_, r);
        return;
    }
    for (int n = 1; n <= count; ++n) {
        const QString text = FromCp1250(data.Lines[static_cast<std::size_t>(n - 1)]);
        std::optional<bool> shortLine;
        // A text of exactly kShortLine or kLongLine characters sets the width; any other length
        // keeps the current choice.
        if (text.size() == kShortLine)
            shortLine = true;
        else if (text.size() == kLongLine)
            shortLine = false;
        LoadLine(n, text, shortLine);
    }
    // The group is set from the printer's type, so the layout follows the device that was read.
    SetGroup(GroupOf(type));
    if (SixLines(type))
        for (int i = 0; i < kWidthLines; ++i)
            tall_[i]->setChecked((data.Flags & (1u << i)) != 0);
    if (SaroE(type)) {
        std::string payload;
        if (int32_t r = driver::SendTextFrame(d, {"LR"}, payload); r != driver::kOk) {
            ShowBlockError(tool_, r);
            return;
        }
        // find gives npos without a line feed, so min caps at kLine7Bytes; e.g. "ABC\nX" yields
        // "ABC".
        payload = payload.substr(0, std::min(payload.find('\n'), kLine7Bytes));
        LoadLine(7, FromCp1250(driver::FromPrinterText(payload)));
    }
}

// A check printout is allowed only outside fiscal mode. All shown lines are normalised before the
// tax check, so the fields match the print.
void TfDaneUzytkownika::Button3Click() {
    CommandEnd end(tool_);
    Busy busy(*this);
    driver::Driver &d = tool_.Driver();
    MessageService &msg = tool_.Messages();
    uint8_t type = 0;
    if (!Connect(type, true))
        return;
    if (type == 0 || type == 4) {
        msg.Error(Utf8(texts::kNotSecondGenerationPrinter));
        return;
    }
    bool fiscal = false;
    if (!FiscalMode(fiscal))
        return;
    if (fiscal) {
        msg.Error(Utf8(texts::kControlPrintoutFiscal));
        return;
    }
    const int count = SixLines(type) ? 6 : 4;
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n)
        lines.push_back(ToCp1250(NormaliseField(n)));
    if (!SaroE(type) && !NipAccepted(NipLine(type)))
        return;
    tool_.HourglassCursor();
    // The check message appears only when ResumeLoop returns true.
    if (!ResumeLoop(tool_, driver::UserDataPrint(d, lines)))
        return;
    tool_.ArrowCursor();
    msg.Show({Utf8(texts::kCaptionAttention), Utf8(texts::kControlPrintoutCheck), Icon::Exclamation,
              Buttons::Ok});
}

// Switches which header address is in use, only for types 1, 2 and 5 and only in fiscal mode;
// outside it, a warning replaces the switch.
void TfDaneUzytkownika::AddressClick(uint8_t address) {
    CommandEnd end(tool_);
    Busy busy(*this);
    MessageService &msg = tool_.Messages();
    uint8_t type = 0;
    if (!Connect(type, false))
        return;
    if (!SecondAddress(type)) {
        msg.Error(Utf8(texts::kNotQz300SevenRate));
        return;
    }
    bool fiscal = false;
    if (!FiscalMode(fiscal))
        return;
    if (!fiscal) {
        tool_.ArrowCursor();
        tool_.ShortBeep();
        msg.Show({Utf8(texts::kCaptionAttention), Utf8(texts::kTrainingModeUnavailable),
                  Icon::Exclamation, Buttons::Ok});
        return;
    }
    const int32_t r = driver::UserDataSelect(tool_.Driver(), address);
    // kNak gets its own message; any other failure goes through the common error report.
    if (r == driver::kNak) {
        msg.Error(Utf8(texts::kAddressNotSwitched));
    } else if (r != driver::kOk) {
        ErrorReport(tool_, r);
    } else {
        tool_.ArrowCursor();
        msg.Note(Utf8(address == 1 ? texts::kAddressFirst : texts::kAddressSecond));
    }
}

// ------------------------------------------------------------ the file

void TfDaneUzytkownika::Button4Click() {
    MessageService &msg = tool_.Messages();
    QString path =
        msg.SaveFileName(Utf8(texts::kSaveAs), QDir::currentPath(), Utf8(texts::kUserDataFilter));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    // Written aside and put in place whole: a failed save leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(UserDataFileText(Lines(), lines_[6]->text(), Group())) < 0 || !file.commit()) {
        msg.Error(Utf8(texts::kCannotSaveFile) + path);
    }
}

void TfDaneUzytkownika::Button5Click() {
    MessageService &msg = tool_.Messages();
    const QString path = msg.OpenFileName(Utf8(texts::kOpen), QDir::currentPath(),
                                          Utf8(texts::kUserDataFilter) + QStringLiteral(";;") +
                                              Utf8(texts::kAllFilesFilter));
    if (path.isEmpty())
        return;
    QFile file(path);
    UserDataFileRead read;
    // A file that cannot be opened ends at the same format error as a malformed one.
    if (file.open(QIODevice::ReadOnly))
        read = ReadUserDataFile(file.readAll(), SaroE(tool_.Driver().DeviceType));
    else
        read.ok = false;
    // Fields are filled before any error is shown, so whatever read holds still reaches the
    // dialog.
    for (std::size_t i = 0; i < read.lines.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        LoadLine(n, read.lines[i].text, read.lines[i].shortLine);
        tall_[i]->setChecked(read.lines[i].tall);
    }
    if (read.sixLines)
        SetGroup(!*read.sixLines ? 0 : SaroE(tool_.Driver().DeviceType) ? 2 : 1);
    if (read.line7)
        LoadLine(7, *read.line7);
    if (!read.ok)
        msg.Error(Utf8(texts::kBadFileFormat) + path);
}

// ------------------------------------------------------------ the window

void TfDaneUzytkownika::showEvent(QShowEvent *event) {
    // Each showing starts with empty fields, is centred over the main window and uses the group of
    // the last known device.
    QDialog::showEvent(event);
    for (QLineEdit *l : lines_)
        l->clear();
    if (QWidget *main = parentWidget())
        move(main->x() + (main->width() - width()) / 2,
             main->y() + (main->height() - height()) / 2);
    SetGroup(GroupOf(tool_.Driver().DeviceType));
    // Buttons 6 and 7 are not touched here; Busy restores them after each command.
    for (QPushButton *b : {ui_->Button1, ui_->Button2, ui_->Button3})
        b->setEnabled(true);
    lines_[0]->setFocus(Qt::OtherFocusReason);
}

// However the dialog closes, the cursor and the progress text are reset.
void TfDaneUzytkownika::done(int result) {
    QDialog::done(result);
    tool_.ArrowCursor();
    tool_.ClearProgress();
}

bool TfDaneUzytkownika::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        overwrite_ = !overwrite_;
        ui_->lINS->setVisible(overwrite_);
        return true;
    }
    if (!overwrite_)
        return QDialog::eventFilter(watched, event);
    for (int i = 0; i < kWidthLines; ++i) {
        QLineEdit *field = lines_[i];
        const QString typed = key->text();
        // Keys with no text, control codes below a space and DEL pass unchanged, so Backspace and
        // the arrows keep their usual behaviour.
        if (watched != field || typed.isEmpty() || typed[0].unicode() < ' ' ||
            typed[0].unicode() == 0x7F)
            continue;
        // The character at the caret is selected, and what is typed takes its place.
        if (!field->hasSelectedText() && field->cursorPosition() < field->text().size())
            field->setSelection(field->cursorPosition(), 1);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kolta::shell
