// The window under a real X server with a window manager (display-session.sh
// x11: Xvfb and openbox). xdotool drives it with real input through the
// server, as a user does; the test reads the outcome from the window itself.
#include <QAccessible>
#include <QElapsedTimer>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include "DisplaySteps.h"
#include "numerics/Gauss_Krist_3.h"
#include "platform/KeptInput.h"
#include "ui/Convergence.h"
#include "ui/DividedDifferences.h"
#include "ui/ErrorByNodes.h"
#include "function/SourceFunc.h"
#include "platform/TextConvert.h"
#include "platform/NumberText.h"
#include "UiTest.h"
#include "platform/QtInternals.h"

namespace {

bool Xdo(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

bool ClickAt(const QWidget* w, QPoint at) {
    const QPoint g = w->mapToGlobal(at);
    // xdotool's --sync waits for the pointer to move: where it is there
    // already, as on a second click of the same button, it gives up only
    // after 15 s.
    if (QCursor::pos(w->screen()) == g) return Xdo({"click", "1"});
    return Xdo({"mousemove", "--sync", QString::number(g.x()), QString::number(g.y()), "click", "1"});
}
bool Click(const QWidget* w) { return ClickAt(w, w->rect().center()); }

bool Shown(const QWidget* w) { return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); }

TConvergenceForm* ConvergenceWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<TConvergenceForm*>(w); c && c->isVisible()) return c;
    return nullptr;
}

// Every progress box that has shown, one entry each.
class BoxCount : public QObject {
public:
    BoxCount() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QProgressDialog* box = ProgressBox();
            if (!box || box == last_) return;
            // A box after the first is a command that should not run: ended
            // at once, so that the test does not wait for it.
            if (++count > 1) box->findChild<QPushButton*>()->click();
            last_ = box;
        });
        timer_.start(5);
    }
    int count = 0;

private:
    QPointer<QProgressDialog> last_;
    QTimer timer_;
};

}  // namespace

