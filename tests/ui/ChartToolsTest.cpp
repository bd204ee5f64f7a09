// What the chart gives beyond the lines: degenerate views, the readout
// under the mouse, the context menu with its pictures and the table of
// points, and the names screen readers announce.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unistd.h>

#include "platform/KeptInput.h"
#include "platform/TextConvert.h"
#include "UiTest.h"
#include "WindowSteps.h"

namespace {




// The index of the point of `s` nearest to x, the first of equals.
size_t Nearest(const LineSeries& s, double x) {
    // A plain scan over all samples, so it needs no order in X and does not depend on how the
    // chart finds its sample. At exactly halfway the strict comparison keeps the lower index. An
    // empty series also gives 0, so a caller must know that there are points before using the
    // result as an index.
    size_t best = 0;
    for (size_t i = 1; i < s.Count(); ++i)
        if (std::abs(s.X(i) - x) < std::abs(s.X(best) - x)) best = i;
    return best;
}

// The tolerance is relative: for a value of 7 the shown number may be off by 7e-6. The tiny
// absolute term matters when the value is 0, where the relative part vanishes.
bool Close(double shown, double value) { return std::abs(shown - value) <= 1e-6 * std::abs(value) + 1e-300; }

// Searches the square of side 2 * radius + 1 around the pixel, 7 by 7 for radius 3, and returns
// the first reddish colour. With none found it returns an invalid QColor, which callers test with
// isValid().
QColor RedAt(const QImage& image, QPoint at, int radius) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            // Red must stand out from both other channels, so white and grey fail however bright
            // they are. A half-blended edge such as (255, 128, 128) passes with a difference of
            // 127, while (255, 200, 200) fails with 55.
            if (c.red() > 150 && c.red() - c.green() > 60 && c.red() - c.blue() > 60) return c;
        }
    return QColor();
}

}  // namespace

