#pragma once
// The two modal boxes of the program.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QMessageBox;

// Remembers the active window and its focused control, and hands the focus
// back to them when it goes: what a modal box does when it closes.
class FocusReturn {
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;
    // The user has gone to another window meanwhile: it keeps the keyboard.
    void Forget() { window_ = nullptr; }

private:
    QPointer<QWidget> window_, focus_;
};

enum class BoxKind { Notice, Error, Question };

// The notice box: no icon, the application title as caption, one OK button
// for Enter, Esc and the close control. A "\r" in `text` starts a new line.
void ShowMessage(const QString& text);

// The error box: stop icon, the application title as caption, one OK button.
void ShowErrorBox(const QString& text);

// The question box: question icon, the application title as caption, one
// button per answer, the first for Enter; Esc and the close control choose
// the last. Returns the index of the answer chosen.
int AskQuestion(const QString& text, const QStringList& answers);

// The width a box needs for its caption to show whole in a title bar.
int CaptionWidth(const QString& caption);

// When set, receives every box (kind, caption, text as shown) instead of
// showing it. For tests; pass an empty function to show boxes again.
using BoxHook = std::function<void(BoxKind, const QString& caption, const QString& text)>;
void SetBoxHook(BoxHook hook);
// While the box hook is set, gives the answer to a question it received;
// without it the question is answered with its last answer.
using AnswerHook = std::function<int(const QString& text, const QStringList& answers)>;
void SetAnswerHook(AnswerHook hook);
