#pragma once
// Edit boxes and buttons with the keyboard behaviour of the program's window.
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "platform/Application.h"

// An edit box whose key-press handler sees each typed character first,
// whether a key typed it or an input method committed it.
// The handler may set the character to 0 to discard it. Keys that type no
// character (Delete, arrows, Home, F-keys) and Tab / Backtab are not shown
// to it. With Ctrl (and not Alt) a letter A..Z arrives as code 1..26.
class KeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyEdit(QWidget* parent = nullptr);

    std::function<void(QChar& key)> OnKeyPress;

    // The character a key event types, or 0 for keys that type none.
    static QChar TypedChar(const QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

// Shows the focus frame on the window of a control that got the focus by
// keyboard or from the program (the Enter chain, a command), and hides it
// when a click gave it: so the frame tells what Enter will do.
void ShowFocusCue(QWidget* control, Qt::FocusReason reason);

// A push button that Enter (no Shift, Ctrl or Alt) presses while it has the
// focus; a Latin letter typed on it presses the window's button whose
// mnemonic it is.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

// The close button: "&Close" with a door glyph; its click closes its window.
class CloseButton : public PushButton {
    Q_OBJECT
public:
    explicit CloseButton(QWidget* parent = nullptr);

    // The 18x18 glyph: a door in a dark-blue frame under a small green sign.
    static QPixmap Glyph();
};

// Connects a button's click to a handler of the form; a fault in the handler
// goes to the central fault handler.
template <typename Form>
void OnClick(QAbstractButton* button, Form* form, void (Form::*handler)()) {
    QObject::connect(button, &QAbstractButton::clicked, form,
                     [form, handler] { RunGuarded([&] { (form->*handler)(); }); });
}
