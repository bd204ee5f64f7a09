/*
 * Keeps the reliance on Qt's inner workings in a few thin functions, so callers depend on none of
 * it themselves.
 */
#include "platform/QtInternals.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

// Declared by no public header.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

void HandKeyToWindow(QWindow* window, const QKeyEvent& key) {
    qt_handleKeyEvent(window, key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                      ushort(key.count()));
}

namespace {
const QString kMessageTextLabelName = QStringLiteral("qt_msgbox_label");
}  // namespace

QLabel* MessageTextLabel(const QMessageBox& box) { return box.findChild<QLabel*>(kMessageTextLabelName); }

void PassMessageTextLabelName(QLabel* from, QLabel* to) {
    // The name goes off the old label first, so MessageTextLabel finds the new one even while both
    // are in the box.
    from->setObjectName(QString());
    to->setObjectName(kMessageTextLabelName);
}

QGridLayout* MessageBoxGrid(const QMessageBox& box) { return qobject_cast<QGridLayout*>(box.layout()); }

bool SizeKeepingMessageBox::event(QEvent* event) {
    // Naming QDialog skips QMessageBox's handler for this one event; other events, and layout
    // requests before KeepSize, still reach it.
    if (event->type() == QEvent::LayoutRequest && keepSize_) return QDialog::event(event);
    return QMessageBox::event(event);
}

void ShowFocusFrame(QWidget* window, bool shown) { window->setAttribute(Qt::WA_KeyboardFocusChange, shown); }

QString SystemErrorText(int error) { return qt_error_string(error); }
