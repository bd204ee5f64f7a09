#include "platform/KeptInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <atomic>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/QtInternals.h"

KeptInput& KeptInput::Instance() {
    static KeptInput kept;
    return kept;
}

void KeptInput::SetCommand(RunningCommand* command) {
    static const bool hooked = [] {
        Application::SetEventHook(
            [](QObject* receiver, QEvent* event) {
                return QThread::currentThread() == qApp->thread() && Instance().Take(receiver, event);
            });
        return true;
    }();
    (void)hooked;
    command_ = command;
    boxAwaitsKeyboard_ = false;
    boxShown_.invalidate();
}

void KeptInput::BoxShown() {
    boxShown_.start();
    boxAwaitsKeyboard_ = true;
}

namespace {

bool IsMouse(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// A key that presses the window's Close button: its mnemonic (Alt+C), or
// its letter typed on a button.
bool IsCloseKey(const QWidget* window, const QWidget* receiver, const QKeyEvent* key) {
    const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    for (const CloseButton* button : window->findChildren<CloseButton*>()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        if (mnemonic.isEmpty()) continue;
        if (QKeySequence(QKeyCombination(mods, Qt::Key(key->key()))) == mnemonic) return true;
        const bool onButton = qobject_cast<const QAbstractButton*>(receiver) && receiver->window() == window;
        if (onButton && mods == Qt::NoModifier && QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key->key()))) == mnemonic)
            return true;
    }
    return false;
}

// A key typed to the progress box that cancels it: Esc, and Space or Enter
// on its one button, "Отмена", once the box has been seen. Space and Enter
// that come sooner were typed ahead for the window (Enter, Enter, Enter
// runs both commands) and are kept for it.
constexpr qint64 kTypedAhead = 500;  // ms after the box showed
std::atomic<qint64> g_typedAhead{kTypedAhead};
bool CancelsTheBox(const QKeyEvent* key, qint64 boxShownFor) {
    const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (key->key()) {
        case Qt::Key_Escape: return true;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: return mods == Qt::NoModifier && boxShownFor >= g_typedAhead.load();
        default: return false;
    }
}

// The control under `local` of `window`, as the window system finds it.
QWidget* ControlAt(QWidget* window, QPointF local) {
    QWidget* at = window->childAt(local.toPoint());
    return at ? at : window;
}

// What a press does to the focus: the first enabled control from the one
// under the mouse up to the window that takes the focus by `policy` gets
// it, unless one on the way has it already.
void GiveFocusByMouse(QWidget* control, QPointF pos, Qt::FocusPolicy policy) {
    for (QWidget* w = control; w; w = w->parentWidget()) {
        QWidget* f = w;
        while (f->focusProxy()) f = f->focusProxy();
        if (w->isEnabled() && w->rect().contains(pos.toPoint()) && (w->focusPolicy() & policy) == policy &&
            (f->focusPolicy() & policy) == policy) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (w->isWindow() || f->hasFocus()) return;
        pos += w->pos();
    }
}

}  // namespace

