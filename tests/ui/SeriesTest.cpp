// The chart series' order of points, its storage, and the chart's mouse views.
#include <QWheelEvent>
#include <random>

#include "UiTest.h"

namespace {

using Points = std::vector<Point>;

Points Contents(const LineSeries& s) {
    Points out;
    for (size_t i = 0; i < s.Count(); ++i) out.push_back({s.X(i), s.Y(i)});
    return out;
}

// The order by the rule itself, one point at a time on a plain vector.
Points Expected(const Points& arrivals) {
    Points out;
    for (const Point& p : arrivals) {
        if (out.empty() || p.x >= out.back().x) {
            out.push_back(p);
            continue;
        }
        size_t after = out.size();
        while (after > 0 && out[after - 1].x > p.x) --after;
        out.insert(out.begin() + long(after), p);
    }
    return out;
}

bool Same(const Points& a, const Points& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

// The y range the series keeps as points come, against a scan of its
// points in their order: the highest first by x, the lowest positive.
bool RangeAgrees(const LineSeries& s) {
    const Points points = Contents(s);
    if (points.empty()) return true;
    Point highest = points[0];
    double low = points[0].y, lowPositive = HUGE_VAL;
    for (const Point& p : points) {
        if (p.y > highest.y) highest = p;
        low = std::min(low, p.y);
        if (p.y > 0) lowPositive = std::min(lowPositive, p.y);
    }
    const Point h = s.Highest();
    return s.LowY() == low && s.HighY() == highest.y && h.x == highest.x && h.y == highest.y &&
           s.LowPositiveY() == lowPositive;
}

}  // namespace

Q_DECLARE_METATYPE(Points)

class SeriesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { chart = std::make_unique<Chart>(); }
    void cleanup() { chart.reset(); }

    void order_data() {
        QTest::addColumn<Points>("arrivals");
        QTest::addColumn<Points>("expected");  // y tells arrivals apart
        QTest::newRow("ascending") << Points{{1, 0}, {2, 1}, {3, 2}} << Points{{1, 0}, {2, 1}, {3, 2}};
        QTest::newRow("equal keys appended") << Points{{1, 0}, {2, 1}, {2, 2}, {2, 3}}
                                             << Points{{1, 0}, {2, 1}, {2, 2}, {2, 3}};
        QTest::newRow("descending") << Points{{3, 0}, {2, 1}, {1, 2}} << Points{{1, 2}, {2, 1}, {3, 0}};
        QTest::newRow("descending with equal keys") << Points{{3, 0}, {2, 1}, {2, 2}, {1, 3}, {1, 4}}
                                                    << Points{{1, 3}, {1, 4}, {2, 1}, {2, 2}, {3, 0}};
        QTest::newRow("inserted after equal keys") << Points{{1, 0}, {3, 1}, {2, 2}, {2, 3}, {1, 4}}
                                                   << Points{{1, 0}, {1, 4}, {2, 2}, {2, 3}, {3, 1}};
        QTest::newRow("in front, then equal to the first") << Points{{2, 0}, {1, 1}, {1, 2}}
                                                           << Points{{1, 1}, {1, 2}, {2, 0}};
        QTest::newRow("negative zero equals zero") << Points{{1, 0}, {0.0, 1}, {-0.0, 2}}
                                                   << Points{{0.0, 1}, {-0.0, 2}, {1, 0}};
        std::mt19937 gen(7);
        std::uniform_int_distribution<int> key(0, 9);
        Points random;
        for (int i = 0; i < 300; ++i) random.push_back({double(key(gen)), double(i)});
        QTest::newRow("random with many equal keys") << random << Expected(random);
        // Equal values, zeros and negatives: the highest is the first by x.
        QTest::newRow("equal highest values") << Points{{3, 5}, {1, 5}, {2, 5}, {0, 0}, {1, -1}}
                                              << Points{{0, 0}, {1, 5}, {1, -1}, {2, 5}, {3, 5}};
        std::uniform_int_distribution<int> value(-1, 2);
        Points ties;
        for (int i = 0; i < 300; ++i) ties.push_back({double(key(gen)), double(value(gen))});
        QTest::newRow("random with equal keys and values") << ties << Expected(ties);
    }

