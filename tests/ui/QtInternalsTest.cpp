// Pins every use of Qt that its documentation does not promise
// (platform/QtInternals.h): when a Qt release changes one, the case of it
// fails here, by name, before the window misbehaves.
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOption>
#include <QVBoxLayout>
#include <cerrno>

#include "UiTest.h"
#include "platform/QtInternals.h"

class QtInternalsTest : public QObject {
    Q_OBJECT
private slots:
    // qt_msgbox_label: the label of a message box's text, inside the grid
    // that is the box's layout.
    void messageBoxTextLabelInItsGrid() {
        QMessageBox box;
        box.setText(QStringLiteral("Текст окна"));
        QLabel* label = MessageTextLabel(box);
        QVERIFY2(label, "no label named qt_msgbox_label");
        QCOMPARE(label->text(), QStringLiteral("Текст окна"));
        QGridLayout* grid = MessageBoxGrid(box);
        QVERIFY2(grid, "the message box's layout is not a grid");
        QVERIFY2(grid->indexOf(label) >= 0, "the text's label is not in the grid");
    }

    // QMessageBox::event sizes the box anew on a layout request, which
    // SizeKeepingMessageBox hands to QDialog's handler alone once it keeps
    // its size.
    void messageBoxSizedAnewOnLayoutRequestUnlessKept() {
        struct Probe : SizeKeepingMessageBox {
            using SizeKeepingMessageBox::KeepSize;
        };
        for (const bool keep : {false, true}) {
            Probe box;
            box.setText(QStringLiteral("Текст окна"));
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            const QSize given = box.minimumSize() + QSize(120, 40);
            if (keep) box.KeepSize();
            box.setFixedSize(given);
            QEvent request(QEvent::LayoutRequest);
            QApplication::sendEvent(&box, &request);
            if (keep)
                QCOMPARE(box.minimumSize(), given);
            else
                QVERIFY2(box.minimumSize() != given, "QMessageBox kept the size it was given on a layout request");
        }
    }

    // WA_KeyboardFocusChange (ShowFocusFrame): a control's style option
    // carries it from the control's window, and the style draws the focus
    // frame only with it.
    void focusFrameOnlyWhereTheWindowCarriesKeyboardFocusChange() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Кнопка"), &window);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QStyleOption option;
        ShowFocusFrame(&window, true);
        option.initFrom(button);
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
        const QImage framed = button->grab().toImage();
        ShowFocusFrame(&window, false);
        option.initFrom(button);
        QVERIFY(!(option.state & QStyle::State_KeyboardFocusChange));
        QVERIFY2(button->grab().toImage() != framed, "the focus frame shows without WA_KeyboardFocusChange");
    }

    // qt_error_string: the system's reason as a file device words it.
    void systemErrorTextAsTheFileDeviceWordsIt() {
        QFile missing(QStringLiteral("/nonexistent-folder/file"));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(SystemErrorText(ENOENT), missing.errorString());
        QVERIFY(!SystemErrorText(ENOSPC).isEmpty());
        QVERIFY(SystemErrorText(ENOSPC) != SystemErrorText(EIO));
    }

    // qt_handleKeyEvent: a key goes through the shortcuts, so a mnemonic
    // presses its button, and a typed key reaches the focused control.
    void keyTakesTheShortcutsThenTheFocusedControl() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QLineEdit(&window);
        auto* button = new QPushButton(QStringLiteral("&Go"), &window);
        layout->addWidget(edit);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        QSignalSpy clicked(button, &QPushButton::clicked);
        auto key = [&](QEvent::Type type, Qt::Key k, Qt::KeyboardModifiers mods, const QString& text) {
            HandKeyToWindow(window.windowHandle(), QKeyEvent(type, k, mods, text));
        };
        key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        key(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QCOMPARE(edit->text(), QStringLiteral("5"));
        key(QEvent::KeyPress, Qt::Key_G, Qt::AltModifier, QStringLiteral("g"));
        key(QEvent::KeyRelease, Qt::Key_G, Qt::AltModifier, QStringLiteral("g"));
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(edit->text(), QStringLiteral("5"));
    }
};

UI_TEST_MAIN(QtInternalsTest)
#include "QtInternalsTest.moc"
