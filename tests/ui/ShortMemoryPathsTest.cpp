// Commands when the address space is short from the start, as under
// "ulimit -v 1600000": with the error line on and off, after a file dialog
// has opened, and one command after another once memory ran short. Each
// ends with its points or with "Out of memory.", and the program runs on.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include <sys/resource.h>

#include "UiTest.h"
#include "WindowSteps.h"

namespace {

constexpr uint64_t KiB = 1024, MiB = KiB * KiB;
const char* const kChild = "NEWTON_GAUSS_SHORT_MEMORY_PATHS_CHILD";
const QString kOutOfMemory = QStringLiteral("Out of memory.");

// The limit of "ulimit -v 1600000", or what leaves as much room beside
// what this test process holds where it holds more than the program.
void LowerTheAddressSpaceLimit() {
    const uint64_t used = ReadMemoryBounds().addressUsed;
    const uint64_t limit = std::max<uint64_t>(1600000 * KiB, used + 1000 * MiB);
    rlimit l{};
    QCOMPARE(getrlimit(RLIMIT_AS, &l), 0);
    l.rlim_cur = rlim_t(limit);
    QCOMPARE(setrlimit(RLIMIT_AS, &l), 0);
}

// VmRSS of this process.
uint64_t ResidentSet() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toULongLong() * KiB;
    return 0;
}

}  // namespace

class ShortMemoryPathsTest : public WindowTest {
    Q_OBJECT

    // Runs the case in a child process of its own; true there, where the
    // case itself goes on.
    bool InChild(const char* name, const QString& row = {}) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        [] { QSKIP("a sanitizer's shadow memory does not fit an address space limit"); }();
        return false;
#endif
        if (qEnvironmentVariableIsSet(kChild)) return true;
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChild, "1");
        child.setProcessEnvironment(env);
        const QString function = QString::fromLatin1(name) + (row.isEmpty() ? QString() : u':' + row);
        child.start(QCoreApplication::applicationFilePath(), {function});
        // A command that hangs never ends the child.
        const bool finished = child.waitForFinished(120000);
        if (!finished) child.kill(), child.waitForFinished();
        const QByteArray output = child.readAll();
        [&] {
            QVERIFY2(finished, ("hangs:\n" + output).constData());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        }();
        return false;
    }

    void ShowErrorLine() { fx->Chart1()->MenuItem(QStringLiteral("Погрешность"))->trigger(); }

    // Approximate with M; what it ended with: "" for its points, else the box.
    QString Approximate(const QString& m) {
        const size_t before = rec->boxes.size();
        fx->SetFields("4", "7", "6", m);
        fx->Button("Button1")->click();
        if (rec->boxes.size() == before) return QString();
        return rec->boxes.back().text;
    }

    // The chart menu's "Сохранить точки…", its file dialog closed with Esc.
    void OpenAndCloseTheSaveDialog() {
        bool closed = false;
        During dialog([&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d) return false;
            QTest::keyClick(d, Qt::Key_Escape);
            return closed = true;
        });
        for (QAction* a : fx->Chart1()->ContextMenu()->actions())
            if (Chart::ItemName(a) == QStringLiteral("Сохранить точки…")) a->trigger();
        QTRY_VERIFY(closed);
    }

