// Every value the window shows is the same for any number of workers: the
// label, the chart's points, the points copied and saved, the tables of both
// study windows; a fault is the same fault with the same partial chart.
// Each case runs with 1 worker first and then with more, and what the user
// can see is compared byte for byte.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "UiTest.h"
#include "numerics/ControlGroups.h"
#include "numerics/Parallel.h"
#include "platform/TextConvert.h"
#include "ui/ChartCommands.h"
#include "ui/Convergence.h"
#include "ui/ErrorByNodes.h"
#include "ui/ErrorLine.h"

namespace {

constexpr int kThreadCounts[] = {1, 2, 3, 4, 8};

// The points of a series, their bits.
QByteArray Points(const LineSeries* series) {
    QByteArray bits;
    if (!series) return bits;
    for (size_t i = 0; i < series->Count(); ++i) {
        const double xy[2] = {series->X(i), series->Y(i)};
        bits.append(reinterpret_cast<const char*>(xy), sizeof xy);
    }
    return bits;
}

TConvergenceForm* ConvergenceWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<TConvergenceForm*>(w); c && c->isVisible()) return c;
    return nullptr;
}

}  // namespace

class ThreadCountTest : public WindowTest {
    Q_OBJECT

    // What the user can see after the command `command` ("approximate",
    // "integral", "error by n", "convergence") on the fields given.
    QByteArray Outcome(const QString& command, const QStringList& fields, bool errorLine, bool chebyshev) {
        if (!OpenWindow()) return "no window";
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);
        fx->Chart1()->MenuItem(QStringLiteral("Погрешность"))->setChecked(errorLine);
        fx->Chart1()->MenuItem(QStringLiteral("Полином по узлам Чебышёва"))->setChecked(chebyshev);
        QByteArray seen;
        if (command == "approximate") {
            fx->Button("Button1")->click();
            for (int i = 1; i <= 2; ++i) seen += Points(fx->Series(i)) + '|';
            seen += Points(fx->form->Error->Series()) + '|';
            seen += Points(fx->form->Chebyshev->Series()) + '|';
            seen += Points(fx->form->Error->ChebyshevSeries()) + '|';
            QApplication::clipboard()->setText(QString());
            CopyChartPoints(fx->Chart1());
            seen += QApplication::clipboard()->mimeData()->data("text/plain") + '|';
            QTemporaryDir dir;
            const QString path = dir.filePath("p.csv");
            RunGuarded([&] { SaveChartPoints(fx->Chart1(), path); });
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) seen += file.readAll();
        } else if (command == "integral") {
            fx->Button("Button2")->click();
            seen += fx->Label("Label5")->text().toUtf8();
        } else if (command == "error by n") {
            fx->form->ErrorByNodesClick();
            if (fx->form->ErrorByNodes) seen += fx->form->ErrorByNodes->TableText();
        } else {
            fx->form->ConvergenceItemClick();
            if (TConvergenceForm* w = ConvergenceWindow()) {
                seen += w->TableText().toUtf8();
                w->close();
            }
        }
        boxes_ = rec->boxes.size();
        for (const ShownBox& box : rec->boxes) seen += '|' + box.text.toUtf8();
        CloseWindow();
        return seen;
    }
    size_t boxes_ = 0;  // the boxes the last Outcome showed

private slots:
    void init() { SetDecimalSeparator('.'); }
    void cleanup() { SetWorkerCount(UsableCpus()); }

    void sameForEveryNumberOfWorkers_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("errorLine");
        QTest::addColumn<bool>("faults");  // a box tells a fault
        QTest::addColumn<bool>("chebyshev");  // the Chebyshev line checked
        const QStringList plain{"4", "7", "50", "200000"};
        QTest::newRow("approximate") << "approximate" << plain << false << false << false;
        QTest::newRow("approximate, error line") << "approximate" << plain << true << false << false;
        QTest::newRow("approximate, Chebyshev line") << "approximate" << plain << false << false << true;
        QTest::newRow("approximate, both lines and their errors") << "approximate" << plain << true << false << true;
        // Sample 1 of t = s - 1, and sample 100000 of t = s / 100000 - 1, on 0.
        QTest::newRow("approximate, fault at the second sample")
            << "approximate" << QStringList{"-1", "199999", "4", "200000"} << true << true << false;
        QTest::newRow("approximate, fault in the middle")
            << "approximate" << QStringList{"-1", "1", "4", "200000"} << true << true << false;
        QTest::newRow("approximate, fault in the middle, Chebyshev line")
            << "approximate" << QStringList{"-1", "1", "4", "200000"} << true << true << true;
        // B - A rounds to 1: the last sample is 0, the last node is not.
        QTest::newRow("approximate, fault at the last sample")
            << "approximate" << QStringList{"-1", "1E-30", "42", "200000"} << true << true << true;
        QTest::newRow("approximate, A > B, fault in the middle")
            << "approximate" << QStringList{"1", "-1", "4", "200000"} << true << true << true;
        QTest::newRow("approximate, A > B, both lines and their errors")
            << "approximate" << QStringList{"7", "4", "50", "300000"} << true << false << true;
        // Three doubles between A and B: runs of equal x across the chunks.
        QTest::newRow("approximate, A > B, equal x in long runs")
            << "approximate" << QStringList{"1.0000000000000004", "1", "4", "600000"} << true << false << true;
        QTest::newRow("integral") << "integral" << QStringList{"4", "7", "6", "1000000"} << false << false << false;
        // Subintervals of 2^-13 with the midpoint of the first, the middle
        // and the last one on 0.
        QTest::newRow("integral, fault at the first subinterval")
            << "integral" << QStringList{"-0.00006103515625", "15.99993896484375", "6", "131072"} << false << true << false;
        QTest::newRow("integral, fault in the middle")
            << "integral" << QStringList{"-8.00006103515625", "7.99993896484375", "6", "131072"} << false << true << false;
        QTest::newRow("integral, fault at the last subinterval")
            << "integral" << QStringList{"-15.99993896484375", "0.00006103515625", "6", "131072"} << false << true << false;
        QTest::newRow("error by n") << "error by n" << QStringList{"-1", "48", "6", "20000"} << false << false << false;
        QTest::newRow("convergence") << "convergence" << QStringList{"4", "7", "6", "2000"} << false << false << false;
        QTest::newRow("convergence across 0") << "convergence" << QStringList{"-1", "3", "6", "2000"} << false << false << false;
    }
    void sameForEveryNumberOfWorkers() {
        QFETCH(QString, command);
        QFETCH(QStringList, fields);
        QFETCH(bool, errorLine);
        QFETCH(bool, faults);
        QFETCH(bool, chebyshev);
        SetWorkerCount(1);
        const QByteArray one = Outcome(command, fields, errorLine, chebyshev);
        QVERIFY(!one.isEmpty());
        QCOMPARE(boxes_ > 0, faults);
        for (const int threads : kThreadCounts) {
            if (threads == 1) continue;
            SetWorkerCount(threads);
            const QByteArray more = Outcome(command, fields, errorLine, chebyshev);
            QVERIFY2(more == one, qPrintable(QStringLiteral("%1 workers").arg(threads)));
        }
    }
};

UI_TEST_MAIN(ThreadCountTest)
#include "ThreadCountTest.moc"
