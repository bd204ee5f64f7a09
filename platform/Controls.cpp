#include "platform/Controls.h"

#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

KeyEdit::KeyEdit(QWidget* parent) : QLineEdit(parent) {
    // Every character should come as a key event, so the handler sees it;
    // an input method may still send text (inputMethodEvent).
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void KeyEdit::inputMethodEvent(QInputMethodEvent* event) {
    // What an input method commits is typed: each character goes through
    // the handler as a key would. Its preedit shows nothing: the fields take
    // no composed characters, and the commit comes through the handler.
    QString typed;
    QPointer<KeyEdit> self(this);
    for (const QChar c : event->commitString()) {
        QChar key = c;
        if (OnKeyPress) RunGuarded([&] { OnKeyPress(key); });
        if (!self) return;
        if (key == u'\b') {
            insert(typed);
            typed.clear();
            backspace();
        } else if (!key.isNull() && key.isPrint()) {
            typed += key;
        }
    }
    QInputMethodEvent filtered;
    filtered.setCommitString(typed);
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
}

QChar KeyEdit::TypedChar(const QKeyEvent* event) {
    const int key = event->key();
    const auto mods = event->modifiers();
    if (key == Qt::Key_Delete) return QChar();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(char16_t(key - Qt::Key_A + 1));
    if (event->text().isEmpty()) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return QChar(u'\r');
        return QChar();
    }
    return event->text().at(0);
}

