#include "platform/Controls.h"

#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPointer>

#include "platform/QtInternals.h"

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
    // Qt shows the frame only after Tab.
    switch (reason) {
    case Qt::MouseFocusReason:
        ShowFocusFrame(control->window(), false);
        break;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        ShowFocusFrame(control->window(), true);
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
