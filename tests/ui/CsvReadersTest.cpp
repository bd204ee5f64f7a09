// A CSV with empty cells, as A = B leaves it, read by what the README names
// for it: NumPy's genfromtxt gives NaN there, where loadtxt refuses the file.
// Skipped where python3 with NumPy is missing.
#include <QProcess>
#include <QTemporaryDir>

#include "ui/ChartCommands.h"
#include "UiTest.h"

class CsvReadersTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { CloseWindow(); }

    void emptyCellsReadAsNaN() {
        QProcess probe;
        probe.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import numpy")});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("python3 with NumPy is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.csv"));
        fx->SetFields("4", "4", "6", "10");
        fx->Button("Button1")->click();
        SaveChartPoints(fx->Chart1(), path);
        const QString script = QStringLiteral(
            "import sys, numpy\n"
            "a = numpy.genfromtxt(sys.argv[1], delimiter=',', skip_header=1, ndmin=2)\n"
            "print(a.shape[0], a.shape[1], repr(float(a[0, 0])), repr(float(a[0, 1])), bool(numpy.isnan(a[0, 2])))\n"
            "try:\n"
            "    numpy.loadtxt(sys.argv[1], delimiter=',', skiprows=1)\n"
            "    print('loadtxt reads it')\n"
            "except ValueError:\n"
            "    print('loadtxt refuses it')\n");
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // One point, f at x = 4 as the chart holds it, P empty.
        const QStringList cells = lines[0].split(u' ');
        QCOMPARE(cells.size(), 5);
        QCOMPARE(cells[0] + u' ' + cells[1] + u' ' + cells[2], QStringLiteral("1 3 4.0"));
        QVERIFY(cells[3].toDouble() == fx->Series(1)->Y(0));  // the shortest digits read back
        QCOMPARE(cells[4], QStringLiteral("True"));
        QCOMPARE(lines[1], QStringLiteral("loadtxt refuses it"));
    }
};

UI_TEST_MAIN(CsvReadersTest)
#include "CsvReadersTest.moc"
