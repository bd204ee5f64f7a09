// What screen readers are told beyond Qt's own: the fields' text in one run
// of attributes, the status line that says the readout and the integral, the
// window giving way to its menus, buttons named by their text, the menu keys,
// and Tab out of the study windows' tables.
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "ui/Convergence.h"
#include "ui/DividedDifferences.h"
#include "ui/ErrorByNodes.h"
#include "UiTest.h"
#include "WindowSteps.h"

namespace {

QAccessibleInterface* Iface(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// The text as Orca puts it together from the runs of attributes: a run asked
// for at each offset from where the last one ended, the runs (all of one
// language) joined, and the text cut from the first start to the last end.
QString ReadByRuns(QAccessibleTextInterface* text) {
    int from = -1, to = -1;
    for (int offset = 0; offset < text->characterCount();) {
        int start = 0, end = 0;
        text->attributes(offset, &start, &end);
        if (from < 0) from = std::max(start, offset);
        to = end;
        offset = std::max(end, offset + 1);
    }
    return from < 0 ? QString() : text->text(from, to);
}

// The message in the status line of `window`, or nothing before its first.
QString StatusMessage(QWidget* window) {
    QAccessibleInterface* frame = Iface(window);
    for (int i = 0; i < frame->childCount(); ++i) {
        QAccessibleInterface* status = frame->child(i);
        if (!status || status->role() != QAccessible::StatusBar) continue;
        QAccessibleInterface* message = status->child(0);
        if (!message || message->role() != QAccessible::Notification || message->parent() != status ||
            status->parent() != frame || frame->indexOfChild(status) != i)
            return QStringLiteral("(a status line out of order)");
        return message->text(QAccessible::Name);
    }
    return QString();
}

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

}  // namespace

class AccessibilityTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        delete fx->form->ErrorByNodes;
        fx->form->ErrorByNodes = nullptr;
        delete fx->form->DividedDifferences;
        fx->form->DividedDifferences = nullptr;
        CloseWindow();
    }

    // Qt 6.4's line edit gives an empty run at each offset, and Orca read
    // 100 as "10" and 4 as nothing.
    void fieldsReadWhole_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("M = 100") << 4 << "100";
        QTest::newRow("A = 4") << 1 << "4";
        QTest::newRow("A = -1,5") << 1 << "-1,5";
        QTest::newRow("n empty") << 3 << "";
    }
    void fieldsReadWhole() {
        QFETCH(int, field);
        QFETCH(QString, text);
        KeyEdit* edit = fx->Edit(field);
        edit->setText(text);
        QAccessibleInterface* iface = Iface(edit);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().editable);
        QCOMPARE(iface->text(QAccessible::Value), text);
        QAccessibleTextInterface* t = iface->textInterface();
        QVERIFY(t);
        QCOMPARE(t->characterCount(), int(text.size()));
        QCOMPARE(ReadByRuns(t), text);
        edit->selectAll();
        int start = -1, end = -1;
        t->selection(0, &start, &end);
        QCOMPARE(t->selectionCount(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty()) QCOMPARE(QPair(start, end), QPair(0, int(text.size())));
        QCOMPARE(t->cursorPosition(), edit->cursorPosition());
    }

    // A screen reader's edits: an empty range deletes nothing, a replace
    // takes the range's place.
    void fieldsEditedByAReader() {
        KeyEdit* edit = fx->Edit(4);
        edit->setText(QStringLiteral("100"));
        QAccessibleEditableTextInterface* e = Iface(edit)->editableTextInterface();
        QVERIFY(e);
        e->deleteText(1, 1);
        QCOMPARE(edit->text(), QStringLiteral("100"));
        e->replaceText(0, 1, QStringLiteral("5"));
        QCOMPARE(edit->text(), QStringLiteral("500"));
        e->insertText(3, QStringLiteral("0"));
        QCOMPARE(edit->text(), QStringLiteral("5000"));
        e->deleteText(0, 2);
        QCOMPARE(edit->text(), QStringLiteral("00"));
    }

    // The chart never has the focus: the readout, as the keys and the mouse
    // move it, and the integral are said through the window's status line.
    void readoutAndIntegralAreSaid() {
        QCOMPARE(StatusMessage(fx->form.get()), QString());
        fx->Button("Button1")->click();
        Chart* chart = fx->Chart1();
        QTest::keyClick(fx->Edit(1), Chart::kMenuKey);
        QTRY_VERIFY(chart->ContextMenu()->isVisible());
        QVERIFY(chart->ReadoutShown());
        // Opening says the menu's item, not the readout.
        QCOMPARE(StatusMessage(fx->form.get()), QString());
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_PageDown, Qt::Key_Left}) {
            const QString before = chart->ReadoutText();
            QTest::keyClick(chart->ContextMenu(), key);
            QVERIFY(chart->ReadoutText() != before);
            QCOMPARE(StatusMessage(fx->form.get()), chart->ReadoutText());
        }
        QTest::keyClick(chart->ContextMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!chart->ContextMenu()->isVisible());

        const QRect plot = chart->axisRect()->rect();
        MoveMouse(chart, plot.center() - QPoint(plot.width() / 4, 0));
        QVERIFY(chart->ReadoutShown());
        QCOMPARE(StatusMessage(fx->form.get()), chart->ReadoutText());

        fx->Button("Button2")->click();
        QVERIFY(fx->Label("Label5")->text().startsWith(QStringLiteral("Интеграл= ")));
        QCOMPARE(StatusMessage(fx->form.get()), fx->Label("Label5")->text());
    }

    // While a menu is open the window is not the active one for screen
    // readers; Qt tells them it is, and Orca announced "Form1 frame".
    void windowGivesWayToItsMenus() {
        QAccessibleInterface* frame = Iface(fx->form.get());
        QCOMPARE(frame->role(), QAccessible::Window);
        QVERIFY(frame->state().active);
        Chart* chart = fx->Chart1();
        QTest::keyClick(fx->Edit(1), Chart::kMenuKey);
        QTRY_VERIFY(chart->ContextMenu()->isVisible());
        QVERIFY(!frame->state().active);
        QTest::keyClick(chart->ContextMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!chart->ContextMenu()->isVisible());
        QVERIFY(frame->state().active);
    }

    // Every button's spoken name holds the text it shows; the close
    // button's letter is its accelerator.
    void buttonsNamedByTheirText() {
        fx->Chart1()->MenuItem(QStringLiteral("Разделённые разности…"))->trigger();
        fx->SetFields("4", "7", "6", "100");
        fx->Chart1()->MenuItem(QStringLiteral("Погрешность по числу узлов…"))->trigger();
        fx->form->findChild<QAction*>(QStringLiteral("ConvergenceItem"))->trigger();
        QList<QWidget*> windows{fx->form.get(), fx->form->DividedDifferences, fx->form->ErrorByNodes};
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TConvergenceForm*>(w) && w->isVisible()) windows << w;
        QCOMPARE(windows.size(), 4);
        int buttons = 0;
        for (QWidget* window : windows) {
            QVERIFY(window);
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
                const QString shown = QString(b->text()).remove(u'&');
                if (shown.isEmpty()) continue;
                const QString name = Iface(b)->text(QAccessible::Name);
                QVERIFY2(name.contains(shown), qPrintable(name + QStringLiteral(" / ") + shown));
                ++buttons;
            }
        }
        QVERIFY(buttons >= 9);
        QAbstractButton* close = fx->Button("BitBtn1");
        QCOMPARE(close->text(), QStringLiteral("&Close"));
        QCOMPARE(Iface(close)->text(QAccessible::Accelerator),
                 QKeySequence(Qt::ALT | Qt::Key_C).toString(QKeySequence::NativeText));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TConvergenceForm*>(w)) w->close();
    }

    // Shift+F10 and the Menu key open the focused control's menu with its
    // first item current, which a screen reader reads as the menu opens.
    void menuKeys_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("shiftF10");
        QTest::addColumn<QString>("first");  // the current item, where the menu is the window's
        QTest::newRow("Shift+F10 on A") << "Edit1" << true << "";
        QTest::newRow("the Menu key on A") << "Edit1" << false << "";
        QTest::newRow("Shift+F10 on Вычислить интеграл") << "Button2" << true << "Сходимость…";
        QTest::newRow("the Menu key on Вычислить интеграл") << "Button2" << false << "Сходимость…";
    }
    void menuKeys() {
        QFETCH(QString, control);
        QFETCH(bool, shiftF10);
        QFETCH(QString, first);
        auto* w = fx->form->findChild<QWidget*>(control);
        w->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w);
        if (shiftF10) {
            QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // What the window system sends for the Menu key.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, w->rect().center(), w->mapToGlobal(w->rect().center()));
            QApplication::sendEvent(w, &menuKey);
        }
        QTRY_VERIFY(OpenMenu());
        QMenu* menu = OpenMenu();
        QAction* current = menu->activeAction();
        QVERIFY(current);
        QVERIFY(current->isEnabled() && !current->isSeparator());
        const QList<QAction*> items = menu->actions();
        QVERIFY(std::none_of(items.begin(), items.begin() + items.indexOf(current),
                             [](QAction* a) { return a->isEnabled() && !a->isSeparator() && a->isVisible(); }));
        if (!first.isEmpty()) QCOMPARE(current->text(), first);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!OpenMenu());
        QCOMPARE(QApplication::focusWidget(), w);
        QVERIFY(!fx->Chart1()->ContextMenu()->isVisible());
    }

    // Tab and Shift+Tab leave the study windows' tables for their buttons;
    // Ctrl+Tab too, as it leaves any control that takes Tab itself.
    void tabLeavesTheTables_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("modifiers");
        for (const char* window : {"convergence", "divided differences", "error by nodes"}) {
            QTest::addRow("%s, Tab", window) << window << int(Qt::NoModifier);
            QTest::addRow("%s, Shift+Tab", window) << window << int(Qt::ShiftModifier);
            QTest::addRow("%s, Ctrl+Tab", window) << window << int(Qt::ControlModifier);
            QTest::addRow("%s, Ctrl+Shift+Tab", window) << window << int(Qt::ControlModifier | Qt::ShiftModifier);
        }
    }
    void tabLeavesTheTables() {
        QFETCH(QString, window);
        QFETCH(int, modifiers);
        BackgroundWork::SetDelay(60000);  // no progress box to take the focus
        QWidget* w = nullptr;
        if (window == "convergence") {
            fx->form->findChild<QAction*>(QStringLiteral("ConvergenceItem"))->trigger();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<TConvergenceForm*>(top) && top->isVisible()) w = top;
        } else if (window == "divided differences") {
            fx->Chart1()->MenuItem(QStringLiteral("Разделённые разности…"))->trigger();
            w = fx->form->DividedDifferences;
        } else {
            fx->Chart1()->MenuItem(QStringLiteral("Погрешность по числу узлов…"))->trigger();
            w = fx->form->ErrorByNodes;
        }
        QVERIFY(w);
        const QPointer<QWidget> study(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* table = w->findChild<QTableWidget*>(QStringLiteral("Table"));
        table->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(table));
        QTest::keyClick(table, Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now && now != table && w->isAncestorOf(now));
        // The divided differences have the box of the Chebyshev nodes after the table.
        const QString next = window == "divided differences" ? QStringLiteral("ChebyshevBox") : QStringLiteral("CopyButton");
        QCOMPARE(now->objectName(), modifiers & Qt::ShiftModifier ? QStringLiteral("CloseWindowButton") : next);
        if (window == "convergence" && study) study->close();
    }
};

UI_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
