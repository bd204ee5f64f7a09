// Opens the real window, runs the Approximate command with the default
// fields and saves the window as a PNG (the path is the first argument).
#include <QTest>
#include <QTimer>

#include "Application.h"
#include "Extended.h"
#include "Unit1.h"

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
    return form.grab().save(out) ? 0 : 1;
}
