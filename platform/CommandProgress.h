#pragma once
// The progress box of a long command (Background.h): what runs, how far it
// is, the time left and Cancel. It shows only when the command asks, and
// gives the keyboard back as it closes.
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/MessageBoxes.h"

// The progress box's texts, given by the window that runs the command.
struct ProgressTexts {
    QString cancel;                                    // the button
    std::function<QString(int64_t seconds)> timeLeft;  // the line of the time left
};

class CommandProgress {
public:
    // `what` names the command in the box, over `window`.
    CommandProgress(QWidget* window, const QString& what, const ProgressTexts& texts);
    ~CommandProgress();
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;

    // Shows the box at `done` of `total` after `elapsedMs`; `cancel` runs
    // when the user cancels it.
    void Show(std::function<void()> cancel, uint64_t done, uint64_t total, int64_t elapsedMs);
    // Closes the box. A window the user went to meanwhile stays active;
    // otherwise the keyboard goes back where it was.
    void Close();
    // The box, once it shows; null before and after.
    const QWidget* Widget() const { return box_.get(); }
    bool Shown() const { return box_ != nullptr; }

    // The share done, and the time left once a second of work tells the pace.
    void Update(uint64_t done, uint64_t total, int64_t elapsedMs);
    // A line of its own under the command's name, from the next Update on.
    void SetWhy(const QString& why) { why_ = why; }
    // Asks for the keyboard where the box shows.
    void Activate();

    // The whole seconds left, rounded up and at least 1, when `done` of
    // `total` took `elapsedMs`.
    static int64_t SecondsLeft(int64_t elapsedMs, uint64_t done, uint64_t total);

private:
    QString Label(const QString& timeLeft) const;

    QPointer<QWidget> window_;
    QString what_, why_;
    ProgressTexts texts_;
    std::unique_ptr<FocusReturn> focus_;  // outlives the box
    std::unique_ptr<QProgressDialog> box_;
};
