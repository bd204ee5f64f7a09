#pragma once
// The user's input while a command runs (Background.h). It is queued, and once
// the command has ended, handled in the order it came, as a live event made
// at that moment would be: keys go to the control that then has the focus,
// clicks and the wheel to the control under their point, with the focus
// rules of the mouse. Only the progress box takes its own input: Esc, its
// Cancel button (clicked, or Space or Enter on it) and its close control;
// the key that cancelled it is spent, its repeats and its release too. A
// key's repeats during a command are dropped. A modal window's own kept
// input is handled while it is open.
// The window's close control, its Close button and that button's key
// cancel the command and close the window after it.
#include <QElapsedTimer>
#include <QEvent>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

class QKeyEvent;

// The command under way, as the queued input sees it. BackgroundWork
// (Background.h) is one, and says so while it runs (SetCommand).
class RunningCommand {
public:
    virtual QWidget* Window() const = 0;
    // The progress box, once it shows.
    virtual const QWidget* Box() const = 0;
    virtual void Cancel() = 0;
    // Cancels and closes the window after the command, as its close control does.
    virtual void CancelAndClose() = 0;
    // Gives the box the keyboard, as a modal box has it.
    virtual void ActivateBox() = 0;

protected:
    ~RunningCommand() = default;
};

class KeptInput {
public:
    static KeptInput& Instance();

    // The command under way, or nullptr once none runs. Input is taken from
    // the first command on (Application::SetEventHook).
    void SetCommand(RunningCommand* command);
    const RunningCommand* Command() const { return command_; }
    // The command's progress box has shown: it is to take the keyboard
    // whenever its window becomes active, until it has had it.
    void BoxShown();

    // Sees every event first; true: taken.
    bool Take(QObject* receiver, QEvent* event);
    // Once no command runs and no modal box is open, handles what was queued.
    void Replay();
    // Runs `call` once the event loop is back, as a menu's command runs once
    // the menu has closed. Should a command be under way by then, `call`
    // waits for it like input, ahead of the input kept during it: it was
    // chosen before. Dropped with `context`.
    void Later(QObject* context, QWidget* window, std::function<void()> call);
    // Runs `call` now, or after the calls still waiting to run, in turn.
    void InTurn(QObject* context, QWidget* window, std::function<void()> call);
    void Drop() { queue_.clear(); }
    bool Empty() const { return queue_.empty(); }
    // No command runs, nothing is kept and no call of Later waits.
    bool Idle() const { return !command_ && queue_.empty() && pending_ == 0; }

    // Hands a key to `window` as the window system does: through the
    // shortcuts to the focused control (QtInternals.h).
    static void DeliverKey(QWidget* window, const QKeyEvent& key);
    // How long after the progress box shows Space and Enter still count as
    // typed ahead for the window (half a second); tests make it longer
    // where a slow machine would take longer to send them. 0 puts it back.
    static void SetTypedAheadTime(qint64 milliseconds);

private:
    struct Kept {
        QPointer<QWidget> window;  // keys: its focused control; mouse: its point `local`
        std::unique_ptr<QEvent> event;  // null for a call
        QPointF local;
        std::function<void()> call;  // a call of Later
        QPointer<QObject> context;
    };
    void Deliver(const Kept& kept);
    void DeliverPointer(QWidget* window, const QEvent* event, QPointF local);
    // Milliseconds since the box showed; 0 before it has.
    qint64 BoxShownFor() const { return boxShown_.isValid() ? boxShown_.elapsed() : 0; }

    RunningCommand* command_ = nullptr;
    bool boxAwaitsKeyboard_ = false;  // the box is to take the keyboard once its window is active
    QElapsedTimer boxShown_;          // since the box showed
    std::deque<Kept> queue_;
    QPointer<QWidget> grab_;  // takes the mouse from a press until all buttons are up
    bool replaying_ = false, delivering_ = false;
    int waits_ = 0;  // for the window to become active
    int pending_ = 0;  // calls of Later not yet come due
    // The key that cancelled the box, until it is pressed anew; the time it
    // was let go.
    int cancelKey_ = 0;
    bool cancelKeyIsUp_ = false;
    quint64 cancelKeyUp_ = 0;
    std::pair<int, quint64> lastRelease_{0, 0};  // key and time, to tell a repeat
};