bool KeptInput::Take(QObject* receiver, QEvent* event) {
    RunningCommand* work = command_;
    const QEvent::Type type = event->type();
    if (cancelKey_ && !delivering_ &&
        (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride)) {
        // The key that cancelled the box has done its part: its release and
        // its repeats, also once the command has ended, go nowhere. X11
        // sends a repeat as a release and a press at one time, marked or
        // not. Once such a release has come, a press at a time of its own
        // (or with no time, as made by the program) is a new one, marked or
        // not: on a busy window Qt 6.8 can lose the key's last release and
        // mark the next fresh press as a repeat. Before any release, as
        // where the key was let go over another window, a press is new
        // unless marked.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != cancelKey_) {
            if (type == QEvent::KeyPress) cancelKey_ = 0;
        } else if (type == QEvent::KeyRelease) {
            cancelKeyUp_ = key->timestamp();
            cancelKeyIsUp_ = true;
            return true;
        } else if (cancelKeyIsUp_ ? key->timestamp() == 0 || key->timestamp() != cancelKeyUp_
                                  : !key->isAutoRepeat()) {
            if (type == QEvent::KeyPress) cancelKey_ = 0;
        } else {
            event->accept();
            return true;
        }
    }
    // Between commands, input for a window with queued input joins it
    // until that has been handled; what is handled from it goes through.
    if (!work && (queue_.empty() || delivering_)) return false;
    auto* widget = receiver->isWidgetType() ? static_cast<QWidget*>(receiver) : nullptr;
    const QWidget* box = work ? work->Box() : nullptr;
    const bool inBox = box && widget && (widget == box || box->isAncestorOf(widget));
    // While a command runs, the input to every window of the program is
    // kept for that window, as the window's thread would leave it waiting;
    // the box's and a popup's keys for the command's window.
    QWidget* own = widget && !inBox ? widget->window() : nullptr;
    if (own && (own->windowType() == Qt::Popup || own->windowType() == Qt::ToolTip)) own = nullptr;
    if (own && !work && std::none_of(queue_.begin(), queue_.end(), [own](const Kept& k) { return k.window == own; }))
        own = nullptr;
    const bool inWindow = own != nullptr;
    QWidget* window = own ? own : (work ? work->Window() : nullptr);
    QWidget* commandWindow = work ? work->Window() : nullptr;
    switch (type) {
        case QEvent::ShortcutOverride:
            // No shortcut fires now; the key is queued instead.
            if (!work && !inWindow) return false;
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (!widget || (!work && !inWindow)) return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            // A key held down repeats only while the program listens: its
            // repeats neither cancel the box nor are kept, or a held Enter
            // would run its command again and again. Some window systems
            // mark them; others send a release and a press at one time.
            const bool repeat = key->isAutoRepeat() || (type == QEvent::KeyPress && key->timestamp() != 0 &&
                                                        key->key() == lastRelease_.first && key->timestamp() == lastRelease_.second);
            if (type == QEvent::KeyRelease) lastRelease_ = {key->key(), key->timestamp()};
            if (work && repeat) {
                if (!queue_.empty() && queue_.back().event && queue_.back().event->type() == QEvent::KeyRelease &&
                    static_cast<const QKeyEvent*>(queue_.back().event.get())->key() == key->key())
                    queue_.pop_back();  // the release that came with it
                return true;
            }
            if (commandWindow && (inBox || own == commandWindow) && IsCloseKey(commandWindow, widget, key)) {
                if (type == QEvent::KeyPress) work->CancelAndClose();
                return true;
            }
            if (inBox && CancelsTheBox(key, BoxShownFor())) {
                if (type == QEvent::KeyPress) {
                    work->Cancel();
                    cancelKey_ = key->key();
                    cancelKeyIsUp_ = false;
                }
                return true;
            }
            queue_.push_back({window, std::unique_ptr<QEvent>(event->clone()), {}, {}, {}});
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu: {
            if (!inWindow) return false;
            if (type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) return true;
            QPointF pos;
            if (type == QEvent::ContextMenu)
                pos = static_cast<QContextMenuEvent*>(event)->pos();
            else
                pos = static_cast<QSinglePointEvent*>(event)->position();
            // A click on Close acts at once, as the window's close control does.
            if (own == commandWindow && qobject_cast<CloseButton*>(widget) && type != QEvent::Wheel) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
                    widget->rect().contains(pos.toPoint()))
                    work->CancelAndClose();
                return true;
            }
            queue_.push_back({window, std::unique_ptr<QEvent>(event->clone()), widget->mapTo(window, pos), {}, {}});
            return true;
        }
        case QEvent::WindowStateChange:
            // Restored from a minimise: the box takes the keyboard again,
            // also once the window manager has activated the window.
            if (work && widget == commandWindow && !(widget->windowState() & Qt::WindowMinimized) &&
                (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized)) {
                boxAwaitsKeyboard_ = true;
                QTimer::singleShot(0, widget, [this] {
                    if (command_) command_->ActivateBox();
                });
            }
            return false;
        case QEvent::WindowActivate:
            if (work && widget == box) boxAwaitsKeyboard_ = false;
            if (work && widget == commandWindow && boxAwaitsKeyboard_)
                QTimer::singleShot(0, widget, [this] {
                    if (command_) command_->ActivateBox();
                });
            return false;
        case QEvent::Close:
            if (!work || widget != work->Window()) return false;
            work->CancelAndClose();
            event->ignore();
            return true;
        default:
            return false;
    }
}