// Qt Test calls init and cleanup around each test function and each data row, so each runs on its
// own window and starts from the default fields. The tests act through fx, which reaches the
// form's fields, buttons, series and chart, and read the message boxes shown from rec->boxes.
class ChartToolsTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { CloseWindow(); }

    void namesAndTooltips() {
        const char* fields[][2] = {{"Edit1", "A"}, {"Edit2", "B"}, {"Edit3", "n"}, {"Edit4", "M"}};
        for (auto& f : fields) {
            QWidget* w = fx->Get(f[0]);
            QCOMPARE(w->accessibleName(), QString::fromLatin1(f[1]));
            QVERIFY2(!w->toolTip().isEmpty(), f[0]);
        }
        // These texts tie the tooltips to the accepted ranges; changing a limit of n or M means
        // changing the tooltip and this check together. 2147483647 is the largest 32-bit signed
        // integer.
        QVERIFY(fx->Edit(3)->toolTip().contains(QStringLiteral("от 2 до 50")));
        QVERIFY(fx->Edit(4)->toolTip().contains(QStringLiteral("от 2 до 2147483647")));
        for (const char* name : {"Chart1", "Button1", "Button2", "BitBtn1"}) {
            QVERIFY2(!fx->Get(name)->accessibleName().isEmpty(), name);
            QVERIFY2(!fx->Get(name)->toolTip().isEmpty(), name);
        }
        // The chart tells how many points each line holds, as they change.
        Chart* c = fx->Chart1();
        QCOMPARE(c->accessibleDescription(), QStringLiteral("Исходная функция: 0 точек; Аппроксимация: 0 точек"));
        fx->Button("Button1")->click();
        // The counts used here cover the three Russian plural forms: 0 takes "точек", 1 and 101
        // take "точка", 4 takes "точки". The comparison is polled, so the description may catch up
        // after the click has returned.
        QTRY_COMPARE(c->accessibleDescription(), QStringLiteral("Исходная функция: 101 точка; Аппроксимация: 101 точка"));
        fx->SetFields("5", "5", "6", "3");  // faults after the first point of Series1
        fx->Button("Button1")->click();
        QTRY_COMPARE(c->accessibleDescription(), QStringLiteral("Исходная функция: 1 точка; Аппроксимация: 0 точек"));
        // M counts steps, not points: M = 3 gives 4 samples, as the default 100 gives 101.
        fx->SetFields("4", "7", "6", "3");
        fx->Button("Button1")->click();
        QTRY_COMPARE(c->accessibleDescription(), QStringLiteral("Исходная функция: 4 точки; Аппроксимация: 4 точки"));
    }

    // A = B: one point of Series1, none of Series2. It stands in the middle
    // of the view and is drawn.
    void onePointIsCentredAndDrawn() {
        fx->Button("Button1")->click();  // a wide y range first
        fx->SetFields("5", "5", "6", "100");
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(fx->Series(1)->Count(), size_t(1));
        QCOMPARE(fx->Series(2)->Count(), size_t(0));
        Chart* c = fx->Chart1();
        const double x = fx->Series(1)->X(0), y = fx->Series(1)->Y(0);
        // The first run spans 4 to 7, a width of 3, so a smaller width shows that the view was
        // fitted anew to the single point.
        QTRY_VERIFY(c->xAxis->range().size() < 3);  // fitted
        // Both axes must meet the same three conditions: a width above zero, a centre on the
        // point, and a width no larger than the coordinate itself. For x = 5 that means a range at
        // most 5 wide, centred within 5e-9.
        for (auto [axis, v] : {std::pair{c->xAxis, x}, std::pair{c->yAxis, y}}) {
            const QCPRange r = axis->range();
            QVERIFY(r.size() > 0);
            QVERIFY(std::abs(r.center() - v) <= 1e-9 * std::abs(v));
            QVERIFY2(r.size() <= std::abs(v), "the margin dwarfs the point");
        }
        const QImage image = c->grab().toImage();
        // The cast to int can land beside the true pixel, which is why the search below allows a
        // radius of 3.
        const QPoint at(int(c->xAxis->coordToPixel(x)), int(c->yAxis->coordToPixel(y)));
        QVERIFY2(RedAt(image, at, 3).isValid(), "the lone point is not drawn");
    }

    void flatSeriesIsCentred() {
        Chart chart;
        chart.resize(600, 300);
        LineSeries* s = chart.AddSeries("s", Qt::red);
        // Constant values give a y range of zero height that must be widened. Zero is the hard
        // case, since a margin taken in proportion to the value would be zero too; the others
        // cover a negative and a large value.
        for (double y : {0.0, -3.0, 1e6}) {
            s->Clear();
            for (int i = 0; i < 5; ++i) s->AddXY(i, y);
            chart.FitAll();
            const QCPRange r = chart.yAxis->range();
            QVERIFY(r.size() > 0);
            // QCOMPARE compares doubles relatively, so for y = 0 only a centre of exactly zero
            // passes.
            QCOMPARE(r.center(), y);
            // This chart is never shown, so the replot lays it out before coordToPixel is asked
            // where the line runs. The probe at x = 2 is the middle of the samples 0 to 4.
            chart.replot();
            const QImage image = chart.toPixmap().toImage();
            const QPoint at(int(chart.xAxis->coordToPixel(2)), int(chart.yAxis->coordToPixel(y)));
            QVERIFY2(RedAt(image, at, 2).isValid(), qPrintable(QString("flat line at %1 not drawn").arg(y)));
        }
    }

    // A command that cleared the series and then faulted leaves the chart
    // as it was at start-up, not the old view over no points.
    void emptyChartLooksAsAtStartUp() {
        Chart* c = fx->Chart1();
        // Picture and ranges must be taken before the first command, as they are the reference for
        // the comparisons at the end.
        const QImage startUp = c->grab().toImage();
        const QCPRange x = c->xAxis->range(), y = c->yAxis->range();
        fx->Button("Button1")->click();
        // Waiting for the fitted view first makes the later return to the start-up range a real
        // change rather than a view that never moved.
        QTRY_COMPARE(c->xAxis->range().upper, 7.0);
        fx->SetFields("1E-110", "1", "2", "100");  // f(A) beyond a double: faults at the first sample
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].text, QStringLiteral("Floating point overflow."));
        QCOMPARE(fx->Series(1)->Count(), size_t(0));
        QCOMPARE(fx->Series(2)->Count(), size_t(0));
        QTRY_COMPARE(c->xAxis->range(), x);
        QCOMPARE(c->yAxis->range(), y);
        // Compared pixel for pixel, so a leftover line, point or tick label would show up as well
        // as a wrong range.
        QCOMPARE(c->grab().toImage(), startUp);
    }

    void readoutFollowsTheMouse_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("m");
        QTest::addColumn<char>("separator");
        QTest::newRow("defaults, decimal comma") << "4" << "7" << "100" << ',';
        QTest::newRow("A > B, decimal point") << "7" << "4" << "100" << '.';
        // M = 9999999 gives M + 1 = 10^7 samples, the size that the block at the end of the test
        // looks for.
        QTest::newRow("1e7 points per series") << "4" << "7" << "9999999" << ',';
    }
    void readoutFollowsTheMouse() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, m);
        QFETCH(char, separator);
        // Held until the function returns, so both the command and the readout text are produced
        // under this row's separator.
        const SeparatorGuard sep(separator);
        fx->SetFields(a, b, "6", m);
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(0));
        Chart* c = fx->Chart1();
        const LineSeries& f = *fx->Series(1);
        const LineSeries& p = *fx->Series(2);
        QTRY_COMPARE(c->xAxis->range().upper, f.X(f.Count() - 1));
        const QRect plot = c->axisRect()->rect();
        const int left = plot.left(), right = plot.right(), mid = plot.center().y();
        // Pixel columns at both ends, over a sample, and either side of the
        // middle between two samples.
        const size_t s = f.Count() / 3;
        const int over = int(std::lround(c->xAxis->coordToPixel(f.X(s))));
        const int between = int(c->xAxis->coordToPixel((f.X(s) + f.X(s + f.Count() / 50)) / 2));
        const int columns[] = {left, left + 1, over, between - 1, between, between + 1, (left + right) / 2, right - 1, right};
        int replots = 0;
        // Counting starts only once the view has reached its fitted range. afterReplot is emitted
        // at the end of a full replot, so a count of zero after all the moves shows that the
        // curves were not drawn again.
        connect(c, &QCustomPlot::afterReplot, this, [&replots] { ++replots; });
        QElapsedTimer clock;
        qint64 slowest = 0;
        for (int column : columns) {
            const QPoint at(column, mid);
            clock.start();
            MoveMouse(c, at);
            QApplication::processEvents();  // and paints
            // Keeps the worst move, with the handling of the event and the painting both inside
            // the measured span. The figure is only reported, so a slow machine does not fail the
            // test.
            slowest = std::max(slowest, clock.nsecsElapsed());
            QVERIFY(c->ReadoutShown());
            // The expected index comes from the pixel column through the axis and the full scan in
            // Nearest, independently of the chart's own lookup.
            const size_t i = Nearest(f, c->xAxis->pixelToCoord(column));
            QCOMPARE(c->ReadoutIndex(), i);
            const QList<QByteArray> lines = c->ReadoutText().toUtf8().split('\n');
            QCOMPARE(lines.size(), 4);
            const QByteArray names[] = {"x", "f(x)", "P(x)", "|f(x) − P(x)|"};
            // The order must match that of the names above, because line k of the readout is
            // checked against entry k of both arrays.
            const double want[] = {f.X(i), f.Y(i), p.Y(i), std::abs(f.Y(i) - p.Y(i))};
            for (int k = 0; k < 4; ++k) {
                // Lines and prefixes are both UTF-8 bytes, so the prefix size cuts at the right
                // place even though the minus sign in the last name takes three bytes.
                const QByteArray prefix = names[k] + " = ";
                QVERIFY2(lines[k].startsWith(prefix), lines[k].constData());
                double shown = 0;
                QVERIFY2(ParseNumber(lines[k].mid(prefix.size()), shown), lines[k].constData());
                QVERIFY2(Close(shown, want[k]), qPrintable(QString("%1 shown for %2").arg(shown).arg(want[k])));
            }
        }
        QCOMPARE(replots, 0);  // only the readout is drawn again
        // How fast it follows is the window benchmark's (Chart/readout).
        qInfo("slowest readout move with %zu points: %.2f ms", f.Count(), double(slowest) / 1e6);

        // Off the plot, and out of the chart, it goes.
        MoveMouse(c, QPoint(plot.center().x(), plot.bottom() + 20));
        QVERIFY(!c->ReadoutShown());
        // The readout is brought back first; otherwise the check after the leave event would pass
        // on a readout that was already hidden.
        MoveMouse(c, plot.center());
        QVERIFY(c->ReadoutShown());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c, &leave);
        QVERIFY(!c->ReadoutShown());

        // Only the row with 10^7 points gets here; the others have 101.
        if (f.Count() > 1000000) {
            // The table of 10^7 points, timed; asked first, since no sheet holds it.
            SetAnswerHook([](const QString&, const QStringList&) { return 1; });
            clock.start();
            CopyChartPoints(c);
            qInfo("copying %zu points took %lld ms", f.Count(), clock.elapsed());
            // No check stands between setting and clearing the hook: a failing QVERIFY returns
            // from the function at once and would leave the hook in place for later tests.
            SetAnswerHook({});
            QVERIFY(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")).size() > 0);
        }
    }

    // The copied table read back: the series bit for bit.
    void copiedPointsReadBack_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<char>("separator");
        // The number of message boxes the command is expected to raise. The rows with a fault make
        // sure that an incomplete pair of series can be copied too.
        QTest::addColumn<int>("faults");
        QTest::newRow("defaults, decimal comma") << "4" << "7" << ',' << 0;
        QTest::newRow("defaults, decimal point") << "4" << "7" << '.' << 0;
        QTest::newRow("A > B") << "7" << "4" << ',' << 0;
        QTest::newRow("fault between the series' points") << "5" << "5" << ',' << 1;
        QTest::newRow("fault halfway") << "-1" << "1" << ',' << 1;
    }
    void copiedPointsReadBack() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(char, separator);
        QFETCH(int, faults);
        const SeparatorGuard sep(separator);
        // The row from -1 to 1 runs with n = 2, all the others with n = 6.
        fx->SetFields(a, b, faults && a == "-1" ? "2" : "6", "100");
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(faults));
        const LineSeries& f = *fx->Series(1);
        const LineSeries& p = *fx->Series(2);
        CopyChartPoints(fx->Chart1());
        const QByteArray table = QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
        // The general text of the clipboard and the raw text/plain bytes must agree, so a program
        // pasting through either gets the same table.
        QCOMPARE(QApplication::clipboard()->text().toUtf8(), table);
        QList<QByteArray> rows = table.split('\n');
        // Splitting after the final newline leaves one empty element. It and the header are taken
        // off first, so that row i below belongs to sample i: 101 points make 101 rows.
        QCOMPARE(rows.takeLast(), QByteArray());  // every row ends with a newline
        QCOMPARE(rows.takeFirst(), QStringLiteral("x\tИсходная функция\tАппроксимация").toUtf8());
        QCOMPARE(size_t(rows.size()), f.Count());
        QVERIFY(f.Count() > 0);
        // Comparing bits is stricter than ==, for it tells -0.0 from 0.0. A cell written with too
        // few digits to restore the same double fails here.
        auto same = [](const QByteArray& cell, double value) {
            double read = 0;
            return ParseNumber(cell, read) && std::bit_cast<uint64_t>(read) == std::bit_cast<uint64_t>(value);
        };
        for (size_t i = 0; i < f.Count(); ++i) {
            const QList<QByteArray> cells = rows[qsizetype(i)].split('\t');
            QCOMPARE(cells.size(), 3);
            QVERIFY2(same(cells[0], f.X(i)) && same(cells[1], f.Y(i)), rows[qsizetype(i)].constData());
            // P may have fewer points than f. Its cell is then empty but its tab stays, so the row
            // still splits into three: for A = B = 5 the single row holds x, f(x) and an empty
            // cell.
            if (i < p.Count())
                QVERIFY2(same(cells[2], p.Y(i)), rows[qsizetype(i)].constData());
            else
                QCOMPARE(cells[2], QByteArray());
            QVERIFY(!cells[0].contains(separator == ',' ? '.' : ','));
        }
    }

    void savedPicturesOpen() {
        fx->Button("Button1")->click();
        QTemporaryDir dir;
        Chart* c = fx->Chart1();
        // One name has Cyrillic letters and the other an upper-case extension, so the test also
        // covers paths beyond ASCII and a choice of format that ignores case.
        const QString png = dir.filePath(QStringLiteral("график.png")), pdf = dir.filePath(QStringLiteral("chart.PDF"));
        SaveChartImage(c, png);
        SaveChartImage(c, pdf);
        const QImage image(png);
        QVERIFY(!image.isNull());
        // The picture is measured in device pixels: a chart of 600 by 300 at a ratio of 2 must
        // give 1200 by 600.
        QCOMPARE(image.size(), c->size() * c->devicePixelRatio());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // The end marker shows that the document was written to its end; trimmed() allows for a
        // line break after it.
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporaries left
        // The picture is the chart's, not the readout's.
        MoveMouse(c, c->axisRect()->rect().center());
        QVERIFY(c->ReadoutShown());
        c->CopyImage();
        QCOMPARE(QApplication::clipboard()->image().size(), image.size());
        // QImage's comparison takes the pixel format into account, so the clipboard's picture is
        // first converted to the format in which the PNG was loaded.
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(image.format()), image);
    }

    void failedSaveLeavesNoFile_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("folder missing") << "missing/chart.png";
        QTest::newRow("a folder of that name") << "taken.png";
        QTest::newRow("read-only folder") << "locked/chart.png";
        QTest::newRow("neither PNG nor PDF") << "chart.bmp";
    }
    void failedSaveLeavesNoFile() {
        QFETCH(QString, where);
        // Permission bits do not hold root back, so for root the save would succeed and the row
        // would prove nothing.
        if (where.startsWith("locked") && geteuid() == 0) QSKIP("root writes into a read-only folder");
        fx->Button("Button1")->click();
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("taken.png"));
        QDir(dir.path()).mkdir(QStringLiteral("locked"));
        // Read and execute stay on so that the folder can still be listed below, while creating a
        // file in it fails.
        QFile(dir.filePath("locked")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        // Lists the top folder and both subfolders, hidden entries included. A "missing" folder
        // created by the save would appear in the top listing.
        auto listing = [&] {
            QStringList all;
            for (const QString& sub : {QString("."), QString("taken.png"), QString("locked")})
                all << QDir(dir.filePath(sub)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            return all;
        };
        const QStringList before = listing();
        const QString path = dir.filePath(where);
        // Stays empty if nothing is thrown, and then the check of the prefix below fails; no
        // separate check for the exception is needed.
        QString message;
        try {
            SaveChartImage(fx->Chart1(), path);
        } catch (const EWriteError& e) {
            message = QString::fromStdString(e.what());
        }
        QVERIFY2(message.startsWith(QStringLiteral("Не удалось сохранить «%1»: ").arg(path)), qPrintable(message));
        // Longer than the bare prefix means that some reason follows the colon; its wording is
        // left open, since it can vary with the system.
        QVERIFY2(message.size() > QStringLiteral("Не удалось сохранить «%1»: ").arg(path).size(), "no reason given");
        QCOMPARE(listing(), before);
        // From the menu the failure goes to the error box.
        RunGuarded([&] { SaveChartImage(fx->Chart1(), path); });
        // Write permission comes back before the checks below, which return on failure, so that
        // QTemporaryDir does not meet a read-only folder when it removes the tree.
        QFile(dir.filePath("locked")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].kind, BoxKind::Error);
        QVERIFY(rec->boxes[0].text.startsWith(QStringLiteral("Не удалось сохранить")));
    }

    void rightClickOpensTheMenuRightDragPans() {
        fx->Button("Button1")->click();
        Chart* c = fx->Chart1();
        QTRY_COMPARE(c->xAxis->range().upper, 7.0);
        const QPoint mid = c->axisRect()->rect().center();
        QTest::mouseClick(c, Qt::RightButton, {}, mid);
        QTRY_VERIFY(c->ContextMenu()->isVisible());
        QStringList items;
        for (QAction* a : c->ContextMenu()->actions())
            if (!a->isSeparator()) items << Chart::ItemName(a);
        // The order counts as well as the names, so an item added, renamed or moved in the menu
        // has to be changed here too.
        QCOMPARE(items, QStringList({"Сохранить изображение…", "Сохранить точки…", "Копировать изображение", "Копировать точки",
                                     "Узлы", "Погрешность", "Полином по узлам Чебышёва", "Погрешность по числу узлов…", "Разделённые разности…", "Функция…",
                                     "Показать всё"}));
        QCOMPARE(c->xAxis->range(), QCPRange(4, 7));  // a click does not pan
        c->ContextMenu()->close();
        QTRY_VERIFY(!c->ContextMenu()->isVisible());

        QTest::mousePress(c, Qt::RightButton, {}, mid);
        // A move has no button of its own, hence NoButton; the held RightButton in the next
        // argument is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(mid + QPoint(-50, 0)), c->mapToGlobal(QPointF(mid + QPoint(-50, 0))),
                         Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(c, &move);
        QTest::mouseRelease(c, Qt::RightButton, {}, mid + QPoint(-50, 0));
        // Dragging the plot 50 pixels to the left brings larger x into view, so the lower end
        // rises above 4.
        QVERIFY(c->xAxis->range().lower > 4);
        // The absence of a menu cannot be polled for, so the test waits a moment to give a late
        // one time to appear.
        QTest::qWait(50);
        QVERIFY(!c->ContextMenu()->isVisible());

        // "Показать всё" as a double click.
        c->MenuItem(QStringLiteral("Показать всё"))->trigger();
        QTRY_COMPARE(c->xAxis->range(), QCPRange(4, 7));
    }

    // Every item of the menu has a mnemonic of its own; the menu's key opens
    // the menu from a field, and each item is reached by its letter.
    void keyboardReachesEveryMenuItem() {
        fx->Button("Button1")->click();
        Chart* c = fx->Chart1();
        QTRY_COMPARE(c->xAxis->range().upper, 7.0);
        // The chart never takes the keyboard focus, so its menu key has to work while a field has
        // it; that is why the key is sent to a field below.
        QCOMPARE(c->focusPolicy(), Qt::NoFocus);
        QSet<QChar> letters;
        for (QAction* a : c->ContextMenu()->actions()) {
            if (a->isSeparator()) continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
            QVERIFY2(!mnemonic.isEmpty(), qPrintable(a->text()));
            // The check above has made sure that there is a mnemonic; without an ampersand,
            // indexOf would give -1 and this would pick the first letter. Lower case makes letters
            // that differ only in case count as the same.
            const QChar letter = a->text().at(a->text().indexOf(u'&') + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(a->text()));
            letters.insert(letter);
            fx->form->activateWindow();  // after the file dialog: offscreen has no window manager to do it
            QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));
            // The form's window counts as active while the menu's, closed, has the focus.
            QTRY_COMPARE(QApplication::activeWindow(), fx->form.get());
            fx->Edit(3)->setFocus();
            QTest::keyClick(fx->Edit(3), Chart::kMenuKey);
            QTRY_VERIFY2(c->ContextMenu()->isVisible(), qPrintable(a->text()));
            QVERIFY(c->ReadoutShown());
            bool triggered = false;
            // The lambda refers to a local of this pass of the loop, so the connection is cut
            // below before that variable goes out of scope.
            const auto connection = QObject::connect(a, &QAction::triggered, [&] { triggered = true; });
            // The file dialog of "Сохранить изображение…" is cancelled.
            QTimer::singleShot(300, [] {
                // The timer is armed before the letter is sent, because a modal dialog may keep
                // the call from returning until it is closed. For items that open no modal window
                // this does nothing.
                if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            });
            // The letter goes as the event's text with Key_unknown, so the menu has to match the
            // mnemonic by text and not by key code.
            QTest::sendKeyEvent(QTest::Click, c->ContextMenu(), Qt::Key_unknown, QString(letter), Qt::NoModifier);
            QTRY_VERIFY2(triggered, qPrintable(a->text()));
            QObject::disconnect(connection);
            QTRY_VERIFY(!c->ContextMenu()->isVisible());
            // The item has run before the next is chosen; it would wait for that one's work.
            QTRY_VERIFY2(KeptInput::Instance().Idle(), qPrintable(a->text()));
            // A window an item opened goes again.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != fx->form.get() && w->isVisible() && !qobject_cast<QMenu*>(w)) w->close();
        }
        // Checked after the whole round: none of the items, the cancelled dialog included, may
        // have raised a message box.
        QCOMPARE(rec->boxes.size(), size_t(0));
        QVERIFY(c->toolTip().contains(QKeySequence(Chart::kMenuKey).toString()));
    }

    // While the menu is open, keys move the readout from sample to sample,
    // zoom, pan, and show all again.
    void menuKeysMoveTheReadoutZoomAndPan() {
        fx->SetFields("4", "7", "6", "100");
        fx->Button("Button1")->click();
        Chart* c = fx->Chart1();
        QTRY_COMPARE(c->xAxis->range().upper, 7.0);
        QTest::keyClick(fx->Edit(1), Chart::kMenuKey);
        QTRY_VERIFY(c->ContextMenu()->isVisible());
        QMenu* menu = c->ContextMenu();
        // The steps below are checked relative to this index, so the test does not depend on which
        // sample the menu starts from.
        const size_t start = c->ReadoutIndex();
        QTest::keyClick(menu, Qt::Key_Right);
        QCOMPARE(c->ReadoutIndex(), start + 1);
        QTest::keyClick(menu, Qt::Key_Left);
        QTest::keyClick(menu, Qt::Key_Left);
        // One step right and two left end one before the start.
        QCOMPARE(c->ReadoutIndex(), start - 1);
        QVERIFY(c->ReadoutText().startsWith(QStringLiteral("x = ")));
        QTest::keyClick(menu, Qt::Key_PageDown);
        // Page Down moves ten samples: from start - 1 to start + 9.
        QCOMPARE(c->ReadoutIndex(), start + 9);
        QTest::keyClick(menu, Qt::Key_Plus);
        // One step in must take off more than a tenth of the width of 3, leaving less than 2.7.
        QVERIFY(c->xAxis->range().size() < 3 * 0.9);
        QTest::keyClick(menu, Qt::Key_Minus);
        QTest::keyClick(menu, Qt::Key_Minus);
        // The first minus works against the plus and the second goes beyond it, so the view ends
        // wider than the fitted 3.
        QVERIFY(c->xAxis->range().size() > 3);
        const QCPRange before = c->xAxis->range();
        // With Ctrl the arrows move the view instead of the readout: right raises the x range and
        // up raises the y range.
        QTest::keyClick(menu, Qt::Key_Right, Qt::ControlModifier);
        QVERIFY(c->xAxis->range().lower > before.lower);
        const QCPRange y = c->yAxis->range();
        QTest::keyClick(menu, Qt::Key_Up, Qt::ControlModifier);
        QVERIFY(c->yAxis->range().lower > y.lower);
        QTest::keyClick(menu, Qt::Key_Home);
        QCOMPARE(c->xAxis->range(), QCPRange(4, 7));
        // All the keys so far must leave the menu open; only Escape closes it.
        QVERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    }

    // Roles for screen readers: the window is a frame, the chart a chart
    // with its description and the readout as its value; the labels over n
    // and M name them.
    void rolesAndLabels() {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(fx->form.get());
        QCOMPARE(window->role(), QAccessible::Window);
        fx->Button("Button1")->click();
        Chart* c = fx->Chart1();
        QTRY_COMPARE(c->xAxis->range().upper, 7.0);
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(c);
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("График"));
        QVERIFY(chart->text(QAccessible::Description).contains(QStringLiteral("101 точка")));
        // Empty because no readout is shown yet; opening the menu below brings one up, and the
        // value then follows it.
        QCOMPARE(chart->text(QAccessible::Value), QString());
        QTest::keyClick(fx->Edit(1), Chart::kMenuKey);
        QTRY_VERIFY(c->ContextMenu()->isVisible());
        QCOMPARE(chart->text(QAccessible::Value), c->ReadoutText());
        QTest::keyClick(c->ContextMenu(), Qt::Key_Right);
        QCOMPARE(chart->text(QAccessible::Value), c->ReadoutText());
        // The readout is the description while it shows, and its x the value.
        QCOMPARE(chart->text(QAccessible::Description), c->ReadoutText());
        QVERIFY(chart->valueInterface());
        // The chart is asked for series 0 here, while the tests ask fx for series 1 and 2.
        QCOMPARE(chart->valueInterface()->currentValue().toDouble(), c->Series(0)->X(c->ReadoutIndex()));
        // The limits are the ends of the plotted interval, A = 4 and B = 7.
        QCOMPARE(chart->valueInterface()->minimumValue().toDouble(), 4.0);
        QCOMPARE(chart->valueInterface()->maximumValue().toDouble(), 7.0);
        QTest::keyClick(c->ContextMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!c->ContextMenu()->isVisible());
        // The readout is hidden explicitly after the menu has closed, so that the description can
        // go back to the point counts.
        c->HideReadout();
        QVERIFY(chart->text(QAccessible::Description).contains(QStringLiteral("101 точка")));
        // Menus keep Qt's own interfaces: a menu whose children are its items, by name.
        for (QMenu* menu : {c->ContextMenu(), fx->form->findChild<QMenu*>(QStringLiteral("IntegralMenu"))}) {
            QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu);
            QCOMPARE(m->role(), QAccessible::PopupMenu);
            // Separators count as children too, which keeps child i and action i in step in the
            // loop below. Names are compared without the ampersand of the mnemonic.
            QCOMPARE(m->childCount(), int(menu->actions().size()));
            for (int i = 0; i < m->childCount(); ++i)
                if (!menu->actions()[i]->isSeparator())
                    QCOMPARE(m->child(i)->text(QAccessible::Name), menu->actions()[i]->text().remove(u'&'));
        }
        for (const auto& [label, edit] : {std::pair{"Label2", 3}, std::pair{"Label3", 4}}) {
            // The cast gives both sides the type QWidget*, since QCOMPARE wants operands of one
            // type.
            QCOMPARE(fx->Label(label)->buddy(), static_cast<QWidget*>(fx->Edit(edit)));
            bool named = false;
            // A field may have several relations, so it is enough that its label is among them.
            for (const auto& [other, relation] :
                 QAccessible::queryAccessibleInterface(fx->Edit(edit))->relations(QAccessible::Label))
                named = named || other->object() == fx->Label(label);
            QVERIFY2(named, label);
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the full definition.
UI_TEST_MAIN(ChartToolsTest)
#include "ChartToolsTest.moc"
