// SIGTERM and SIGINT, as a logout sends them, end the program with exit code
// 0: when it waits, with a box open, and while a command runs, which they
// cancel. Each case runs the window in a process of its own.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "platform/Termination.h"
#include "UiTest.h"

namespace {

const char* const kChild = "NEWTON_GAUSS_TERMINATION_CHILD";
constexpr uint64_t kBudget = uint64_t(1) << 30;

void Ready() {
    static bool told = false;
    if (told) return;
    told = true;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// The child: the window as the program opens it, brought to `scenario`;
// it says "ready" then, and how many points the chart holds once it ends.
int RunChild(const QByteArray& scenario) {
    EndOnTerminationSignals();
    TForm1 form;
    form.show();
    QTimer watch;
    watch.start(10);
    if (scenario == "idle") {
        QObject::connect(&watch, &QTimer::timeout, [] { Ready(); });
    } else if (scenario == "notice") {
        QObject::connect(&watch, &QTimer::timeout, [] {
            if (QApplication::activeModalWidget()) Ready();
        });
        QTimer::singleShot(0, &form, [&form] { QTest::keyClick(form.findChild<QLineEdit*>("Edit1"), Qt::Key_Q); });
    } else if (scenario == "convergence") {
        // "Сходимость…" works for a while on its own window over the main one.
        BackgroundWork::SetDelay(0);
        form.findChild<QLineEdit*>("Edit4")->setText(QStringLiteral("20000000"));
        QObject::connect(&watch, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) Ready();
        });
        QTimer::singleShot(0, &form, [&form] { form.findChild<QAction*>("ConvergenceItem")->trigger(); });
    } else {
        // A budget that takes a few seconds to fill, and not much memory.
        SetMemoryBudget(kBudget);
        BackgroundWork::SetDelay(0);
        form.findChild<QLineEdit*>("Edit4")->setText(QStringLiteral("2147483647"));
        QObject::connect(&watch, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) Ready();
        });
        QTimer::singleShot(0, &form, [&form] { form.findChild<QAbstractButton*>("Button1")->click(); });
    }
    const int code = QApplication::exec();
    std::printf("ended %zu\n", form.findChild<Chart*>("Chart1")->Series(0)->Count());
    return code;
}

}  // namespace

class TerminationTest : public QObject {
    Q_OBJECT
private slots:
    void signalEndsTheProgram_data() {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<int>("signal");
        QTest::newRow("waiting, SIGTERM") << QByteArray("idle") << SIGTERM;
        QTest::newRow("waiting, SIGINT") << QByteArray("idle") << SIGINT;
        QTest::newRow("a notice open, SIGTERM") << QByteArray("notice") << SIGTERM;
        QTest::newRow("a command running, SIGTERM") << QByteArray("command") << SIGTERM;
        QTest::newRow("a command running, SIGINT") << QByteArray("command") << SIGINT;
        QTest::newRow("the convergence window working, SIGTERM") << QByteArray("convergence") << SIGTERM;
        QTest::newRow("the convergence window working, SIGINT") << QByteArray("convergence") << SIGINT;
    }
    void signalEndsTheProgram() {
        QFETCH(QByteArray, scenario);
        QFETCH(int, signal);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChild, QString::fromLatin1(scenario));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QByteArray output;
        while (!output.contains("ready\n") && child.waitForReadyRead(60000)) output += child.readAllStandardOutput();
        QVERIFY2(output.contains("ready\n"), child.readAllStandardError().constData());
        QCOMPARE(kill(pid_t(child.processId()), signal), 0);
        // A cancel ends the work under way at its next check; a program that
        // does not end is still running after a minute.
        QVERIFY(child.waitForFinished(60000));
        output += child.readAllStandardOutput();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAllStandardError().constData());
        QVERIFY2(output.contains("ended "), output.constData());
        if (scenario == "command") {
            // Cancelled, not run to its end: its points so far.
            const qulonglong points = output.mid(output.indexOf("ended ") + 6).trimmed().toULongLong();
            QVERIFY2(points < kBudget / (3 * sizeof(double)), output.constData());
        }
    }
};

int main(int argc, char** argv) {
    SetFloatingPointPolicy();
    Application app(argc, argv);
    if (const QByteArray scenario = qgetenv(kChild); !scenario.isEmpty()) return RunChild(scenario);
    TerminationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TerminationTest.moc"
