// A smoke test of the window on a Wayland compositor (display-session.sh
// wayland: a headless weston). The headless compositor has no seat: no
// keyboard focus to read and no input to drive, so the keys go in through
// Qt, to controls that take no input method (Qt 6.4's Wayland input
// context fails without a seat). The test checks that the window, a notice
// box and the progress box show, as wide as their captions, and that Esc on
// the progress box cancels.
#include <QGuiApplication>
#include <QWindow>

#include "DisplaySteps.h"
#include "UiTest.h"

namespace {

// Runs `f` from the event loop, not inside the step: it opens a box or
// runs a command, whose loop the next steps run in.
template <typename F>
bool Later(F f) {
    QTimer::singleShot(0, qApp, f);
    return true;
}

bool Shown(const QWidget* w) { return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); }

}  // namespace

class WaylandTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        OpenWindow(false);
    }
    void cleanup() { CloseWindow(); }

    void windowBoxesAndEsc() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY(QTest::qWaitForWindowExposed(fx->form.get()));
        int noticeWidth = 0;
        Steps notice({
            {"a notice", [&] { return Later([] { ShowMessage(QStringLiteral("Вводить можно только цифры!")); }); }},
            {"the notice shows",
             [&] {
                 QWidget* box = QApplication::activeModalWidget();
                 if (!Shown(box)) return false;
                 noticeWidth = box->width();
                 QTest::keyClick(box, Qt::Key_Return);
                 return true;
             }},
        });
        QTRY_VERIFY_WITH_TIMEOUT(notice.Finished(), 30000);
        QVERIFY2(notice.failed.isEmpty(), qPrintable(notice.failed));
        QVERIFY(noticeWidth >= CaptionWidth(Application::Title()));
        QTRY_VERIFY(!QApplication::activeModalWidget());

        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "", "2147483647");
        int boxWidth = 0;
        Steps progress({
            {"press Вычислить интеграл", [&] { return Later([this] { fx->Button("Button2")->click(); }); }},
            {"the progress box shows",
             [&] {
                 QWidget* box = ProgressBox();
                 if (!Shown(box)) return false;
                 boxWidth = box->width();
                 QTest::keyClick(static_cast<QProgressDialog*>(box)->findChild<QPushButton*>(), Qt::Key_Escape);
                 return true;
             }},
            {"the command ends", [&] { return !ProgressBox(); }},
        });
        fx->Button("Button2")->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(progress.Finished(), 30000);
        QVERIFY2(progress.failed.isEmpty(), qPrintable(progress.failed));
        QVERIFY(boxWidth >= CaptionWidth(Application::Title()));
        QCOMPARE(fx->Label("Label5")->text(), QString());
    }
};

UI_TEST_MAIN(WaylandTest)
#include "WaylandTest.moc"
