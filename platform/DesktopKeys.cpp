/*
 * An event filter on the application object catches Shift+F10, Ctrl+Tab and the keyboard's
 * context-menu event before the control sees them. It swallows what it caught and sends the same
 * control a new event in its place: a keyboard context-menu event, or a plain Tab or Backtab. The
 * flag opening_ is up during each such send, so that the filter lets its own events through.
 */
#include "platform/DesktopKeys.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

class DesktopKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (opening_ || !watched->isWidgetType() || QApplication::activePopupWidget()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A key that a control ignores is offered to its parents and passes here again for each;
        // the focus test lets it act once.
        if (event->type() == QEvent::KeyPress && widget == QApplication::focusWidget()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
                Open(widget);
                return true;
            }
            const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (mods & Qt::ControlModifier) &&
                !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
                // Ctrl+Shift+Tab can come as Backtab or as Tab with Shift; both go out as Backtab
                // with Shift, and Ctrl is dropped.
                const bool back = key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
                QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                              back ? Qt::ShiftModifier : Qt::NoModifier);
                opening_ = true;
                QApplication::sendEvent(widget, &tab);
                opening_ = false;
                return true;
            }
        }
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            Open(widget);
            return true;
        }
        return false;
    }

private:
    // The menu of `control` as the Menu key opens it, at the caret or in the
    // middle of the control, and its first item that can be chosen made current.
    void Open(QWidget* control) {
        const QRect caret = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint at = caret.isValid() ? caret.center() : control->rect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, control->mapToGlobal(at),
                                    QGuiApplication::keyboardModifiers());
        // Without the flag the event sent here would come back to the filter as a keyboard request
        // and call Open without end.
        opening_ = true;
        QApplication::sendEvent(control, &menuEvent);
        opening_ = false;
        // Only a menu still open when the send returns, as popup() leaves it, is found here; a
        // current item it already has is kept.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->activeAction()) return;
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
                menu->setActiveAction(item);
                return;
            }
        }
    }

    bool opening_ = false;  // a key of ours on its way
};

}  // namespace

void InstallDesktopKeys() { qApp->installEventFilter(new DesktopKeys(qApp)); }