void KeptInput::Replay() {
    if (replaying_) return;
    replaying_ = true;
    while (!queue_.empty() && !command_) {
        // A box that is open takes the input meant for it, and the window the
        // progress box handed the focus back to becomes active a little
        // later: the queued input waits for its window, within reason. A
        // modal window's own input does not wait for it to close.
        const QWidget* window = queue_.front().window;
        const QWidget* modal = QApplication::activeModalWidget();
        const bool waitForWindow =
            !queue_.front().call && window && window->isVisible() && QApplication::activeWindow() != window;
        if ((modal && modal != window) || (waitForWindow && ++waits_ < 100)) {
            QTimer::singleShot(10, [] { Instance().Replay(); });
            break;
        }
        waits_ = 0;
        const Kept kept = std::move(queue_.front());
        queue_.pop_front();
        delivering_ = true;
        Deliver(kept);  // may run a command, which queues new input behind the rest
        delivering_ = false;
    }
    replaying_ = false;
}

void KeptInput::Later(QObject* context, QWidget* window, std::function<void()> call) {
    ++pending_;
    QTimer::singleShot(0, [this, context = QPointer<QObject>(context), window = QPointer<QWidget>(window),
                           call = std::move(call)]() mutable {
        --pending_;
        if (!context) return;
        if (!command_) {
            call();
            return;
        }
        // Behind the calls queued before it, ahead of the input.
        auto at = std::find_if(queue_.begin(), queue_.end(), [](const Kept& k) { return !k.call; });
        queue_.insert(at, Kept{window, nullptr, {}, std::move(call), context});
    });
}

void KeptInput::InTurn(QObject* context, QWidget* window, std::function<void()> call) {
    if (command_ || pending_ > 0)
        Later(context, window, std::move(call));
    else
        call();
}

void KeptInput::SetTypedAheadTime(qint64 milliseconds) { g_typedAhead = milliseconds > 0 ? milliseconds : kTypedAhead; }

void KeptInput::DeliverKey(QWidget* window, const QKeyEvent& key) {
    if (!window || !window->windowHandle()) return;
    HandKeyToWindow(window->windowHandle(), key);
}

void KeptInput::Deliver(const Kept& kept) {
    if (kept.call) {
        if (kept.context) kept.call();
        return;
    }
    // A window closed meanwhile, by input before, takes nothing.
    if (!kept.window || !kept.window->isVisible()) return;
    const QEvent* event = kept.event.get();
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        DeliverKey(kept.window, *static_cast<const QKeyEvent*>(event));
    else
        DeliverPointer(kept.window, event, kept.local);
}

// Mouse, wheel and context-menu events are sent anew to the control under
// their point, or, while a popup is open, to the popup; a press gives the
// focus as a click does. Sent, not handed to the window system: that would
// take a queued press for the second click of a double click, since it saw
// the press already when it was queued.
void KeptInput::DeliverPointer(QWidget* window, const QEvent* event, QPointF local) {
    const QEvent::Type type = event->type();
    QWidget* popup = QApplication::activePopupWidget();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    QWidget* target = popup;
    if (!target) target = (IsMouse(type) && !press && grab_) ? grab_.data() : ControlAt(window, local);
    const QPointF pos = popup ? popup->mapFromGlobal(window->mapToGlobal(local)) : target->mapFrom(window, local);
    const QPointF global = window->mapToGlobal(local);
    if (type == QEvent::Wheel) {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        if (!popup) GiveFocusByMouse(target, pos, Qt::WheelFocus);
        QWheelEvent sent(pos, global, wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                         wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
        QApplication::sendEvent(target, &sent);
        return;
    }
    if (type == QEvent::ContextMenu) {
        const auto* menu = static_cast<const QContextMenuEvent*>(event);
        QContextMenuEvent sent(menu->reason(), pos.toPoint(), global.toPoint(), menu->modifiers());
        QApplication::sendEvent(target, &sent);
        return;
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (press) {
        grab_ = popup ? nullptr : target;
        if (!popup) GiveFocusByMouse(target, pos, Qt::ClickFocus);
    }
    QMouseEvent sent(type, pos, local, global, mouse->button(), mouse->buttons(), mouse->modifiers(),
                     mouse->pointingDevice());
    QApplication::sendEvent(target, &sent);
    if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) grab_ = nullptr;
}
