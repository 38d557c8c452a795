/*
 * Every message box, file chooser, colour chooser and modal window passes through MessageService.
 * It logs each showing in log_, then either shows the real Qt dialog or, once StartScript has been
 * called, takes the next planned answer from script_. The Expect calls queue planned answers in
 * order, and Next pops one per showing. An empty script or a wrong kind goes to Fail, which uses
 * failure_ when set and qWarning otherwise. A missing answer becomes a refusal, an empty path, no
 * colour or a rejected window.
 */
#include "shell/messages.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include "shell/text.h"
#include "shell/texts.h"

namespace kolta::shell {

namespace {

// These names appear only in the texts given to Fail.
const char *KindName(Shown::Kind kind) {
    switch (kind) {
    case Shown::Kind::Box: return "message box";
    case Shown::Kind::OpenFile: return "open-file chooser";
    case Shown::Kind::SaveFile: return "save-file chooser";
    case Shown::Kind::Colour: return "colour chooser";
    case Shown::Kind::Modal: return "modal window";
    }
    return "?";
}

QMessageBox::Icon QtIcon(Icon icon) {
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Stop: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// What a box answers when it is closed without a choice.
Answer Refusal(Buttons buttons) {
    // Example: a Yes/No box closed by Esc or the title bar answers No.
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

} // namespace

// The beforeError_ hook runs before the box is logged or shown.
void MessageService::Error(const QString &text) {
    if (beforeError_)
        beforeError_();
    Show({Utf8(texts::kCaptionError), text, Icon::Stop, Buttons::Ok});
}

// An empty caption falls back to kCaptionQuestion.
Answer MessageService::Question(const QString &text, Icon icon, const QString &caption) {
    return Show({caption.isEmpty() ? Utf8(texts::kCaptionQuestion) : caption, text, icon,
                 Buttons::YesNo});
}

void MessageService::Note(const QString &text) {
    Show({Utf8(texts::kCaptionNote), text, Icon::Information, Buttons::Ok});
}

// In scripted mode the planned answer is returned as it stands, even when it is not one of the
// box's buttons.
Answer MessageService::Show(const Box &box) {
    log_.push_back({Shown::Kind::Box, box, {}});
    if (!scripted_)
        return Real(box);
    auto next = Next(Shown::Kind::Box, box.caption + ": " + BoxLines(box.text));
    return next ? next->answer : Refusal(box.buttons);
}

// PlainText keeps markup in the text from being rendered, and ApplicationModal blocks every window
// while the box is up.
std::unique_ptr<QMessageBox> MakeMessageBox(const Box &box, QWidget *parent) {
    auto mb = std::make_unique<QMessageBox>(QtIcon(box.icon), box.caption, BoxLines(box.text),
                                            QtButtons(box.buttons), parent);
    mb->setTextFormat(Qt::PlainText);
    mb->setWindowModality(Qt::ApplicationModal);
    return mb;
}

Answer MessageService::Real(const Box &box) {
    auto mb = MakeMessageBox(box, parent_);
    // Any other exec result, such as Esc, is mapped through Refusal.
    switch (mb->exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return Refusal(box.buttons);
    }
}

QString MessageService::OpenFileName(const QString &caption, const QString &dir,
                                     const QString &filter) {
    // File choosers are logged as boxes, with the start directory in the text field.
    log_.push_back({Shown::Kind::OpenFile, {caption, dir, Icon::None, Buttons::OkCancel}, {}});
    if (!scripted_)
        return QFileDialog::getOpenFileName(parent_, caption, dir, filter);
    auto next = Next(Shown::Kind::OpenFile, caption);
    return next ? next->path : QString();
}

QString MessageService::SaveFileName(const QString &caption, const QString &dir,
                                     const QString &filter) {
    log_.push_back({Shown::Kind::SaveFile, {caption, dir, Icon::None, Buttons::OkCancel}, {}});
    if (!scripted_)
        return QFileDialog::getSaveFileName(parent_, caption, dir, filter);
    auto next = Next(Shown::Kind::SaveFile, caption);
    return next ? next->path : QString();
}

std::optional<QColor> MessageService::Colour(const QColor &initial, const QString &caption) {
    log_.push_back({Shown::Kind::Colour, {caption, {}, Icon::None, Buttons::OkCancel}, {}});
    if (!scripted_) {
        // Cancelling the colour dialog gives an invalid colour, which becomes nullopt.
        const QColor c = QColorDialog::getColor(initial, parent_, caption);
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    }
    auto next = Next(Shown::Kind::Colour, caption);
    return next ? next->colour : std::nullopt;
}

int MessageService::ExecModal(QDialog &dialog) {
    // The namespace is cut off, so "kolta::shell::TKomunikacja" becomes "TKomunikacja". This is
    // the form used in FormTable and ExpectModal.
    const QString cls = QString::fromLatin1(dialog.metaObject()->className()).section("::", -1);
    log_.push_back({Shown::Kind::Modal, {dialog.windowTitle(), {}, Icon::None, Buttons::Ok}, cls});
    int result = QDialog::Rejected;
    if (!scripted_) {
        result = dialog.exec();
    } else {
        auto next = Next(Shown::Kind::Modal, cls);
        // A window other than the scripted one is reported. Its entry is then dropped, and the
        // window is closed as by Esc.
        if (next && next->window != cls) {
            Fail(QStringLiteral("modal window %1 shown where %2 was scripted").arg(cls, next->window));
            next.reset();
        }
        // Inside the window's own modal loop: the script acts as the user would,
        // and whatever it leaves open is closed as by Esc.
        QTimer::singleShot(0, &dialog, [&dialog, act = next ? next->act : nullptr] {
            if (act)
                act(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
        result = dialog.exec();
    }
    return result;
}

void MessageService::StartScript() { scripted_ = true; }

void MessageService::Expect(Answer answer) {
    Planned s;
    s.kind = Shown::Kind::Box;
    s.answer = answer;
    script_.push_back(std::move(s));
}

// The entry is queued as OpenFile, and Next accepts that kind for save choosers too.
void MessageService::ExpectFile(const QString &path) {
    // One scripted path answers whichever file chooser comes next.
    Planned s;
    s.kind = Shown::Kind::OpenFile;
    s.path = path;
    script_.push_back(std::move(s));
}

void MessageService::ExpectColour(std::optional<QColor> colour) {
    Planned s;
    s.kind = Shown::Kind::Colour;
    s.colour = colour;
    script_.push_back(std::move(s));
}

void MessageService::ExpectModal(const QString &windowClass, std::function<void(QDialog &)> act) {
    Planned s;
    s.kind = Shown::Kind::Modal;
    s.window = windowClass;
    s.act = std::move(act);
    script_.push_back(std::move(s));
}

// Every call consumes one entry, even on a mismatch, so one unexpected showing shifts the rest of
// the script.
std::optional<MessageService::Planned> MessageService::Next(Shown::Kind kind, const QString &what) {
    const bool fileKind = kind == Shown::Kind::OpenFile || kind == Shown::Kind::SaveFile;
    if (script_.empty()) {
        Fail(QStringLiteral("unscripted %1: %2").arg(KindName(kind), what));
        return std::nullopt;
    }
    Planned s = std::move(script_.front());
    script_.pop_front();
    // A save chooser also matches an OpenFile entry, which is the only file kind the Expect calls
    // queue.
    const bool match = s.kind == kind || (fileKind && s.kind == Shown::Kind::OpenFile);
    if (!match) {
        Fail(QStringLiteral("%1 shown where a %2 was scripted: %3")
                 .arg(KindName(kind), KindName(s.kind), what));
        return std::nullopt;
    }
    return s;
}

void MessageService::Fail(const QString &what) {
    if (failure_)
        failure_(what);
    else
        qWarning("%s", qPrintable(what));
}

// Only message boxes are returned, in the order they were shown; choosers and modal windows are
// left out.
std::vector<QString> MessageService::Texts() const {
    std::vector<QString> out;
    for (const Shown &s : log_)
        if (s.kind == Shown::Kind::Box)
            out.push_back(s.box.text);
    return out;
}

} // namespace kolta::shell