private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { CloseWindow(); }

    void tenCommandsAfterTheFirstShortage_data() {
        QTest::addColumn<bool>("errorLine");
        QTest::newRow("error line off") << false;
        QTest::newRow("error line on") << true;
    }
    void tenCommandsAfterTheFirstShortage() {
        QFETCH(bool, errorLine);
        if (!InChild("tenCommandsAfterTheFirstShortage", QString::fromLatin1(QTest::currentDataTag()))) return;
        LowerTheAddressSpaceLimit();
        if (errorLine) ShowErrorLine();
        QCOMPARE(Approximate("50000000"), kOutOfMemory);
        OpenAndCloseTheSaveDialog();
        // Larger and smaller ones in turn, each after the one before.
        const QStringList ms = {"10000000", "50000000", "1000000", "30000000", "10000000"};
        QStringList outcomes;
        for (const QString& m : ms) {
            const QString outcome = Approximate(m);
            outcomes << m + ": " + (outcome.isEmpty() ? QStringLiteral("points") : outcome);
            QVERIFY2(outcome.isEmpty() || outcome == kOutOfMemory, qPrintable(outcomes.join(", ")));
            QCOMPARE(fx->Series(2)->Count(), fx->Series(1)->Count());
            if (errorLine) QCOMPARE(fx->Series(3)->Count(), fx->Series(1)->Count());
            if (outcome.isEmpty()) QCOMPARE(fx->Series(1)->Count(), size_t(m.toULongLong() + 1));
        }
        qInfo("%s", qPrintable(outcomes.join(", ")));
        // The program runs on.
        QCOMPARE(Approximate("100"), QString());
        QCOMPARE(fx->Series(1)->Count(), size_t(101));
        const size_t boxes = rec->boxes.size();
        fx->Button("Button2")->click();
        QCOMPARE(rec->boxes.size(), boxes);
        QVERIFY(fx->Label("Label5")->text().startsWith(QStringLiteral("Интеграл= ")));
    }

    // The points a command stopped by the budget drew can be saved: the
    // save needs a few megabytes besides them.
    void savePointsAfterTheBudgetStopped() {
        if (!InChild("savePointsAfterTheBudgetStopped")) return;
        rlimit l{};
        QCOMPARE(getrlimit(RLIMIT_AS, &l), 0);
        l.rlim_cur = rlim_t(ReadMemoryBounds().addressUsed + 250 * MiB);
        QCOMPARE(setrlimit(RLIMIT_AS, &l), 0);
        QCOMPARE(Approximate("50000000"), kOutOfMemory);
        const size_t kept = fx->Series(1)->Count();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("точки.csv"));
        bool answered = false;
        During dialog([&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d) return false;
            d->selectFile(path);
            static_cast<QDialog*>(d)->accept();  // as its Save button does
            return answered = true;
        });
        for (QAction* a : fx->Chart1()->ContextMenu()->actions())
            if (Chart::ItemName(a) == QStringLiteral("Сохранить точки…")) a->trigger();
        QTRY_VERIFY(answered);
        QCOMPARE(rec->boxes.size(), size_t(1));
        // The header and a row a point.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        size_t lines = 0;
        for (QByteArray block; !(block = file.read(1 << 20)).isEmpty();) lines += size_t(block.count('\n'));
        QCOMPARE(lines, kept + 1);
    }

    // A command that needs less than the one before gives the rest of the
    // series' storage back: the resident set drops, and a later large
    // command gets as far as the first.
    void storageGivenBackWhenACommandNeedsLess() {
        if (!InChild("storageGivenBackWhenACommandNeedsLess")) return;
        QCOMPARE(Approximate("20000000"), QString());
        const uint64_t large = ResidentSet();
        QCOMPARE(Approximate("100"), QString());
        const uint64_t small = ResidentSet();
        qInfo("M = 20000000: resident %llu MB, then M = 100: %llu MB", qulonglong(large / MiB), qulonglong(small / MiB));
        QVERIFY2(large - std::min(large, small) > 20000000 * 3 * sizeof(double) * 9 / 10,
                 qPrintable(QString::number(small / MiB)));

        // Under a limit: the next large command gets as far as the first.
        rlimit l{};
        QCOMPARE(getrlimit(RLIMIT_AS, &l), 0);
        l.rlim_cur = rlim_t(ReadMemoryBounds().addressUsed + 500 * MiB);
        QCOMPARE(setrlimit(RLIMIT_AS, &l), 0);
        QCOMPARE(Approximate("50000000"), kOutOfMemory);
        const size_t first = fx->Series(1)->Count();
        const uint64_t held = ResidentSet();
        QCOMPARE(Approximate("100"), QString());
        const uint64_t after = ResidentSet();
        const uint64_t storage = uint64_t(first) * 3 * sizeof(double);
        qInfo("%zu points: resident %llu MB, then 101 points: %llu MB (room for %zu)", first, qulonglong(held / MiB),
              qulonglong(after / MiB), fx->Series(1)->Capacity());
        QVERIFY2(held - std::min(held, after) > storage * 9 / 10, qPrintable(QString::number(after / MiB)));
        for (int i = 1; i <= 2; ++i) QVERIFY(fx->Series(i)->Capacity() < 2 * 1048576);
        QCOMPARE(Approximate("50000000"), kOutOfMemory);
        QVERIFY2(fx->Series(1)->Count() > first - first / 20, qPrintable(QString::number(fx->Series(1)->Count())));
    }

    // The error line on before any command: the threads that paint the
    // progress box may not start; the command still ends.
    void errorLineOnBeforeAnyCommand() {
        if (!InChild("errorLineOnBeforeAnyCommand")) return;
        LowerTheAddressSpaceLimit();
        ShowErrorLine();
        QCOMPARE(Approximate("30000000"), kOutOfMemory);
        QCOMPARE(Approximate("30000000"), kOutOfMemory);
        QCOMPARE(Approximate("100"), QString());
        QCOMPARE(fx->Series(3)->Count(), size_t(101));
    }
};

UI_TEST_MAIN(ShortMemoryPathsTest)
#include "ShortMemoryPathsTest.moc"
