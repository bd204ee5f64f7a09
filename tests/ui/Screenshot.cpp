// Opens the real window, runs both commands with the default fields, rests
// the mouse over the chart so that the readout shows, opens the chart's
// menu, and saves the screen around the window as a PNG (the path is the
// first argument).
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "Application.h"
#include "Chart.h"
#include "Extended.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    SetFloatingPointPolicy();
    Application app(argc, argv);
    if (argc < 2) {
        qWarning("usage: %s OUTPUT.png", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) qWarning("the window did not become active");
    QTest::qWait(200);
    auto* button = form.findChild<QAbstractButton*>(QStringLiteral("Button1"));
    QTest::mouseClick(button, Qt::LeftButton);
    auto* integral = form.findChild<QAbstractButton*>(QStringLiteral("Button2"));
    QTest::mouseClick(integral, Qt::LeftButton);
    QTest::qWait(300);

    // The mouse on the chart at x = 5.5, where the two lines part; the menu
    // opened a little to the right.
    auto* chart = form.findChild<Chart*>(QStringLiteral("Chart1"));
    const QRect plot = chart->axisRect()->rect();
    const QPoint rest(int(chart->xAxis->coordToPixel(5.5)), plot.top() + plot.height() * 2 / 3);
    QCursor::setPos(chart->mapToGlobal(rest));
    QTest::mouseMove(chart, rest);
    QTest::qWait(200);
    QTest::mouseClick(chart, Qt::RightButton, {}, rest);
    QTest::qWait(300);
    if (!chart->ContextMenu()->isVisible()) qWarning("the menu did not open");
    const QRect area = form.frameGeometry();
    const QPixmap shot = form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    chart->ContextMenu()->close();
    return shot.save(out) ? 0 : 1;
}