    void order() {
        QFETCH(Points, arrivals);
        QFETCH(Points, expected);
        QVERIFY(Same(Expected(arrivals), expected));  // the table itself follows the rule

        LineSeries* one = chart->AddSeries("one", Qt::red);
        for (const Point& p : arrivals) one->AddXY(p.x, p.y);
        QVERIFY(Same(Contents(*one), expected));
        QVERIFY(RangeAgrees(*one));

        // The same points as chunks, split at every place.
        for (size_t cut = 0; cut <= arrivals.size(); cut += std::max<size_t>(1, arrivals.size() / 7)) {
            LineSeries* chunks = chart->AddSeries("chunks", Qt::green);
            chunks->AddPoints(arrivals.data(), cut);
            chunks->AddPoints(arrivals.data() + cut, arrivals.size() - cut);
            QVERIFY2(Same(Contents(*chunks), expected), qPrintable(QString("cut at %1").arg(cut)));
            QVERIFY2(RangeAgrees(*chunks), qPrintable(QString("cut at %1").arg(cut)));
        }
    }

    void chunkAfterPointsWithEqualKeys() {
        LineSeries* s = chart->AddSeries("s", Qt::red);
        s->AddXY(1, 0);
        s->AddXY(2, 1);
        const Point chunk[] = {{2, 2}, {1, 3}, {2, 4}, {0, 5}};
        s->AddPoints(chunk, 4);
        QVERIFY(Same(Contents(*s), Points{{0, 5}, {1, 0}, {1, 3}, {2, 1}, {2, 2}, {2, 4}}));
    }

    void clearAndReservedStorage() {
        LineSeries* s = chart->AddSeries("s", Qt::red);
        const size_t n = 100000;
        // Filled from the right end within the room reserved for it.
        s->Reserve(n);
        for (size_t i = 0; i < n; ++i) s->AddXY(double(n - i), double(i));
        QCOMPARE(s->Count(), n);
        QCOMPARE(s->Capacity(), n);
        QCOMPARE(s->X(0), 1.0);
        QCOMPARE(s->X(n - 1), double(n));
        s->Clear();
        QCOMPARE(s->Count(), size_t(0));
        s->Reserve(n);
        for (size_t i = 0; i < n; ++i) s->AddXY(double(i), 0);
        QCOMPARE(s->Capacity(), n);
        // A descending chunk of a million points goes in one linear pass.
        Points points(1000000);
        for (size_t i = 0; i < points.size(); ++i) points[i] = {-double(i / 2), double(i)};
        s->Clear();
        s->AddPoints(points.data(), points.size());
        QCOMPARE(s->Count(), points.size());
        QCOMPARE(s->X(0), -499999.0);
        QCOMPARE(s->Y(0), 999998.0);  // equal keys keep arrival order
        QCOMPARE(s->Y(1), 999999.0);
    }

    // A series' own columns keep spare room at either end: the points never
    // move while a reserved series fills from either end.
    void reservedStorageIsFilledInPlace_data() {
        QTest::addColumn<bool>("fromTheRight");
        QTest::addColumn<size_t>("chunk");
        QTest::newRow("ascending chunks") << false << size_t(1000);
        QTest::newRow("descending chunks") << true << size_t(1000);
        QTest::newRow("ascending points") << false << size_t(1);
        QTest::newRow("descending points") << true << size_t(1);
    }
    void reservedStorageIsFilledInPlace() {
        QFETCH(bool, fromTheRight);
        QFETCH(size_t, chunk);
        const size_t n = 20000;
        Points points(n);
        for (size_t i = 0; i < n; ++i) points[i] = {fromTheRight ? double(n - i) : double(i), double(i)};
        LineSeries* s = chart->AddSeries("s", Qt::red);
        s->Reserve(n);
        // A single first point tells no direction: the room moves once, to
        // the end the second one needs.
        s->AddPoints(points.data(), chunk);
        s->AddPoints(points.data() + chunk, chunk);
        // The fixed end: the first point when filled from the left, the end
        // of the last one when filled from the right.
        const double* fixed = fromTheRight ? s->XData() + s->Count() : s->XData();
        for (size_t i = 2 * chunk; i < n; i += chunk) {
            s->AddPoints(points.data() + i, chunk);
            QCOMPARE(fromTheRight ? s->XData() + s->Count() : s->XData(), fixed);
        }
        QCOMPARE(s->Count(), n);
        QCOMPARE(s->Capacity(), n);
        QCOMPARE(s->X(0), fromTheRight ? 1.0 : 0.0);
        // Room in front holds when the series was filled from the left first.
        s->Clear();
        s->Reserve(n);
        s->AddPoints(points.data() + n / 2, n / 2);
        const Point before[] = {{-2, 0}, {-3, 0}};
        s->AddPoints(before, 2);
        const double* last = s->XData() + s->Count();
        for (int i = 0; i < 100; ++i) s->AddXY(-4 - i, 0);
        QCOMPARE(s->XData() + s->Count(), last);
        QCOMPARE(s->Capacity(), n);
        QCOMPARE(s->X(0), -103.0);
    }

