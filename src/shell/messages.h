// The message service: every message box, file and colour chooser and modal
// window of the tool goes through it, so that the Polish look is the same
// everywhere and a test can answer them.
//
//   tool.Messages().Error(Utf8(texts::kNotFiscalPrinter));     // "Błąd", stop icon, after a beep
//   if (tool.Messages().Question(text) == Answer::Yes) ...   // "Odpowiedz", Yes/No
//   tool.Messages().Note(text);                               // "Informacja"
//   tool.Messages().Show({caption, text, Icon::Warning, Buttons::Ok});
//
// Tests call StartScript() and then preload the answers of the boxes to come
// (Expect, ExpectFile, ExpectColour, ExpectModal); a box that nobody scripted
// is reported through the failure handler at once and answered No/Cancel.
#pragma once

#include <QColor>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QMessageBox;
class QWidget;

namespace kolta::shell {

enum class Icon { None, Information, Exclamation, Question, Stop };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Box {
    QString caption;
    QString text; // as the tool wrote it: CR (alone or before LF) starts a new line
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

// What a box, chooser or modal window was, as the service records it.
struct Shown {
    enum class Kind { Box, OpenFile, SaveFile, Colour, Modal } kind = Kind::Box;
    Box box;        // for boxes; for choosers and modal windows the caption
    QString window; // the class of a modal window
};

// The box as the tool shows it (application-modal, plain text, Polish buttons).
std::unique_ptr<QMessageBox> MakeMessageBox(const Box &box, QWidget *parent);

class MessageService {
public:
    // What the tool does before every error box: the beep, the arrow cursor and
    // a cleared progress text. Set by the tool.
    void SetBeforeError(std::function<void()> hook) { beforeError_ = std::move(hook); }
    // Boxes are shown over this window.
    void SetParent(QWidget *parent) { parent_ = parent; }

    // Error box: caption "Błąd", stop icon, OK; preceded by the beforeError hook.
    void Error(const QString &text);
    // Yes/No question, caption "Odpowiedz" unless given.
    Answer Question(const QString &text, Icon icon = Icon::Question, const QString &caption = {});
    // Note: caption "Informacja", information icon, OK.
    void Note(const QString &text);
    // Any other box.
    Answer Show(const Box &box);

    // Choosers; an empty text or no colour means the user cancelled.
    QString OpenFileName(const QString &caption, const QString &dir, const QString &filter);
    QString SaveFileName(const QString &caption, const QString &dir, const QString &filter);
    std::optional<QColor> Colour(const QColor &initial, const QString &caption = {});

    // Shows one of the tool's own windows modally and returns its result
    // (windows use Tool::ExecModal, which also minds the guard and the activation).
    int ExecModal(QDialog &dialog);

    // The short beep (counted, so tests can check that a message was preceded by one).
    void CountBeep() { ++beeps_; }
    int Beeps() const { return beeps_; }

    // ---- Scripting, for tests.
    void StartScript();
    bool Scripted() const { return scripted_; }
    void Expect(Answer answer);
    void ExpectFile(const QString &path);
    void ExpectColour(std::optional<QColor> colour);
    // The window of this class (its metaObject's class name) will be shown
    // modally: act runs inside its modal loop (click, type...); the window is
    // closed after act if act did not close it.
    void ExpectModal(const QString &windowClass, std::function<void(QDialog &)> act);
    // Called with a description of a box, chooser or window nobody scripted (or
    // scripted otherwise); the box is answered No/Cancel.
    void SetFailureHandler(std::function<void(const QString &)> handler) {
        failure_ = std::move(handler);
    }
    // Answers preloaded and not used yet.
    std::size_t PendingAnswers() const { return script_.size(); }
    void ClearScript() { script_.clear(); }

    const std::vector<Shown> &Log() const { return log_; }
    // The texts of the boxes shown so far, in order (lines as the tool wrote them).
    std::vector<QString> Texts() const;
    void ClearLog() { log_.clear(); }

private:
    struct Planned {
        Shown::Kind kind;
        Answer answer = Answer::Ok;
        QString path;
        std::optional<QColor> colour;
        QString window;
        std::function<void(QDialog &)> act;
    };
    std::optional<Planned> Next(Shown::Kind kind, const QString &what);
    void Fail(const QString &what);
    Answer Real(const Box &box);

    std::function<void()> beforeError_;
    std::function<void(const QString &)> failure_;
    QWidget *parent_ = nullptr;
    bool scripted_ = false;
    std::deque<Planned> script_;
    std::vector<Shown> log_;
    int beeps_ = 0;
};

} // namespace kolta::shell
