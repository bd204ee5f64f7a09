// The real notice and error boxes, the focus after them, and the central
// fault handler.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <ctime>
#include <functional>

#include "platform/TextConvert.h"
#include "UiTest.h"
#include "platform/QtInternals.h"

namespace {

// Drives real modal boxes from inside their own event loops. A test first arms WhenBoxShows, then
// does what opens the box; that call blocks until the armed timer has found the box, copied its
// properties into a SeenBox and closed it, and only then do the test's checks run. Checks thus
// work on the copies, as the box itself may be gone by then. The last tests need no open box: they
// send events straight to an object or the application and look at what the handlers did.
struct SeenBox {
    bool seen = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool okIsDefaultAndEscape = false;
    bool modal = false;
    bool centred = false;
    bool labelWithinHalfScreen = false;
};

// Once the box is up: reads it, then ends it with `close` (a click on OK by
// default, or a key).
void WhenBoxShows(SeenBox& seen, std::function<void(QMessageBox*)> close = {}) {
    // Polling is needed because the box appears later, inside a call that does not return while it
    // is open. `seen` is held by reference and must outlive the timer, so arm this only when a box
    // is sure to follow.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [&seen, timer, close] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        // Stopped before `close` runs, so that the box is handled once even if `close` leaves it
        // open for a while, and so that polling adds nothing to the processor time measured there.
        // Deletion is deferred because this is the timer's own slot.
        timer->stop();
        timer->deleteLater();
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = int(box->buttons().size());
        seen.okIsDefaultAndEscape = box->defaultButton() == box->button(QMessageBox::Ok) &&
                                    box->escapeButton() == box->button(QMessageBox::Ok);
        seen.modal = box->windowModality() == Qt::ApplicationModal;
        const QRect screen = box->screen()->availableGeometry();
        // Two pixels of slack, both axes added together, allow for the rounding of the centres of
        // odd and even sizes.
        seen.centred = (box->frameGeometry().center() - screen.center()).manhattanLength() <= 2;
        const QLabel* label = MessageTextLabel(*box);
        seen.labelWithinHalfScreen = label && label->width() <= box->screen()->geometry().width() / 2;
        if (close)
            close(box);
        else
            box->button(QMessageBox::Ok)->click();
    });
    timer->start();
}

// The processor time this process has used, all its threads.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class Thrower : public QObject {
protected:
    bool event(QEvent* e) override {
        // Only a User event throws, so the other events an object receives pass as usual.
        if (e->type() == QEvent::User) throw EZeroDivide();
        return QObject::event(e);
    }
};

}  // namespace

class BoxTest : public WindowTest {
    Q_OBJECT
private slots:
    // The tests here need real boxes; the one that wants them recorded instead makes its own
    // BoxRecorder.
    void init() { QVERIFY(OpenWindow(false)); }
    void cleanup() { CloseWindow(); }