namespace {

bool IsTab(const QKeyEvent* ke) {
    return (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) &&
           !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Alt with a letter is a menu or mnemonic key, never typed text.
bool IsAltKey(const QKeyEvent* ke) {
    const auto mods = ke->modifiers();
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
}

}  // namespace

bool KeyEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // A key the handler is to see must arrive as a key press, not as
        // some shortcut of the window.
        auto* ke = static_cast<QKeyEvent*>(event);
        if (OnKeyPress && !IsTab(ke) && !IsAltKey(ke) && !TypedChar(ke).isNull()) {
            ke->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (IsAltKey(ke) && !ke->text().isEmpty()) {
            ke->ignore();
            return false;
        }
        const QChar typed = IsTab(ke) ? QChar() : TypedChar(ke);
        if (!typed.isNull() && OnKeyPress) {
            QChar key = typed;
            QPointer<KeyEdit> self(this);
            RunGuarded([&] { OnKeyPress(key); });
            if (!self) return true;
            if (key.isNull()) {
                ke->accept();
                return true;
            }
            if (key == u'\b' && ke->key() != Qt::Key_Backspace) {
                // Ctrl+H types a backspace as well.
                backspace();
                ke->accept();
                return true;
            }
            if (key != typed) {
                // The handler replaced the character: type that one instead.
                if (key.isPrint()) insert(QString(key));
                ke->accept();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

void KeyEdit::focusInEvent(QFocusEvent* event) {
    ShowFocusCue(this, event->reason());
    QLineEdit::focusInEvent(event);
}

void ShowFocusCue(QWidget* control, Qt::FocusReason reason) {
    // Qt shows the frame only after Tab; the style reads this attribute.
    switch (reason) {
    case Qt::MouseFocusReason:
        control->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        break;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        control->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
        break;
    default:  // back from a box or another window: as it was
        break;
    }
}

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {}

void PushButton::focusInEvent(QFocusEvent* event) {
    ShowFocusCue(this, event->reason());
    QPushButton::focusInEvent(event);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    // A letter typed on a button acts as the mnemonic it stands for.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && event->text().size() == 1) {
        const QChar c = event->text().at(0).toUpper();
        if (c >= u'A' && c <= u'Z') {
            const QKeySequence wanted(Qt::ALT | Qt::Key(Qt::Key_A + (c.unicode() - u'A')));
            for (QAbstractButton* b : window()->findChildren<QAbstractButton*>()) {
                if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == wanted) {
                    event->accept();
                    b->click();
                    return;
                }
            }
        }
    }
    QPushButton::keyPressEvent(event);
}

CloseButton::CloseButton(QWidget* parent) : PushButton(parent) {
    setIcon(QIcon(Glyph()));
    setIconSize(QSize(18, 18));
    connect(this, &QAbstractButton::clicked, this, [this] { window()->close(); });
}

QPixmap CloseButton::Glyph() {
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor frame(0, 0, 128), door(0, 128, 128), sign(0, 160, 0);
    // The green sign over the door.
    p.fillRect(QRect(6, 0, 7, 3), sign);
    p.fillRect(QRect(7, 1, 5, 1), QColor(160, 255, 160));
    // The frame and the door, standing ajar.
    p.fillRect(QRect(3, 4, 12, 14), frame);
    p.fillRect(QRect(5, 6, 8, 12), Qt::white);
    const QPoint leaf[] = {QPoint(5, 6), QPoint(10, 8), QPoint(10, 17), QPoint(5, 17)};
    p.setPen(Qt::NoPen);
    p.setBrush(door);
    p.drawPolygon(leaf, 4);
    p.fillRect(QRect(8, 12, 1, 2), Qt::yellow);  // the knob
    return pm;
}

namespace {

// Keeps the controls that name edges of the window in their "anchors"
// property (left, top, right, bottom) at their distance to those edges as
// the window grows beyond its own size: one anchored to both left and right
// widens with it, one anchored to the right alone moves. At its own size or
// smaller every control stands where the form places it.
class Anchors : public QObject {
public:
    Anchors(QWidget* window, QSize own) : QObject(window), window_(window), own_(own) {
        for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QStringList edges = w->property("anchors").toString().split(u',', Qt::SkipEmptyParts);
            if (edges.isEmpty()) continue;
            controls_.push_back({w, w->geometry(), edges.contains(u"left"), edges.contains(u"top"),
                                 edges.contains(u"right"), edges.contains(u"bottom")});
        }
        window->installEventFilter(this);
    }
    void SetOwnSize(QSize own) { own_ = own; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize) Place();
        return QObject::eventFilter(watched, event);
    }

private:
    struct Control {
        QPointer<QWidget> widget;
        QRect placed;
        bool left, top, right, bottom;
    };
    void Place() {
        const int dx = std::max(0, window_->width() - own_.width());
        const int dy = std::max(0, window_->height() - own_.height());
        for (const Control& c : controls_) {
            if (!c.widget) continue;
            const QPoint at(c.placed.x() + (c.right && !c.left ? dx : 0), c.placed.y() + (c.bottom && !c.top ? dy : 0));
            if ((c.left && c.right) || (c.top && c.bottom))
                c.widget->setGeometry(QRect(at, c.placed.size() + QSize(c.left && c.right ? dx : 0, c.top && c.bottom ? dy : 0)));
            else
                c.widget->move(at);  // its size is its own (a label fits its text)
        }
    }

    QWidget* window_;
    QSize own_;
    std::vector<Control> controls_;
};

// Fits the client area so that the frame keeps the wanted outer size, once
// the window manager has reported the frame's extent.
class FrameFitter : public QObject {
public:
    FrameFitter(QWidget* window, QSize outer, Anchors* anchors)
        : QObject(window), window_(window), outer_(outer), anchors_(anchors) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && !done_) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:
                // Frame extents may arrive after the first events.
                QTimer::singleShot(0, this, [this] { Fit(); });
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Fit() {
        if (done_ || !window_->isVisible()) return;
        const QSize frame = window_->frameGeometry().size() - window_->geometry().size();
        if (frame.isEmpty() && frame.width() <= 0 && frame.height() <= 0) return;  // no frame (yet)
        done_ = true;
        // The window's own size is what is left inside the frame.
        anchors_->SetOwnSize(outer_ - frame);
        window_->resize(outer_ - frame);
        window_->removeEventFilter(this);
    }

    QWidget* window_;
    QSize outer_;
    Anchors* anchors_;
    bool done_ = false;
};

}  // namespace

void PlaceWindow(QWidget* window, const QRect& outer) {
    window->move(outer.topLeft());
    window->resize(outer.size());
    new FrameFitter(window, outer.size(), new Anchors(window, outer.size()));
}
