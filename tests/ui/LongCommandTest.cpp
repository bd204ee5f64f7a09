// Input during a long command: kept, and handled in order once the command
// has ended; only the progress box's own Esc, Cancel and close control reach
// the box. The progress box itself: its form and what its bar counts.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "platform/Background.h"
#include "numerics/Gauss_Krist_3.h"
#include "platform/KeptInput.h"
#include "platform/Memory.h"
#include "ui/DividedDifferences.h"
#include "ui/ErrorByNodes.h"
#include "function/SourceFunc.h"
#include "platform/TextConvert.h"
#include "platform/NumberText.h"
#include "UiTest.h"
#include "WindowSteps.h"

class LongCommandTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(OpenWindow());
        SetDecimalSeparator('.');
    }
    void cleanup() {
        KeptInput::SetTypedAheadTime(0);
        CloseWindow();
    }

    // Enter, Enter, Enter from Edit4 runs both commands, also when the third
    // Enter comes while the first command runs, before or after its box shows.
    void enterChainRunsBothCommands_data() {
        QTest::addColumn<bool>("afterTheBox");
        QTest::newRow("third Enter before the box") << false;
        QTest::newRow("third Enter to the box") << true;
    }
    void enterChainRunsBothCommands() {
        QFETCH(bool, afterTheBox);
        BackgroundWork::SetDelay(afterTheBox ? 0 : 60000);
        // Sent as soon as the box is seen, which under a sanitizer on a busy
        // machine can be more than the half second a key still counts as
        // typed ahead: the test's own slowness is no part of what it tests.
        KeptInput::SetTypedAheadTime(60000);
        fx->SetFields("4", "7", "50", "2000000");
        fx->Edit(4)->setFocus();
        QTest::keyClick(fx->Edit(4), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), fx->Button("Button1"));
        During third([&] {
            QProgressDialog* box = ProgressBox();
            if (afterTheBox != bool(box)) return false;
            QWidget* to = box ? (box->focusWidget() ? box->focusWidget() : box) : QApplication::focusWidget();
            QTest::keyClick(to, Qt::Key_Return);
            return true;
        });
        QTest::keyClick(fx->Button("Button1"), Qt::Key_Return);
        QVERIFY(third.done);
        QCOMPARE(fx->Series(1)->Count(), size_t(2000001));
        QTRY_COMPARE(fx->Label("Label5")->text(), IntegralLabel("4", "7", 2000000));
        QCOMPARE(fx->Series(1)->Count(), size_t(2000001));
        QCOMPARE(rec->boxes.size(), size_t(0));
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button2"));
    }

    // A click into a field and keys typed during the command arrive after
    // it, in order: the click puts the focus in the field (after the command
    // moved it to Button2), the digits go into it, the letter shows its notice.
    void clickAndKeysArriveAfterTheCommand() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "50", "2000000");
        KeyEdit* edit = fx->Edit(3);
        During typing([&] {
            if (!ProgressBox()) return false;
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1x2"));
            return true;
        });
        fx->Button("Button1")->setFocus();
        QTest::keyClick(fx->Button("Button1"), Qt::Key_Return);
        QVERIFY(typing.done);
        QCOMPARE(fx->Series(1)->Count(), size_t(2000001));
        QCOMPARE(edit->text(), QStringLiteral("50"));  // nothing yet
        QTRY_COMPARE(edit->text(), QStringLiteral("5012"));
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].text, QStringLiteral("Вводить можно только цифры!"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    }

    // A kept Enter that runs the next command: the input kept behind it
    // waits until that command has ended too, and then arrives in order.
    void inputBehindAReplayedCommandWaitsForIt() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "50", "2000000");
        KeyEdit* edit = fx->Edit(3);
        // QTest's mouse clock moves 1 ms an event: without a pause the click
        // would pair with the last test's into a double click.
        QTest::mouseMove(edit, QPoint(1, 1), 500);
        During typing([&] {
            QProgressDialog* box = ProgressBox();
            if (!box) return false;
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
            return true;
        });
        fx->Button("Button1")->setFocus();
        QTest::keyClick(fx->Button("Button1"), Qt::Key_Return);
        QVERIFY(typing.done);
        bool sawIntegral = false;
        QString early;
        During watch([&] {
            if (!ProgressBox()) return false;
            sawIntegral = true;
            if (edit->text() != QStringLiteral("50")) early = edit->text();
            return false;
        });
        QTRY_COMPARE(fx->Label("Label5")->text(), IntegralLabel("4", "7", 2000000));
        QTRY_COMPARE(edit->text(), QStringLiteral("501"));
        QVERIFY(sawIntegral);
        QCOMPARE(early, QString());
        QCOMPARE(rec->boxes.size(), size_t(0));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    }

    // Enter typed to the box waits for the window; Esc cancels. The Enter
    // then presses Button2 again, which by then integrates over few steps.
    void escCancelsEnterDoesNot() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "", "2147483647");
        int ticks = 0;
        During keys([&] {
            QProgressDialog* box = ProgressBox();
            if (!box) return false;
            if (++ticks == 1) {
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
                return false;
            }
            if (ticks < 5) return false;  // still running after the Enter
            fx->Edit(4)->setText("1000");
            QTest::keyClick(box, Qt::Key_Escape);
            return true;
        });
        fx->Button("Button2")->setFocus();
        QTest::keyClick(fx->Button("Button2"), Qt::Key_Return);
        QVERIFY(keys.done);
        QCOMPARE(fx->Label("Label5")->text(), QString());
        QTRY_COMPARE(fx->Label("Label5")->text(), IntegralLabel("4", "7", 1000));
        QCOMPARE(rec->boxes.size(), size_t(0));
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button2"));
    }

    // Space or Enter on the box's focused "Отмена", once the box has been
    // seen, cancels as a click does, and the key is not kept: nothing runs
    // again after the command, not even once a later Esc has come to the
    // window. (Sooner it was typed ahead: enterChainRunsBothCommands.)
    void spaceOrEnterOnCancel_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void spaceOrEnterOnCancel() {
        QFETCH(int, key);
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "", "2147483647");
        QString focused;
        bool sent = false, stillRunning = false;
        QElapsedTimer sinceKey, sinceBox;
        During keys([&] {
            QProgressDialog* box = ProgressBox();
            if (!box || !box->isVisible()) return false;
            if (!sinceBox.isValid()) sinceBox.start();
            if (sinceBox.elapsed() < 1000) return false;
            QPushButton* cancel = box->findChild<QPushButton*>();
            if (sent) {
                // Still running a while after the key: it did not cancel.
                if (sinceKey.elapsed() < 2000) return false;
                stillRunning = true;
                cancel->click();
                return true;
            }
            cancel->setFocus();
            if (box->focusWidget() != cancel) focused = QStringLiteral("Отмена does not take the focus");
            QTest::keyClick(cancel, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            sent = true;
            sinceKey.start();
            return false;
        });
        fx->Button("Button2")->setFocus();
        QTest::keyClick(fx->Button("Button2"), Qt::Key_Return);
        QVERIFY(sent);
        QCOMPARE(focused, QString());
        QVERIFY2(!stillRunning, "the key did not cancel");
        QVERIFY(!ProgressBox());
        QCOMPARE(fx->Label("Label5")->text(), QString());
        QCOMPARE(KeptInput::Instance().Empty(), true);
        QTest::keyClick(fx->Button("Button2"), Qt::Key_Escape);
        QCOMPARE(fx->Label("Label5")->text(), QString());
        QVERIFY(!ProgressBox());
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // Enter held on "Отмена" repeats as a release and a press at one time,
    // marked, on the box and then on the window: none of them runs the
    // command again. A press at a time of its own is new even when marked as
    // a repeat, with no release before it: so Qt 6.8 delivers a fresh press
    // on a busy window, the held key's last release lost.
    void freshPressAfterAHeldCancelKey() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "", "2147483647");
        quint64 time = 1000;
        auto key = [&time](QWidget* to, QEvent::Type type, bool repeat) {
            QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QString(), repeat);
            event.setTimestamp(time);
            QApplication::sendEvent(to, &event);
        };
        auto repeats = [&](QWidget* to) {
            for (int i = 0; i < 3; ++i) {
                time += 40;
                key(to, QEvent::KeyRelease, true);
                key(to, QEvent::KeyPress, true);
            }
        };
        QElapsedTimer sinceBox;
        During held([&] {
            QProgressDialog* box = ProgressBox();
            if (!box) return false;
            if (!sinceBox.isValid()) sinceBox.start();
            if (sinceBox.elapsed() < 1000) return false;
            QPushButton* cancel = box->findChild<QPushButton*>();
            cancel->setFocus();
            key(cancel, QEvent::KeyPress, false);
            repeats(cancel);
            return true;
        });
        fx->Button("Button2")->setFocus();
        QTest::keyClick(fx->Button("Button2"), Qt::Key_Return);
        QVERIFY(held.done);
        QTRY_VERIFY(KeptInput::Instance().Idle());
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button2"));
        repeats(fx->Button("Button2"));
        QVERIFY(!ProgressBox());
        QCOMPARE(fx->Label("Label5")->text(), QString());
        fx->SetFields("4", "7", "", "1000");
        time += 100;
        key(fx->Button("Button2"), QEvent::KeyPress, true);
        QTRY_COMPARE(fx->Label("Label5")->text(), IntegralLabel("4", "7", 1000));
        key(fx->Button("Button2"), QEvent::KeyRelease, false);
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // Keys typed into a study window while the main window runs a command
    // wait for it, as the main window's do: then Esc closes the window and
    // Ctrl+C copies its table.
    void studyWindowKeysWaitForTheCommand_data() {
        QTest::addColumn<bool>("errorByNodes");
        QTest::addColumn<bool>("copy");
        QTest::newRow("Разделённые разности, Esc") << false << false;
        QTest::newRow("Разделённые разности, Ctrl+C") << false << true;
        QTest::newRow("Погрешность по числу узлов, Esc") << true << false;
        QTest::newRow("Погрешность по числу узлов, Ctrl+C") << true << true;
    }
    void studyWindowKeysWaitForTheCommand() {
        QFETCH(bool, errorByNodes);
        QFETCH(bool, copy);
        QApplication::setQuitOnLastWindowClosed(false);
        fx->SetFields("4", "7", "6", "100");
        fx->Button("Button1")->click();
        fx->Chart1()->MenuItem(errorByNodes ? QStringLiteral("Погрешность по числу узлов…")
                                            : QStringLiteral("Разделённые разности…"))->trigger();
        QWidget* study = errorByNodes ? static_cast<QWidget*>(fx->form->ErrorByNodes)
                                      : static_cast<QWidget*>(fx->form->DividedDifferences);
        QVERIFY(study && study->isVisible());
        QWidget* table = study->findChild<QWidget*>(QStringLiteral("Table"));
        QApplication::clipboard()->clear();
        BackgroundWork::SetDelay(0);
        fx->Edit(4)->setText("2147483647");
        bool sent = false, early = false;
        During keys([&] {
            QProgressDialog* box = ProgressBox();
            if (!box) return false;
            if (!sent) {
                // The user goes to the window and types there.
                study->activateWindow();
                table->setFocus();
                QTest::keyClick(table, copy ? Qt::Key_C : Qt::Key_Escape, copy ? Qt::ControlModifier : Qt::NoModifier);
                sent = true;
                return false;
            }
            early = !study->isVisible() || !QApplication::clipboard()->text().isEmpty();
            box->findChild<QPushButton*>()->click();
            return true;
        });
        fx->Button("Button2")->click();
        QVERIFY(keys.done);
        QVERIFY(!early);
        if (copy) {
            QTRY_VERIFY(!QApplication::clipboard()->text().isEmpty());
            const QByteArray text = errorByNodes ? fx->form->ErrorByNodes->TableText() : fx->form->DividedDifferences->TableText();
            QCOMPARE(QApplication::clipboard()->text().toUtf8(), text);
            QVERIFY(study->isVisible());
        } else {
            QTRY_VERIFY(!study->isVisible());
        }
        QTRY_VERIFY(KeptInput::Instance().Idle());
        QCOMPARE(rec->boxes.size(), size_t(0));
        delete fx->form->ErrorByNodes;
        fx->form->ErrorByNodes = nullptr;
        delete fx->form->DividedDifferences;
        fx->form->DividedDifferences = nullptr;
    }

    // The box is fixed, without minimise and maximise buttons, as wide as its caption; its bar counts
    // the points the chart holds, not the samples computed ahead of them.
    void progressBoxFormAndCount() {
        BackgroundWork::SetDelay(0);
        constexpr int M = 20000000;
        fx->SetFields("4", "7", "50", QString::number(M));
        int checks = 0;
        QString mismatch;
        During watch([&] {
            QProgressDialog* box = ProgressBox();
            if (!box) return false;
            const Qt::WindowFlags flags = box->windowFlags();
            if (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) mismatch = "min/max button";
            if (!(flags & Qt::WindowCloseButtonHint)) mismatch = "no close button";
            if (box->minimumSize() != box->maximumSize()) mismatch = "resizable";
            if (box->width() < CaptionWidth(box->windowTitle())) mismatch = "narrower than its caption";
            const int drawn = int(fx->Series(1)->Count() * 1000 / (uint64_t(M) + 1));
            if (box->value() != drawn)
                mismatch = QString("bar %1 against %2 drawn").arg(box->value()).arg(drawn);
            ++checks;
            return !mismatch.isEmpty();
        });
        fx->Button("Button1")->setFocus();
        QTest::keyClick(fx->Button("Button1"), Qt::Key_Return);
        QCOMPARE(mismatch, QString());
        QVERIFY(checks > 0);
        QCOMPARE(fx->Series(1)->Count(), size_t(M) + 1);
    }

    // Once a second of work tells the pace, the box tells the time left.
    void progressBoxShowsTheTimeLeft() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "", "2147483647");
        QString text;
        During watch([&] {
            QProgressDialog* box = ProgressBox();
            if (!box) return false;
            text = box->labelText();
            if (!text.contains(QStringLiteral("Осталось примерно"))) return false;
            box->findChild<QPushButton*>()->click();
            return true;
        });
        fx->Button("Button2")->setFocus();
        QTest::keyClick(fx->Button("Button2"), Qt::Key_Return);
        QVERIFY(watch.done);
        QVERIFY2(QRegularExpression(QStringLiteral("Осталось примерно \\d+ (ч \\d+ мин|мин \\d+ с|с)$")).match(text).hasMatch(),
                 qPrintable(text));
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // The window's close control, Close, its key Alt+C and C typed on a
    // button during a command cancel it and close the window at once: the
    // window goes while the command, of 2^31 - 1 steps, is far from done,
    // and it leaves no result and no box.
    void closeDuringACommandClosesPromptly_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("the window's close control") << 0;
        QTest::newRow("click on Close") << 1;
        QTest::newRow("Alt+C in the window") << 2;
        QTest::newRow("Alt+C to the box") << 3;
        QTest::newRow("C on a button") << 4;
    }
    void closeDuringACommandClosesPromptly() {
        QFETCH(int, how);
        QApplication::setQuitOnLastWindowClosed(false);
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "", "2147483647");
        During close([&] {
            QProgressDialog* box = ProgressBox();
            if (!box) return false;
            QAbstractButton* button = fx->Button("BitBtn1");
            if (how == 0) {
                QCloseEvent event;
                QApplication::sendEvent(fx->form->windowHandle(), &event);  // as the window system sends it
            }
            if (how == 1) QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            if (how == 2) QTest::keyClick(fx->Button("Button2"), Qt::Key_C, Qt::AltModifier);
            if (how == 3) QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_C, Qt::AltModifier);
            if (how == 4) QTest::keyClick(fx->Button("Button2"), Qt::Key_C);
            return true;
        });
        fx->Button("Button2")->setFocus();
        QTest::keyClick(fx->Button("Button2"), Qt::Key_Return);
        QVERIFY(close.done);
        QTRY_VERIFY(!fx->form->isVisible());
        QCOMPARE(fx->Label("Label5")->text(), QString());
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // A kept click acts as a live click then: it places the caret where it
    // was made and selects nothing, also when it came on the heels of
    // another press at the same place; the keys after it insert there.
    void keptClickPlacesTheCaret() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "", "2147483647");
        KeyEdit* edit = fx->Edit(2);
        QTest::mouseMove(edit, QPoint(1, 1), 500);
        const QPoint end(edit->width() - 4, edit->height() / 2);
        int ticks = 0;
        During typing([&] {
            QProgressDialog* box = ProgressBox();
            if (!box) return false;
            if (++ticks == 1) {
                // Through the window, as a window system delivers it.
                QTest::mouseClick(fx->form->windowHandle(), Qt::LeftButton, {}, edit->mapTo(fx->form.get(), end));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
                return false;
            }
            box->findChild<QPushButton*>()->click();
            return true;
        });
        fx->Button("Button2")->setFocus();
        QTest::keyClick(fx->Button("Button2"), Qt::Key_Return);
        QVERIFY(typing.done);
        QTRY_COMPARE(edit->text(), QStringLiteral("71"));
        QCOMPARE(edit->selectedText(), QString());
        QCOMPARE(edit->cursorPosition(), 2);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    }

    // The kept keys go through the window system's entry point: a key that
    // is a mnemonic presses its button, a digit is typed into the focused
    // field. Fails when a Qt release changes that entry point.
    void keptKeysTakeTheShortcutsToo() {
        QApplication::setQuitOnLastWindowClosed(false);
        fx->Edit(3)->setFocus();
        fx->Edit(3)->setCursorPosition(1);
        KeptInput::DeliverKey(fx->form.get(), QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5")));
        KeptInput::DeliverKey(fx->form.get(), QKeyEvent(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5")));
        QCOMPARE(fx->Edit(3)->text(), QStringLiteral("65"));
        KeptInput::DeliverKey(fx->form.get(), QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::AltModifier, QStringLiteral("c")));
        KeptInput::DeliverKey(fx->form.get(), QKeyEvent(QEvent::KeyRelease, Qt::Key_C, Qt::AltModifier, QStringLiteral("c")));
        QTRY_VERIFY(!fx->form->isVisible());
    }
};

UI_TEST_MAIN(LongCommandTest)
#include "LongCommandTest.moc"