    void noticeBoxShownAndClosed() {
        fx->Edit(1)->clear();
        SeenBox seen;
        WhenBoxShows(seen);
        // Returns only after the box has been closed, so `seen` is filled in by the next line.
        QTest::mouseClick(fx->Button("Button1"), Qt::LeftButton);
        QVERIFY(seen.seen);
        QCOMPARE(seen.title, Application::Title());
        QCOMPARE(seen.text, QStringLiteral("Ошибка ввода данных!\nВсе поля должны быть заполнены!"));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, 1);
        QVERIFY(seen.okIsDefaultAndEscape);
        QVERIFY(seen.modal);
        QVERIFY(seen.centred);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void longNoticeWrapsAtHalfTheScreen() {
        SeenBox seen;
        WhenBoxShows(seen, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        // Forty words of six characters, 240 in all, with spaces to wrap at.
        ShowMessage(QString(40, u' ').replace(u' ', QStringLiteral("слово ")));
        QVERIFY(seen.seen);
        QVERIFY(seen.labelWithinHalfScreen);
        QVERIFY(seen.centred);
    }

    void errorBoxShownAndClosed() {
        fx->Edit(1)->setText(QStringLiteral("abc"));
        SeenBox seen;
        WhenBoxShows(seen, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::mouseClick(fx->Button("Button1"), Qt::LeftButton);
        QVERIFY(seen.seen);
        QCOMPARE(seen.title, Application::Title());
        QCOMPARE(seen.text, QStringLiteral("'abc' is not a valid floating point value."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, 1);
        QVERIFY(fx->form->isVisible());
    }

    void longErrorTextFullyVisible() {
        // 124 characters with no space among them, so wrapping at words cannot help; the minus at
        // the end makes it no number.
        const QString field = QStringLiteral("0,") + QString(120, u'0') + QStringLiteral("1-");
        const QString expected = u'\'' + field + QStringLiteral("' is not a valid floating point value.");
        fx->Edit(1)->setText(field);
        QString shown;
        QRect label, box, screen;
        int neededHeight = 0, widestWord = 0;
        auto read = [&](QMessageBox* b) {
            QLabel* l = MessageTextLabel(*b);
            // OK is still clicked, or the click that opened the box would never return; `shown`
            // stays empty and the text comparison reports it.
            if (!l) return b->button(QMessageBox::Ok)->click();  // fails below
            shown = l->text();
            label = QRect(l->mapTo(b, QPoint(0, 0)), l->size());
            box = b->rect();
            screen = b->screen()->geometry();
            // The height of a wrapping label depends on the width it was given, so its size hint
            // would not tell whether the text is cut off.
            neededHeight = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
            // The pieces left between spaces and line feeds cannot be broken further, so the
            // widest of them decides whether the label is wide enough.
            for (const QString& word : shown.split(QRegularExpression(QStringLiteral("[ \n]"))))
                widestWord = std::max(widestWord, l->fontMetrics().horizontalAdvance(word));
            b->button(QMessageBox::Ok)->click();
        };
        SeenBox seen;
        WhenBoxShows(seen, read);
        QTest::mouseClick(fx->Button("Button1"), Qt::LeftButton);
        QVERIFY(seen.seen);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        // Every character is there, the text only broken into lines ...
        QCOMPARE(QString(shown).remove(u'\n'), expected);
        // ... each of which fits the label, which fits the box and the screen.
        QVERIFY2(widestWord <= label.width(), qPrintable(QString("%1 > %2").arg(widestWord).arg(label.width())));
        QVERIFY(label.height() >= neededHeight);
        QVERIFY(box.contains(label));
        QVERIFY(box.width() <= screen.width());
    }

    // A box that is open waits for its user and for nothing else.
    void openBoxTakesNoProcessorTime_data() {
        QTest::addColumn<bool>("error");
        QTest::newRow("notice") << false;
        QTest::newRow("error box") << true;
    }
    void openBoxTakesNoProcessorTime() {
        QFETCH(bool, error);
        // If the measurement never runs, a cpu of -1 would pass the limit below; wall staying 0 is
        // what fails the test.
        double cpu = -1, wall = 0;
        SeenBox seen;
        WhenBoxShows(seen, [&](QMessageBox* box) {
            // Once it has settled: two seconds of it.
            QTimer::singleShot(300, box, [&, box] {
                const double from = CpuSeconds();
                QElapsedTimer clock;
                clock.start();
                // The box is the context of both timers, so neither fires once it is destroyed.
                // `clock` is copied while running and goes on counting from the same start.
                QTimer::singleShot(2000, Qt::PreciseTimer, box, [&, box, from, clock] {
                    cpu = CpuSeconds() - from;
                    wall = double(clock.elapsed()) / 1000;
                    box->button(QMessageBox::Ok)->click();
                });
            });
        });
        if (error)
            ShowErrorBox(QStringLiteral("'q' is not a valid floating point value."));
        else
            ShowMessage(kRealNotice);
        QVERIFY(seen.seen);
        QVERIFY(wall >= 1.9);
        // For two seconds of waiting the limit is 0.06 s.
        QVERIFY2(cpu < 0.03 * wall, qPrintable(QString("%1 s of processor time in %2 s").arg(cpu).arg(wall)));
    }

    // A text taller than the screen scrolls inside the box, whole, and the
    // box and its OK button stay on the screen.
    void tallTextScrollsWithinTheScreen() {
        // Digits only, but far beyond the range of an extended, so the conversion fails and its
        // message quotes the whole field.
        fx->Edit(1)->setText(u'1' + QString(999999, u'0'));
        // Built from what the field holds, since a line edit cuts text at its maximum length.
        const QString expected = u'\'' + fx->Edit(1)->text() + QStringLiteral("' is not a valid floating point value.");
        QString shown;
        QRect frame, ok, area;
        int scrollRange = 0;
        SeenBox seen;
        WhenBoxShows(seen, [&](QMessageBox* b) {
            const auto* label = MessageTextLabel(*b);
            shown = label->text();
            frame = b->frameGeometry();
            QAbstractButton* button = b->button(QMessageBox::Ok);
            // In global coordinates, to compare with the screen's area.
            ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            area = b->screen()->availableGeometry();
            // Stays 0 if there is no scroll area; above 0 means the text is taller than the part
            // in view.
            if (const auto* scroll = b->findChild<QScrollArea*>()) scrollRange = scroll->verticalScrollBar()->maximum();
            QTest::keyClick(b, Qt::Key_Return);
        });
        QTest::mouseClick(fx->Button("Button1"), Qt::LeftButton);
        QVERIFY(seen.seen);
        QCOMPARE(QString(shown).remove(u'\n'), expected);
        QVERIFY2(area.contains(frame), qPrintable(QString("%1x%2 at %3,%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())));
        QVERIFY(area.contains(ok));
        QVERIFY(scrollRange > 0);
    }

    void boxNotNarrowerThanItsCaption() {
        const QString title = Application::Title();
        // The caption needs more than its bare text; otherwise the widths compared below would
        // prove little.
        QVERIFY(CaptionWidth(title) > QFontMetrics(QApplication::font()).horizontalAdvance(title));
        for (BoxKind kind : {BoxKind::Error, BoxKind::Notice}) {
            int width = 0;
            SeenBox seen;
            WhenBoxShows(seen, [&](QMessageBox* b) {
                width = b->width();
                b->button(QMessageBox::Ok)->click();
            });
            // Both texts are short, so they do not make the box wide by themselves.
            if (kind == BoxKind::Error)
                ShowErrorBox(QStringLiteral("Out of memory."));
            else
                ShowMessage(QStringLiteral("OK"));
            QVERIFY(seen.seen);
            QCOMPARE(seen.title, title);
            QVERIFY2(width >= CaptionWidth(title), qPrintable(QString("%1 < %2").arg(width).arg(CaptionWidth(title))));
        }
    }

    void focusComesBackWithoutSelecting() {
        KeyEdit* e = fx->Edit(2);
        // A line edit selects its text when Tab brings the focus, but not for the mouse, so a
        // selection found later would come from the box closing.
        e->setFocus(Qt::MouseFocusReason);
        e->setText(QStringLiteral("12"));
        e->setCursorPosition(1);
        SeenBox seen;
        WhenBoxShows(seen);
        QTest::keyClick(e, Qt::Key_Period);
        QVERIFY(seen.seen);
        QCOMPARE(seen.text, QStringLiteral("Вводить можно только цифры,запятую и минус!"));
        // The window system may hand the focus back a little later, hence the retries.
        QTRY_COMPARE(QApplication::focusWidget(), e);
        QTRY_COMPARE(QApplication::activeWindow(), fx->form.get());
        QVERIFY(!e->hasSelectedText());
        QCOMPARE(e->cursorPosition(), 1);
        QCOMPARE(e->text(), QStringLiteral("12"));
        // Typing goes on where it was.
        QTest::keyClick(e, Qt::Key_5);
        // The 5 lands at position 1, between 1 and 2. A cursor moved to the end would give 125,
        // and a selected text would be replaced by 5 alone.
        QCOMPARE(e->text(), QStringLiteral("152"));
    }

    void faultOutsideAHandlerReachesTheCentralHandler() {
        // Recording keeps a modal box from opening, so sendEvent returns without anyone to close
        // it.
        BoxRecorder rec;
        Thrower t;
        QEvent ev(QEvent::User);
        QApplication::sendEvent(&t, &ev);
        QCOMPARE(rec.boxes.size(), size_t(1));
        QCOMPARE(rec.boxes[0].kind, BoxKind::Error);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Floating point division by zero."));
    }

    void localeChangeRereadsTheSeparator() {
        // Read anew first, so that `system` is the locale's separator and not one an earlier test
        // set.
        ReadDecimalSeparator();
        const char system = DecimalSeparator();
        // Set to the other character, so that the final check can pass only if the event made the
        // separator be read again.
        SetDecimalSeparator(system == ',' ? '.' : ',');
        QEvent ev(QEvent::LocaleChange);
        QApplication::sendEvent(qApp, &ev);
        QCOMPARE(DecimalSeparator(), system);
    }
};

UI_TEST_MAIN(BoxTest)
#include "BoxTest.moc"
