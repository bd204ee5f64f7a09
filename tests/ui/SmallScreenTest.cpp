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
};

UI_TEST_MAIN(SmallScreenTest)
#include "SmallScreenTest.moc"