class X11Test : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(OpenWindow(false));
        SetDecimalSeparator('.');
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void cleanup() { CloseWindow(); }

    // A click into B near its right end and a digit while "Аппроксимировать"
    // runs: once it has ended, the digit stands after the 7, as with a live
    // click, and nothing is selected.
    void keptClickPlacesTheCaret() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "50", "20000000");
        KeyEdit* b = fx->Edit(2);
        Steps steps({
            {"click Аппроксимировать", [&] { return Click(fx->Button("Button1")); }},
            {"the progress box shows", [&] { return Shown(ProgressBox()); }},
            {"click into B, type 1",
             [&] { return ClickAt(b, QPoint(b->width() - 4, b->height() / 2)) && Xdo({"type", "1"}); }},
        });
        QTRY_VERIFY_WITH_TIMEOUT(steps.Finished(), 60000);
        QVERIFY2(steps.failed.isEmpty(), qPrintable(steps.failed));
        QTRY_COMPARE_WITH_TIMEOUT(fx->Series(1)->Count(), size_t(20000001), 60000);
        QTRY_COMPARE(b->text(), QStringLiteral("71"));
        QCOMPARE(b->selectedText(), QString());
        QCOMPARE(b->cursorPosition(), 2);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b));
    }

    // The progress box takes the keyboard when it shows, and again when the
    // window is restored from a minimise: Esc typed then cancels.
    void escCancelsTheBox_data() {
        QTest::addColumn<bool>("restore");
        QTest::newRow("when it shows") << false;
        QTest::newRow("after a minimise and restore") << true;
    }
    void escCancelsTheBox() {
        QFETCH(bool, restore);
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "", "2147483647");
        const QString window = QString::number(fx->form->winId());
        std::vector<Steps::Step> list = {
            {"click Вычислить интеграл", [&] { return Click(fx->Button("Button2")); }},
            {"the progress box shows", [&] { return Shown(ProgressBox()); }},
        };
        if (restore) {
            list.push_back({"minimise the window", [&] { return Xdo({"windowminimize", window}); }});
            list.push_back({"the window is minimised", [&] { return fx->form->isMinimized(); }});
            list.push_back({"restore the window", [&] { return Xdo({"windowactivate", window}); }});
            list.push_back({"the window is restored", [&] { return !fx->form->isMinimized(); }});
        }
        list.push_back({"the box is the active window", [&] { return QApplication::activeWindow() == ProgressBox(); }});
        list.push_back({"Esc", [&] { return Xdo({"key", "Escape"}); }});
        list.push_back({"the command ends", [&] { return !ProgressBox(); }});
        Steps steps(std::move(list));
        QTRY_VERIFY_WITH_TIMEOUT(steps.Finished(), 60000);
        QVERIFY2(steps.failed.isEmpty(), qPrintable(steps.failed));
        QCOMPARE(fx->Label("Label5")->text(), QString());
        QTRY_COMPARE(QApplication::activeWindow(), fx->form.get());
    }

    // Enter, Enter, Enter from M runs both commands; the third Enter comes
    // while the first runs.
    void enterChainRunsBothCommands() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "50", "2000000");
        fx->Edit(4)->setFocus();
        Steps steps({{"Enter, Enter, Enter", [&] { return Xdo({"key", "Return", "Return", "Return"}); }}});
        QTRY_VERIFY_WITH_TIMEOUT(steps.Finished(), 60000);
        QVERIFY2(steps.failed.isEmpty(), qPrintable(steps.failed));
        QTRY_COMPARE_WITH_TIMEOUT(fx->Label("Label5")->text(), IntegralLabel("4", "7", 2000000), 60000);
        QCOMPARE(fx->Series(1)->Count(), size_t(2000001));
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button2"));
    }

    // Enter or Space on the box's focused "Отмена", once the box has been
    // seen a while, cancels the command however it was started, and nothing
    // runs again after it, also when a key is held until it repeats: the
    // Enter that started the command, or the key on "Отмена".
    void keyOnTheSettledBoxCancels_data() {
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<bool>("startHeld");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("held");
        QTest::newRow("started by Enter, Enter") << false << false << QStringLiteral("Return") << false;
        QTest::newRow("started by Enter, Space") << false << false << QStringLiteral("space") << false;
        QTest::newRow("started by Enter held, Enter") << false << true << QStringLiteral("Return") << false;
        QTest::newRow("started by Enter held, Space") << false << true << QStringLiteral("space") << false;
        QTest::newRow("started by Enter, Enter held") << false << false << QStringLiteral("Return") << true;
        QTest::newRow("started by Enter, Space held") << false << false << QStringLiteral("space") << true;
        QTest::newRow("started by a click, Enter held") << true << false << QStringLiteral("Return") << true;
    }
    void keyOnTheSettledBoxCancels() {
        QFETCH(bool, byClick);
        QFETCH(bool, startHeld);
        QFETCH(QString, key);
        QFETCH(bool, held);
        fx->SetFields("4", "7", "", "2000000000");
        fx->Button("Button2")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button2"));
        const BoxCount boxes;
        QElapsedTimer seen, ended, down;
        std::vector<Steps::Step> list;
        if (startHeld) {
            // Past the server's delay before a key repeats.
            list.push_back({"hold Enter on Вычислить интеграл", [&] { return down.start(), Xdo({"keydown", "Return"}); }});
            list.push_back({"Enter is held", [&] { return down.elapsed() > 1500; }});
            list.push_back({"Enter is let go", [&] { return Xdo({"keyup", "Return"}); }});
        } else {
            list.push_back({"start Вычислить интеграл",
                            [&] { return byClick ? Click(fx->Button("Button2")) : Xdo({"key", "Return"}); }});
        }
        list.insert(list.end(), {
            {"the box is the active window",
             [&] {
                 QProgressDialog* box = ProgressBox();
                 if (!Shown(box) || QApplication::activeWindow() != box) return false;
                 seen.start();
                 return true;
             }},
            {"the box has been seen a while", [&] { return seen.elapsed() > 1500; }},
            {"the key on Отмена", [&] { return Xdo({held ? "keydown" : "key", key}); }},
            {"the command ends",
             [&] {
                 if (ProgressBox()) return false;
                 ended.start();
                 return true;
             }},
        });
        if (held) {
            // Past the server's delay before a key repeats.
            list.push_back({"the key is held", [&] { return ended.elapsed() > 1500; }});
            list.push_back({"the key is let go", [&] { return Xdo({"keyup", key}); }});
        }
        Steps steps(std::move(list));
        QTRY_VERIFY_WITH_TIMEOUT(steps.Finished(), 60000);
        QVERIFY2(steps.failed.isEmpty(), qPrintable(steps.failed));
        QTRY_VERIFY(KeptInput::Instance().Idle());
        QTRY_COMPARE(QApplication::activeWindow(), fx->form.get());
        QCOMPARE(boxes.count, 1);
        QCOMPARE(fx->Label("Label5")->text(), QString());
    }

    // A key pressed while the convergence window computes its rows is
    // handled once they are done, and the window answers after it: Esc
    // closes it.
    void convergenceAnswersAfterAKeptKey() {
        // Rows that take a few seconds: five rules, up to 512·M steps.
        fx->SetFields("4", "7", "", "8000");
        auto* menu = fx->form->findChild<QMenu*>(QStringLiteral("IntegralMenu"));
        QAction* item = fx->form->findChild<QAction*>(QStringLiteral("ConvergenceItem"));
        QPointer<TConvergenceForm> window;
        QPointer<QLabel> status;
        Steps steps({
            {"right click Вычислить интеграл",
             [&] {
                 const QPoint g = fx->Button("Button2")->mapToGlobal(fx->Button("Button2")->rect().center());
                 return Xdo({"mousemove", "--sync", QString::number(g.x()), QString::number(g.y()), "click", "3"});
             }},
            {"the menu shows", [&] { return Shown(menu); }},
            {"click Сходимость…", [&] { return ClickAt(menu, menu->actionGeometry(item).center()); }},
            {"the rows are being computed",
             [&] {
                 window = ConvergenceWindow();
                 status = window ? window->findChild<QLabel*>(QStringLiteral("StatusLabel")) : nullptr;
                 return status && status->text() != QStringLiteral("Готово.");
             }},
            {"Down", [&] { return Xdo({"key", "Down"}); }},
            {"the rows are done", [&] { return status && status->text() == QStringLiteral("Готово."); }},
            {"the kept key is handled", [&] { return KeptInput::Instance().Empty(); }},
            {"the window is active", [&] { return QApplication::activeWindow() == window; }},
            {"Esc", [&] { return Xdo({"key", "Escape"}); }},
            {"the window closes", [&] { return !window || !window->isVisible(); }},
        });
        QTRY_VERIFY_WITH_TIMEOUT(steps.Finished(), 120000);
        QVERIFY2(steps.failed.isEmpty(), qPrintable(steps.failed));
        QTRY_COMPARE(QApplication::activeWindow(), fx->form.get());
    }

    // A study window opened from the chart menu is the active window: Esc
    // closes it, and the main window is active again.
    void studyWindowTakesTheKeyboard_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("Разделённые разности") << QStringLiteral("Разделённые разности…");
        QTest::newRow("Погрешность по числу узлов") << QStringLiteral("Погрешность по числу узлов…");
    }
    void studyWindowTakesTheKeyboard() {
        QFETCH(QString, item);
        fx->SetFields("4", "7", "6", "100");
        fx->Button("Button1")->click();
        QTRY_COMPARE(QApplication::activeWindow(), fx->form.get());
        QPointer<QWidget> study;
        Steps steps({
            {"choose the item", [&] { return fx->Chart1()->MenuItem(item)->trigger(), true; }},
            {"the window is active",
             [&] {
                 QWidget* active = QApplication::activeWindow();
                 if (!Shown(active) || active == fx->form.get()) return false;
                 study = active;
                 return true;
             }},
            {"Esc", [&] { return Xdo({"key", "Escape"}); }},
            {"the window closes", [&] { return !study || !study->isVisible(); }},
        });
        QTRY_VERIFY_WITH_TIMEOUT(steps.Finished(), 60000);
        QVERIFY2(steps.failed.isEmpty(), qPrintable(steps.failed));
        QVERIFY(study == fx->form->DividedDifferences || study == fx->form->ErrorByNodes);
        QTRY_COMPARE(QApplication::activeWindow(), fx->form.get());
        delete fx->form->DividedDifferences;
        fx->form->DividedDifferences = nullptr;
        delete fx->form->ErrorByNodes;
        fx->form->ErrorByNodes = nullptr;
    }

    // A notice box takes the keyboard; Enter closes it and the focus is back
    // in the field, in the active window.
    void noticeReturnsTheFocus() {
        KeyEdit* a = fx->Edit(1);
        a->setFocus();
        Steps steps({
            {"type x into A", [&] { return Xdo({"type", "x"}); }},
            {"the notice is the active window",
             [&] {
                 QWidget* box = QApplication::activeModalWidget();
                 return Shown(box) && QApplication::activeWindow() == box;
             }},
            {"Enter", [&] { return Xdo({"key", "Return"}); }},
            {"the notice goes", [&] { return !QApplication::activeModalWidget(); }},
        });
        QTRY_VERIFY_WITH_TIMEOUT(steps.Finished(), 60000);
        QVERIFY2(steps.failed.isEmpty(), qPrintable(steps.failed));
        QTRY_COMPARE(QApplication::activeWindow(), fx->form.get());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(a));
        QCOMPARE(a->text(), QStringLiteral("4"));
    }

    // Close and Alt+C during a command cancel it and close the window at once.
    void closeDuringACommand_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click on Close") << false;
        QTest::newRow("Alt+C") << true;
    }
    void closeDuringACommand() {
        QFETCH(bool, byKey);
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "", "2147483647");
        Steps steps({
            {"click Вычислить интеграл", [&] { return Click(fx->Button("Button2")); }},
            {"the progress box shows", [&] { return Shown(ProgressBox()); }},
            {"Close", [&] { return byKey ? Xdo({"key", "alt+c"}) : Click(fx->Button("BitBtn1")); }},
            {"the window closes", [&] { return !fx->form->isVisible(); }},
        });
        QTRY_VERIFY_WITH_TIMEOUT(steps.Finished(), 60000);
        QVERIFY2(steps.failed.isEmpty(), qPrintable(steps.failed));
        QCOMPARE(fx->Label("Label5")->text(), QString());
    }

    // A long error text, as a paste into A gives: the box is as large as
    // its text needs, up to the screen, and OK shows on the screen. The
    // text and the label's accessible name are the message as it stands.
    void longErrorTextBox_data() {
        QTest::addColumn<int>("length");
        for (const int length : {3000, 6000, 12000, 32767}) QTest::addRow("%d characters", length) << length;
    }
    void longErrorTextBox() {
        QFETCH(int, length);
        const QString field = QString(length - 1, u'1') + u'-';
        fx->Edit(1)->setText(field);
        const QString expected = u'\'' + field + QStringLiteral("' is not a valid floating point value.");
        QRect frame, ok, area, label;
        QSize needed;
        QString text, name;
        bool okShows = false;
        Steps steps({
            {"click Аппроксимировать", [&] { return Click(fx->Button("Button1")); }},
            {"the error box shows",
             [&] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 if (!Shown(box)) return false;
                 const QLabel* l = MessageTextLabel(*box);
                 if (!l) return true;  // fails below
                 text = l->text();
                 name = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(l))->text(QAccessible::Name);
                 label = QRect(l->mapToGlobal(QPoint(0, 0)), l->size());
                 needed = QSize(l->width(), l->heightForWidth(l->width()));
                 frame = box->frameGeometry();
                 QAbstractButton* button = box->button(QMessageBox::Ok);
                 ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
                 okShows = button->isVisible() && box->rect().contains(QRect(button->mapTo(box, QPoint(0, 0)), button->size()));
                 area = box->screen()->availableGeometry();
                 return true;
             }},
            {"Enter", [&] { return Xdo({"key", "Return"}); }},
            {"the box goes", [&] { return !QApplication::activeModalWidget(); }},
        });
        QTRY_VERIFY_WITH_TIMEOUT(steps.Finished(), 60000);
        QVERIFY2(steps.failed.isEmpty(), qPrintable(steps.failed));
        const auto shape = [](const QRect& r) { return QString("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()); };
        QVERIFY2(area.contains(frame), qPrintable(shape(frame)));
        QVERIFY2(okShows && area.contains(ok), qPrintable(shape(ok)));
        QVERIFY2(frame.width() >= label.width() && label.width() > area.width() / 3, qPrintable(shape(label)));
        QVERIFY2(label.height() >= needed.height(), qPrintable(QString("%1 < %2").arg(label.height()).arg(needed.height())));
        QCOMPARE(text, expected);
        QCOMPARE(name, expected);
    }
};

UI_TEST_MAIN(X11Test)
#include "X11Test.moc"
