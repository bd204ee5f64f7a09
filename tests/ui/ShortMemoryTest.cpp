// Approximate when memory is short: it stops at the budget, or where an
// allocation fails anyway, with "Out of memory."; the points so far stay
// and the program runs on. The progress counts to where it will stop.
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include <sys/resource.h>

#include "UiTest.h"

namespace {

constexpr uint64_t MiB = uint64_t(1) << 20;
const char* const kChild = "NEWTON_GAUSS_SHORT_MEMORY_CHILD";

uint64_t AddressSpaceInUse() { return ReadMemoryBounds().addressUsed; }

}  // namespace

class ShortMemoryTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { CloseWindow(); }

    // As under "ulimit -v": in a process of its own, this test again.
    void approximateUnderALoweredAddressSpaceLimit() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("a sanitizer's shadow memory does not fit an address space limit");
#endif
        if (!qEnvironmentVariableIsSet(kChild)) {
            QProcess child;
            child.setProcessChannelMode(QProcess::MergedChannels);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kChild, "1");
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("approximateUnderALoweredAddressSpaceLimit")});
            QVERIFY(child.waitForFinished(100000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            return;
        }
        fx->SetFields("4", "7", "6", "100");
        fx->Button("Button1")->click();  // the threads and buffers of a command are there
        QCOMPARE(rec->boxes.size(), size_t(0));
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_AS, &limit), 0);
        const uint64_t room = 400 * MiB;
        limit.rlim_cur = rlim_t(AddressSpaceInUse() + room);
        QCOMPARE(setrlimit(RLIMIT_AS, &limit), 0);
        QVERIFY(MemoryBudget() < room);

        // The budget stops it: "Out of memory." at its end.
        fx->SetFields("4", "7", "6", "50000000");
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].text, QStringLiteral("Out of memory."));
        const size_t kept = fx->Series(1)->Count();
        QVERIFY2(kept > 1000000 && kept * 3 * sizeof(double) < room, qPrintable(QString::number(kept)));
        QCOMPARE(fx->Series(2)->Count(), kept);

        // A budget beyond the limit: the allocation fails, and that too is
        // "Out of memory.", not a crash.
        SetMemoryBudget(uint64_t(8) << 30);
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(2));
        QCOMPARE(rec->boxes[1].text, QStringLiteral("Out of memory."));
        QCOMPARE(fx->Series(1)->Count(), fx->Series(2)->Count());

        // The program runs on.
        SetMemoryBudget(0);
        fx->SetFields("4", "7", "6", "100");
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(2));
        QCOMPARE(fx->Series(1)->Count(), size_t(101));
        fx->Button("Button2")->click();
        QCOMPARE(rec->boxes.size(), size_t(2));
        QVERIFY(fx->Label("Label5")->text().startsWith(QStringLiteral("Интеграл= ")));
    }

    // Where the budget stops the command, the progress counts to there and
    // says so; elsewhere it counts to M + 1.
    void progressCountsToWhereItStops_data() {
        QTest::addColumn<qulonglong>("fit");  // samples the budget holds; 0: all
        QTest::addColumn<QString>("note");
        QTest::newRow("stops at the budget") << 3000000ull << QStringLiteral("Остановится на 3\u00A0000\u00A0000 точках: не хватит памяти");
        QTest::newRow("all points") << 0ull << QString();
    }
    void progressCountsToWhereItStops() {
        QFETCH(qulonglong, fit);
        QFETCH(QString, note);
        if (fit) SetMemoryBudget(fit * 3 * sizeof(double));
        BackgroundWork::SetDelay(0);
        QString label;
        int highest = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible()) {
                    label = box->findChild<QLabel*>()->text();
                    highest = std::max(highest, box->value());
                }
        });
        watch.start(5);
        fx->SetFields("4", "7", "6", fit ? "50000000" : "3000000");
        fx->Button("Button1")->click();
        watch.stop();
        QCOMPARE(rec->boxes.size(), size_t(fit ? 1 : 0));
        QCOMPARE(fx->Series(1)->Count(), size_t(fit ? fit : 3000001));
        const QStringList lines = label.split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("Аппроксимация…"));
        QCOMPARE(!note.isEmpty() && lines.contains(note), fit != 0);
        QCOMPARE(lines.size(), fit ? 3 : 2);
        // Past the share of M + 1 points it stops at.
        QVERIFY2(highest > 500, qPrintable(QString::number(highest)));
    }
};

UI_TEST_MAIN(ShortMemoryTest)
#include "ShortMemoryTest.moc"