    // A cleared series keeps its storage for the next points from either
    // end.
    void clearedSeriesReusesItsStorage() {
        const size_t n = 20000, chunk = 1000;
        Points up(n), down(n);
        for (size_t i = 0; i < n; ++i) up[i] = {double(i), 0}, down[i] = {double(n - i), 1};
        LineSeries* s = chart->AddSeries("s", Qt::red);
        s->Reserve(n);
        s->AddPoints(up.data(), n);
        const double* storage = s->XData();
        for (const Points* points : {&down, &up}) {
            s->Clear();
            s->Reserve(n);
            for (size_t i = 0; i < n; i += chunk) s->AddPoints(points->data() + i, chunk);
            QCOMPARE(s->XData(), storage);
            QCOMPARE(s->Capacity(), n);
            QCOMPARE(s->Count(), n);
            QCOMPARE(s->X(0), points == &up ? 0.0 : 1.0);
        }
    }

    // Dense points are drawn from a reduced copy: the picture must be the one
    // drawn from every point.
    void densePointsDrawTheSameLine_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("zoomed");
        QTest::addColumn<bool>("command");  // in a command's columns, in chunks, through their summaries
        QTest::newRow("1e5 points, full view") << 100000 << false << false;
        QTest::newRow("3e5 points, zoomed in") << 300000 << true << false;
        QTest::newRow("3000 points, a few per pixel") << 3000 << false << false;
        QTest::newRow("command, 1e5 points, full view") << 100000 << false << true;
        QTest::newRow("command, 3e5 points, zoomed in") << 300000 << true << true;
        QTest::newRow("command, 3000 points, a few per pixel") << 3000 << false << true;
    }
    void densePointsDrawTheSameLine() {
        QFETCH(int, count);
        QFETCH(bool, zoomed);
        QFETCH(bool, command);
        LineSeries* s = chart->AddSeries("s", Qt::red);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(-1, 1);
        Points p(static_cast<size_t>(count));
        for (size_t i = 0; i < p.size(); ++i) {
            p[i].x = double(i) / count * 10;
            // A smooth curve, spikes, noise, a gap and a vertical run.
            p[i].y = std::sin(p[i].x * 3) * 100 + (i % 997 == 0 ? 400 : 0) + noise(random) * 5;
            if (i > p.size() / 3 && i < p.size() / 3 + 50) p[i].y = std::nan("");
            if (i > p.size() / 2 && i < p.size() / 2 + 200) p[i].x = p[p.size() / 2].x;
        }
        if (command) {
            // As the workers leave them: chunks written in place, summed up, drawn.
            s->TakeSpace(SampleSpace::Make(p.size(), false, nullptr));
            double* x = s->Space()->X();
            double* y = s->SampleY();
            for (size_t i = 0; i < p.size(); ++i) x[i] = p[i].x, y[i] = p[i].y;
            for (size_t from = 0; from < p.size(); from += 70001) {
                const size_t to = std::min(p.size(), from + 70001);
                s->SumUp(from, to);
                s->Publish(to - from, PointRange::Of(x + from, y + from, to - from));
            }
            QCOMPARE(s->Count(), p.size());
        } else {
            s->AddPoints(p.data(), p.size());
        }
        chart->resize(600, 400);
        chart->FitAll();
        if (zoomed) chart->xAxis->setRange(2.5, 5.5);
        chart->yAxis->setRange(-150, 450);
        const QImage reduced = chart->toPixmap(600, 400).toImage();
        s->Graph()->setAdaptiveSampling(false);  // draws every point
        const QImage every = chart->toPixmap(600, 400).toImage();
        QCOMPARE(reduced.size(), every.size());
        // Antialiasing shades the edges of a line differently when it is
        // drawn in fewer segments; every strongly painted pixel of one
        // picture must have one in the other at most a pixel away.
        auto strong = [](const QImage& image, int col, int row) {
            if (col < 0 || row < 0 || col >= image.width() || row >= image.height()) return false;
            const QRgb p = image.pixel(col, row);
            return qRed(p) < 128 || qGreen(p) < 128 || qBlue(p) < 128;
        };
        auto near = [&](const QImage& image, int col, int row) {
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    if (strong(image, col + dc, row + dr)) return true;
            return false;
        };
        int painted = 0, missing = 0, extra = 0;
        for (int row = 0; row < every.height(); ++row)
            for (int col = 0; col < every.width(); ++col) {
                if (strong(every, col, row)) {
                    ++painted;
                    if (!near(reduced, col, row)) ++missing;
                }
                if (strong(reduced, col, row) && !near(every, col, row)) ++extra;
            }
        QVERIFY(painted > 5000);
        QCOMPARE(missing, 0);
        QCOMPARE(extra, 0);
    }

    void mouseViewsKeepThePoints() {
        LineSeries* s = chart->AddSeries("s", Qt::red);
        for (int i = 0; i <= 100; ++i) s->AddXY(i, i * i);
        chart->resize(600, 400);
        chart->show();
        QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
        QTRY_COMPARE(chart->xAxis->range().upper, 100.0);  // fitted on the next replot
        QCOMPARE(chart->xAxis->range().lower, 0.0);
        QCOMPARE(chart->yAxis->range().upper, 10000.0);
        const QPoint mid = chart->axisRect()->rect().center();

        // Left drag: zoom into the rectangle.
        QTest::mousePress(chart.get(), Qt::LeftButton, {}, mid);
        QTest::mouseMove(chart.get(), mid + QPoint(60, 40));
        QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, mid + QPoint(60, 40));
        QVERIFY(chart->xAxis->range().size() < 50);
        const QCPRange zoomed = chart->xAxis->range();

        // Right drag: pan.
        QTest::mousePress(chart.get(), Qt::RightButton, {}, mid);
        QMouseEvent move(QEvent::MouseMove, QPointF(mid + QPoint(-50, 0)), chart->mapToGlobal(QPointF(mid + QPoint(-50, 0))),
                         Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(chart.get(), &move);
        QTest::mouseRelease(chart.get(), Qt::RightButton, {}, mid + QPoint(-50, 0));
        QVERIFY(chart->xAxis->range().lower > zoomed.lower);
        QVERIFY(std::abs(chart->xAxis->range().size() - zoomed.size()) < 1e-9 * zoomed.size());

        // Wheel: zoom out.
        QWheelEvent wheel(QPointF(mid), chart->mapToGlobal(QPointF(mid)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart.get(), &wheel);
        QVERIFY(chart->xAxis->range().size() > zoomed.size());

        // Double click: the full view again.
        QTest::mouseDClick(chart.get(), Qt::LeftButton, {}, mid);
        QCOMPARE(chart->xAxis->range().lower, 0.0);
        QCOMPARE(chart->xAxis->range().upper, 100.0);
        QCOMPARE(s->Count(), size_t(101));
        for (int i = 0; i <= 100; ++i) QCOMPARE(s->Y(size_t(i)), double(i * i));
    }

private:
    std::unique_ptr<Chart> chart;
};

UI_TEST_MAIN(SeriesTest)
#include "SeriesTest.moc"
