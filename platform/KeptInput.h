#pragma once
// The user's input while a command runs (Background.h). It is kept, and once
// the command has ended, handled in the order it came, as a live event made
// at that moment would be: keys go to the control that then has the focus,
// clicks and the wheel to the control under their point, with the focus
// rules of the mouse. Only the progress box takes its own input: Esc, its
// Cancel button and its close control. The window's close control, its
// Close button and that button's key cancel the command and close the
// window after it.
#include <QEvent>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <memory>

class QKeyEvent;

class KeptInput {
public:
    static KeptInput& Instance();

    // Sees every event first; true: taken.
    bool Take(QObject* receiver, QEvent* event);
    // Once no command runs and no modal box is open, handles what was kept.
    void Replay();
    void Drop() { queue_.clear(); }
    bool Empty() const { return queue_.empty(); }

    // Hands a key to `window` as the window system does: through the
    // shortcuts to the focused control (QtInternals.h).
    static void DeliverKey(QWidget* window, const QKeyEvent& key);

private:
    struct Kept {
        QPointer<QWidget> window;  // keys: its focused control; mouse: its point `local`
        std::unique_ptr<QEvent> event;
        QPointF local;
    };
    void Deliver(const Kept& kept);
    void DeliverPointer(QWidget* window, const QEvent* event, QPointF local);

    std::deque<Kept> queue_;
    QPointer<QWidget> grab_;  // takes the mouse from a press until all buttons are up
    bool replaying_ = false, delivering_ = false;
    int waits_ = 0;  // for the window to become active
};
