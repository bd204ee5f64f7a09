#pragma once
// Every use of Qt that its documentation does not promise: each is pinned
// by tests/ui/QtInternalsTest.cpp, which fails plainly when a Qt release
// changes it, and the README lists them for the next Qt upgrade.
#include <QMessageBox>
#include <QString>

class QEvent;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QWidget;
class QWindow;

// Hands a key to `window` as the window system does: through the shortcuts
// (mnemonics, the chart's key) and then to the focused control. Only Qt's
// entry point for keys from the window system does both; it is exported
// for Qt's own test library but not documented (qt_handleKeyEvent).
void HandKeyToWindow(QWindow* window, const QKeyEvent& key);

// The label that shows a message box's text, or null. QMessageBox offers no
// access to it, and the boxes need it to wrap long texts at half the screen:
// it is found by the object name Qt gives it (qt_msgbox_label). The boxes
// put a label of their own in its place, under the same name.
QLabel* MessageTextLabel(const QMessageBox& box);
// Gives that name from Qt's label `from` to the box's own label `to`.
void PassMessageTextLabelName(QLabel* from, QLabel* to);

// The message box's layout, a grid that holds that label, or null: the box
// puts a long text into a scrolled area in the label's place.
QGridLayout* MessageBoxGrid(const QMessageBox& box);

// A message box that keeps the size it is given once it calls KeepSize.
// QMessageBox sizes itself anew on every layout request, in its event
// handler; from KeepSize on, the request goes to QDialog's handler alone.
class SizeKeepingMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void KeepSize() { keepSize_ = true; }
    bool KeepsSize() const { return keepSize_; }
    bool event(QEvent* event) override;

private:
    bool keepSize_ = false;
};

// Shows the focus frame on the controls of `window`, or hides it. The
// styles draw it only on a window that carries WA_KeyboardFocusChange, which
// Qt sets after Tab and never clears; the program sets it by hand.
void ShowFocusFrame(QWidget* window, bool shown);

// The system's reason for the error number `error`, worded as Qt's file
// devices word it, in the interface's language (qt_error_string).
QString SystemErrorText(int error);
