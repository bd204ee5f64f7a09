// Opens the real window, runs both commands with the default fields, rests
// the mouse over the chart so that the readout shows, opens the chart's
// menu, and saves the screen around the window as a PNG (the path is the
// first argument). With a second path, then also the convergence window for
// the same fields, with a third the window of the error against n, with a
// fourth the divided differences, and with a fifth the main window with the
// Chebyshev line, both kinds of nodes and both errors. The two study
// windows are taken once their lines and digits in 256 bits have followed;
// the divided differences for 20 nodes. Three more paths: the
// dialog "Функция" with Runge's function chosen, the main window with it on
// [-1, 1] and 12 nodes of both kinds, and its error against n. A ninth: the
// convergence window from M = 2, with Simpson's rule in the table, taken
// after the second.
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "platform/Application.h"
#include "platform/Chart.h"
#include "platform/KeptInput.h"
#include "ui/Convergence.h"
#include "ui/ErrorByNodes.h"
#include "ui/DividedDifferences.h"
#include "ui/FunctionDialog.h"
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include "numerics/Extended.h"
#include "ui/Unit1.h"

namespace {

// Until the work that follows a window's values (the 256 bits) is done.
void WaitForWhatFollows() {
    for (int i = 0; i < 600 && !KeptInput::Instance().Idle(); ++i) QTest::qWait(50);
}

// The screen around a window, its frame included.
bool Save(QWidget* w, const char* path) {
    QTest::qWait(300);
    const QRect frame = w->frameGeometry();
    return w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(QString::fromLocal8Bit(path));
}

}  // namespace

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
    if (!shot.save(out)) return 1;
    if (argc < 3) return 0;

    // Returns once the window has its rows.
    form.findChild<QAction*>(QStringLiteral("ConvergenceItem"))->trigger();
    TConvergenceForm* convergence = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<TConvergenceForm*>(w)) convergence = c;
    if (!convergence) {
        qWarning("the convergence window did not open");
        return 1;
    }
    if (!Save(convergence, argv[2])) return 1;
    convergence->close();
    if (argc >= 10) {
        auto* steps = form.findChild<QLineEdit*>(QStringLiteral("Edit4"));
        const QString M = steps->text();
        steps->setText(QStringLiteral("2"));
        form.findChild<QAction*>(QStringLiteral("ConvergenceItem"))->trigger();
        TConvergenceForm* rules = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<TConvergenceForm*>(w); c && c->isVisible()) rules = c;
        if (!rules) return 1;
        rules->findChild<QAbstractButton*>(QStringLiteral("RuleButton2"))->click();
        if (!Save(rules, argv[9])) return 1;
        rules->close();
        steps->setText(M);
    }
    if (argc < 4) return 0;

    // Also returns once every n is done.
    for (QAction* a : chart->ContextMenu()->actions())
        if (Chart::ItemName(a) == QStringLiteral("Погрешность по числу узлов…")) a->trigger();
    if (!form.ErrorByNodes || !form.ErrorByNodes->isVisible()) {
        qWarning("the window of the error against n did not open");
        return 1;
    }
    WaitForWhatFollows();
    if (!Save(form.ErrorByNodes, argv[3])) return 1;
    form.ErrorByNodes->close();
    if (argc < 5) return 0;

    // 20 nodes, whose higher orders lose their digits one by one.
    auto* nodes = form.findChild<QLineEdit*>(QStringLiteral("Edit3"));
    nodes->setText(QStringLiteral("20"));
    QTest::mouseClick(button, Qt::LeftButton);
    for (QAction* a : chart->ContextMenu()->actions())
        if (Chart::ItemName(a) == QStringLiteral("Разделённые разности…")) a->trigger();
    if (!form.DividedDifferences || !form.DividedDifferences->isVisible()) {
        qWarning("the window of the divided differences did not open");
        return 1;
    }
    WaitForWhatFollows();
    if (!Save(form.DividedDifferences, argv[4])) return 1;
    form.DividedDifferences->close();
    nodes->setText(QStringLiteral("6"));
    QTest::mouseClick(button, Qt::LeftButton);
    if (argc < 6) return 0;

    // The main window again, with both kinds of nodes marked and both
    // polynomials' errors drawn; the mouse off the chart.
    form.activateWindow();
    QCursor::setPos(form.mapToGlobal(QPoint(10, 10)));
    QTest::mouseMove(&form, QPoint(10, 10));
    for (const char* item : {"Узлы", "Погрешность", "Полином по узлам Чебышёва"})
        chart->MenuItem(QString::fromUtf8(item))->trigger();
    QTest::qWait(300);
    if (!form.Chebyshev->Series() || form.Chebyshev->Series()->Count() == 0) {
        qWarning("the Chebyshev line was not drawn");
        return 1;
    }
    if (!Save(&form, argv[5])) return 1;
    if (argc < 9) return 0;

    // The dialog, from the chart menu, with Runge's function chosen; taken
    // with its interval.
    bool saved = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFunctionDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->findChild<QListWidget*>(QStringLiteral("List"))->setCurrentRow(1);
        saved = Save(dialog, argv[6]);
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(QDialogButtonBox::Ok)->click();
    });
    chart->MenuItem(QStringLiteral("Функция…"))->trigger();
    if (!saved) {
        qWarning("the dialog did not show");
        return 1;
    }
    form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("12"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(300);
    if (!Save(&form, argv[7])) return 1;
    for (QAction* a : chart->ContextMenu()->actions())
        if (Chart::ItemName(a) == QStringLiteral("Погрешность по числу узлов…")) a->trigger();
    if (!form.ErrorByNodes || !form.ErrorByNodes->isVisible()) return 1;
    WaitForWhatFollows();
    return Save(form.ErrorByNodes, argv[8]) ? 0 : 1;
}
