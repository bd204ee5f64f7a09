// The real notice and error boxes, the focus after them, and the central
// fault handler.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "TextConvert.h"
#include "UiTest.h"

namespace {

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
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [&seen, timer, close] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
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
        seen.centred = (box->frameGeometry().center() - screen.center()).manhattanLength() <= 2;
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        seen.labelWithinHalfScreen = label && label->width() <= box->screen()->geometry().width() / 2;
        if (close)
            close(box);
        else
            box->button(QMessageBox::Ok)->click();
    });
    timer->start();
}

class Thrower : public QObject {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw EZeroDivide();
        return QObject::event(e);
    }
};

}  // namespace

class BoxTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        fx = std::make_unique<FormFixture>();
        QVERIFY(fx->active);
    }
    void cleanup() { fx.reset(); }

    void noticeBoxShownAndClosed() {
        fx->Edit(1)->clear();
        SeenBox seen;
        WhenBoxShows(seen);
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

    void focusComesBackWithoutSelecting() {
        KeyEdit* e = fx->Edit(2);
        e->setFocus(Qt::MouseFocusReason);
        e->setText(QStringLiteral("12"));
        e->setCursorPosition(1);
        SeenBox seen;
        WhenBoxShows(seen);
        QTest::keyClick(e, Qt::Key_Period);
        QVERIFY(seen.seen);
        QCOMPARE(seen.text, QStringLiteral("Вводить можно только цифры,запятую и минус!"));
        QTRY_COMPARE(QApplication::focusWidget(), e);
        QTRY_COMPARE(QApplication::activeWindow(), fx->form.get());
        QVERIFY(!e->hasSelectedText());
        QCOMPARE(e->cursorPosition(), 1);
        QCOMPARE(e->text(), QStringLiteral("12"));
        // Typing goes on where it was.
        QTest::keyClick(e, Qt::Key_5);
        QCOMPARE(e->text(), QStringLiteral("152"));
    }

    void faultOutsideAHandlerReachesTheCentralHandler() {
        BoxRecorder rec;
        Thrower t;
        QEvent ev(QEvent::User);
        QApplication::sendEvent(&t, &ev);
        QCOMPARE(rec.boxes.size(), size_t(1));
        QCOMPARE(rec.boxes[0].kind, BoxKind::Error);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Floating point division by zero."));
    }

    void localeChangeRereadsTheSeparator() {
        ReadDecimalSeparator();
        const char system = DecimalSeparator();
        SetDecimalSeparator(system == ',' ? '.' : ',');
        QEvent ev(QEvent::LocaleChange);
        QApplication::sendEvent(qApp, &ev);
        QCOMPARE(DecimalSeparator(), system);
    }

private:
    std::unique_ptr<FormFixture> fx;
};

UI_TEST_MAIN(BoxTest)
#include "BoxTest.moc"
