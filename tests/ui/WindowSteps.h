#pragma once
// Small steps the window tests share: the progress box that shows, work done
// from inside a running command's event loop, a decimal separator for one test
// (tests/SeparatorGuard.h), the integral's label.
#include <QApplication>
#include <QByteArray>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <charconv>
#include <functional>
#include <system_error>

#include "numerics/Gauss_Krist_3.h"
#include "platform/NumberText.h"
#include "platform/TextConvert.h"
#include "tests/SeparatorGuard.h"
#include "function/SourceFunc.h"

inline QProgressDialog* ProgressBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Calls `step` from a timer, that is, from inside a running command's event
// loop, until it returns true.
class During : public QObject {
public:
    explicit During(std::function<bool()> step) {
        connect(&timer_, &QTimer::timeout, this, [this, step] {
            if (step()) timer_.stop(), done = true;
        });
        timer_.start(5);
    }
    bool done = false;

private:
    QTimer timer_;
};

// The integral's label as the window writes it for [a, b] and M steps.
inline QString IntegralLabel(const char* a, const char* b, int M) {
    return QStringLiteral("Интеграл= ") +
           QString::fromStdString(FixedText(GaussIntegral(M, SourceFuncKernels, StrToFloat(a), StrToFloat(b))));
}

// A number as the chart writes it, with the program's decimal separator.
inline bool ParseNumber(QByteArray text, double& value) {
    text.replace(DecimalSeparator(), '.');
    const auto [end, error] = std::from_chars(text.cbegin(), text.cend(), value);
    return error == std::errc() && end == text.cend();
}

// The mouse moved to `pos` over `w`, no button down.
inline void MoveMouse(QWidget* w, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Activates the study window `w`, then presses Esc on its control named
// `focus`, or clicks that control: the window must close.
inline void CloseStudyWindow(QWidget* w, const QString& focus, bool click) {
    const QPointer<QWidget> window(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTRY_COMPARE(QApplication::activeWindow(), w);
    auto* control = w->findChild<QWidget*>(focus);
    QVERIFY(control);
    control->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), control);
    if (click)
        QTest::mouseClick(control, Qt::LeftButton);
    else
        QTest::keyClick(control, Qt::Key_Escape);
    QTRY_VERIFY(!window || !window->isVisible());
}
