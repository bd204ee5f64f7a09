// Every window fits a 1024 x 768 screen with its frame: its size, the
// least size its layout needs, and its controls within it.
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "ui/Convergence.h"
#include "ui/ErrorByNodes.h"
#include "UiTest.h"

namespace {

// What a window manager adds around a window at least: a title bar and
// thin borders, as openbox and the common desktops draw them. Headless
// there is no such frame, or only a token one.
const QMargins kFrame(8, 32, 8, 8);
const QSize kScreen(1024, 768);

QRect Outer(const QWidget* w) {
    const QRect inner = w->geometry(), frame = w->frameGeometry();
    const QMargins known(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
    return inner.marginsAdded(QMargins(std::max(known.left(), kFrame.left()), std::max(known.top(), kFrame.top()),
                                       std::max(known.right(), kFrame.right()),
                                       std::max(known.bottom(), kFrame.bottom())));
}

}  // namespace

class SmallScreenTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() {
        delete fx->form->ErrorByNodes;
        fx->form->ErrorByNodes = nullptr;
        CloseWindow();
    }

    void windowFits_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "main";
        QTest::newRow("Сходимость…") << "convergence";
        QTest::newRow("Погрешность по числу узлов…") << "error by nodes";
    }
    void windowFits() {
        QFETCH(QString, window);
        fx->SetFields("4", "7", "6", "100");
        QWidget* w = fx->form.get();
        if (window == "convergence") {
            fx->form->findChild<QAction*>(QStringLiteral("ConvergenceItem"))->trigger();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<TConvergenceForm*>(top) && top->isVisible()) w = top;
        } else if (window == "error by nodes") {
            fx->form->ErrorByNodesClick();
            w = fx->form->ErrorByNodes;
        }
        QVERIFY(w);
        QCOMPARE(w == fx->form.get(), window == "main");
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect outer = Outer(w);
        QVERIFY2(outer.width() <= kScreen.width() && outer.height() <= kScreen.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(outer.width()).arg(outer.height())));
        // Where the program places it itself, it is wholly on the screen.
        if (window == "main") QVERIFY(QRect(QPoint(0, 0), kScreen).contains(w->frameGeometry()));
        if (w->layout()) {
            QVERIFY(w->layout()->minimumSize().width() <= w->width());
            QVERIFY(w->layout()->minimumSize().height() <= w->height());
        }
        // Every button lies within the window.
        for (const QPushButton* button : w->findChildren<QPushButton*>()) {
            if (!button->isVisibleTo(w)) continue;
            const QRect at(button->mapTo(w, QPoint(0, 0)), button->size());
            QVERIFY2(w->rect().contains(at), qPrintable(button->objectName()));
        }
        if (window == "convergence") w->close();
    }
    // The error line's legend names its largest error in full at the
    // window's own size, in a second row where one does not hold it; at a
    // width that holds it all, or without the error line, one row.
    void legendReadsWhole() {
        fx->SetFields("4", "7", "6", "1000000");
        Chart* c = fx->Chart1();
        c->MenuItem(QStringLiteral("Погрешность"))->trigger();
        fx->Button("Button1")->click();
        QTRY_VERIFY(LegendWhole(c));
        const QString text = qobject_cast<QCPPlottableLegendItem*>(c->legend->item(2))->plottable()->name();
        QVERIFY2(text.endsWith(QStringLiteral(" при x = 6.794428")), qPrintable(text));
        QCOMPARE(c->legend->rowCount(), 2);
        c->MenuItem(QStringLiteral("Узлы"))->trigger();
        QTRY_VERIFY(LegendWhole(c));
        fx->form->resize(1400, fx->form->height());
        QTRY_COMPARE(c->legend->rowCount(), 1);
        QTRY_VERIFY(LegendWhole(c));
        fx->form->resize(500, fx->form->height());
        QTRY_VERIFY(LegendWhole(c));
        QVERIFY(c->legend->rowCount() >= 2);
        c->MenuItem(QStringLiteral("Погрешность"))->trigger();
        c->MenuItem(QStringLiteral("Узлы"))->trigger();
        QTRY_COMPARE(c->legend->rowCount(), 1);
        QTRY_VERIFY(LegendWhole(c));
    }

private:
    // Every entry of the legend has the room its text needs, within the chart.
    static bool LegendWhole(Chart* c) {
        c->replot();
        if (!c->rect().contains(c->legend->outerRect())) return false;
        for (int i = 0; i < c->legend->itemCount(); ++i) {
            const QCPAbstractLegendItem* item = c->legend->item(i);
            if (!item) continue;  // a cell the last row leaves empty
            if (item->outerRect().width() < item->minimumOuterSizeHint().width()) return false;
            if (!c->legend->outerRect().contains(item->outerRect())) return false;
        }
        return true;
    }
};

UI_TEST_MAIN(SmallScreenTest)
#include "SmallScreenTest.moc"
