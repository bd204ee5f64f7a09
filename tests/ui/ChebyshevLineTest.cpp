// The chart menu's "Полином по узлам Чебышёва": its line, its nodes and its
// error bit for bit against the command done step by step, a fault where
// the command's steps put it, its columns, its share of the memory budget,
// and the chart exactly as without it once it is off again.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <bit>
#include <cstdio>
#include <cstring>

#include "numerics/Chebyshev.h"
#include "platform/BoxText.h"
#include "platform/TextConvert.h"
#include "reference/Literal.h"
#include "UiTest.h"
#include "WindowSteps.h"

namespace {

const QString kItem = QStringLiteral("Полином по узлам Чебышёва");

QByteArray Copied(Chart* chart) {
    QApplication::clipboard()->setText(QString());
    CopyChartPoints(chart);
    return QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
}

QByteArray Saved(Chart* chart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.csv"));
    RunGuarded([&] { SaveChartPoints(chart, path); });
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("not saved");
}

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

std::vector<Point> SortedByX(std::vector<Point> points) {
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    return points;
}

bool SameLine(const LineSeries* s, const std::vector<Point>& points) {
    if (!s || s->Count() != points.size()) return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (!Same(s->X(i), points[i].x) || !Same(s->Y(i), points[i].y)) return false;
    return true;
}

bool SameMarks(const MarkSeries* marks, const std::vector<Point>& points) {
    if (marks->Count() != points.size()) return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (!Same(marks->At(i).x, points[i].x) || !Same(marks->At(i).y, points[i].y)) return false;
    return true;
}

// The line through the Chebyshev nodes as the command's steps make it: the
// nodes one step after another, then every sample through a full
// NewtonPolynomial call and |f − P| formed in extended; the first `count`
// samples, sorted by x as the chart keeps them.
struct Reference {
    std::vector<Point> line, error, nodes;
};
Reference Expected(Extended A, Extended B, int n, int M, size_t count) {
    TNodeArray X{}, Y{};
    MakeChebyshevNodes(literal::SourceFunc, A, B, n, X, Y);
    literal::SampleLines out;
    try {
        literal::Samples(literal::SourceFunc, A, B, n, M, X, Y, out, true);
    } catch (const EMathError&) {
        // The samples up to the fault.
    }
    Reference r;
    for (size_t i = 0; i < std::min(count, out.x2.size()); ++i) {
        r.line.push_back({out.x2[i], out.y2[i]});
        r.error.push_back({out.x2[i], out.e[i]});
    }
    // The marks leave out a node beyond a double's range.
    for (int i = 0; i < n; ++i)
        if (fabsl(Y[i]) < DBL_MAX) r.nodes.push_back({double(X[i]), double(Y[i])});
    r.line = SortedByX(r.line);
    r.error = SortedByX(r.error);
    r.nodes = SortedByX(r.nodes);
    return r;
}

// The text that reads back as exactly `value`.
QString ExactText(Extended value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.24Lg", value);
    return QString::fromLatin1(text);
}

struct Interval {
    Extended A, B;
    int n;
};

// The fields of `interval` with M = 100, with the decimal point.
QStringList Fields(const Interval& interval) {
    return {ExactText(interval.A), ExactText(interval.B), QString::number(interval.n), QStringLiteral("100")};
}

// An interval whose Chebyshev nodes include 0 exactly while its equally
// spaced ones do not: a node t of [-1, 1] in (1/2, 1) whose last bit is
// clear makes A = -1 - t and B = 1 - t exact, so that h2 = 1, c = -t and
// h2 t + c = 0.
std::optional<Interval> NodeAtZero() {
    for (int n = 2; n <= MaxNodes; ++n) {
        TNodeArray T{}, Y{};
        MakeChebyshevNodes([](Extended) -> Extended { return 0; }, -1, 1, n, T, Y);
        for (int i = 0; i < n; ++i) {
            uint64_t significand;
            std::memcpy(&significand, &T[i], sizeof significand);
            if (!(T[i] > 0.5L && T[i] < 1) || (significand & 1)) continue;
            const Extended A = -1 - T[i], B = 1 - T[i];
            TNodeArray X{};
            try {
                MakeNodes(literal::SourceFunc, A, B, n, X, Y);
            } catch (const EMathError&) {
                continue;
            }
            try {
                MakeChebyshevNodes(literal::SourceFunc, A, B, n, X, Y);
            } catch (const EZeroDivide&) {
                return Interval{A, B, n};
            }
        }
    }
    return std::nullopt;
}

// The same shrunk by 2^-300, then A or B moved by its last bit: that node
// is no longer 0 but so near it that f there is beyond a double's range,
// and so is the polynomial through it at the samples, where f and the
// equally spaced nodes' polynomial are not.
std::optional<Interval> NodeNearZero() {
    const std::optional<Interval> zero = NodeAtZero();
    if (!zero) return std::nullopt;
    const Extended A = ldexpl(zero->A, -300), B = ldexpl(zero->B, -300);
    for (const Interval near : {Interval{nextafterl(A, -HUGE_VALL), B, zero->n}, Interval{nextafterl(A, HUGE_VALL), B, zero->n},
                                Interval{A, nextafterl(B, -HUGE_VALL), zero->n}, Interval{A, nextafterl(B, HUGE_VALL), zero->n}}) {
        TNodeArray X{}, Y{};
        try {
            MakeNodes(literal::SourceFunc, near.A, near.B, near.n, X, Y);
            MakeChebyshevNodes(literal::SourceFunc, near.A, near.B, near.n, X, Y);
        } catch (const EMathError&) {
            continue;
        }
        for (int i = 0; i < near.n; ++i)
            if (fabsl(Y[i]) > DBL_MAX) return near;
    }
    return std::nullopt;
}

// The chart as the user can take it: the legend, the description, the
// picture, the copied and the saved points.
QList<QByteArray> Seen(Chart* c) {
    c->replot();
    QCoreApplication::processEvents();  // the legend laid out anew for its entries, where it was
    const QImage image = c->grab().toImage();
    return {LegendTexts(c).join(u'|').toUtf8(), c->accessibleDescription().toUtf8(),
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()), Copied(c), Saved(c)};
}

}  // namespace

class ChebyshevLineTest : public WindowTest {
    Q_OBJECT

    QAction* Item(const QString& name) const { return fx->Chart1()->MenuItem(name); }
    const ChebyshevLine& Line() const { return *fx->form->Chebyshev; }

    // Checks or unchecks the line and waits until it has been computed.
    void Toggle() {
        Item(kItem)->trigger();
        QTRY_VERIFY(!Line().Pending());
    }

private slots:
    void init() {
        QVERIFY(OpenWindow());
        SetDecimalSeparator('.');
    }
    void cleanup() { CloseWindow(); }

    // However the items were checked, the legend lists the lines in the
    // order of their columns, then the marks.
    void legendInTheColumnsOrder() {
        fx->Button("Button1")->click();
        Toggle();
        Item(QStringLiteral("Узлы"))->trigger();
        Item(QStringLiteral("Погрешность"))->trigger();
        QStringList legend;
        for (const QString& name : LegendTexts(fx->Chart1())) legend << name.section(u',', 0, 0);
        QCOMPARE(legend, QStringList({"Исходная функция", "Аппроксимация", "|f − P|", kItem, "|f − Pч|", "Узлы",
                                      "Узлы Чебышёва"}));
    }

    // Its line and its error bit for bit, checked before or after the
    // command, also where a fault stops the command; its nodes marked.
    void lineAndErrorBitForBit_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("before");  // checked before the command
        QTest::addColumn<bool>("error");   // "Погрешность" checked
        QTest::addColumn<QList<int>>("points");  // of f, P and the Chebyshev line
        QTest::addColumn<QString>("box");
        const QStringList defaults{"4", "7", "6", "100"}, long_{"4", "7", "20", "300000"},
            atZero{"-1", "1", "2", "100"};
        QTest::newRow("defaults, on before") << defaults << true << true << QList<int>{101, 101, 101} << "";
        QTest::newRow("defaults, on after") << defaults << false << true << QList<int>{101, 101, 101} << "";
        QTest::newRow("A > B, n = 50") << QStringList{"7", "4", "50", "5000"} << true << false
                                       << QList<int>{5001, 5001, 5001} << "";
        QTest::newRow("long, on before") << long_ << true << false << QList<int>{300001, 300001, 300001} << "";
        QTest::newRow("long, on after, error") << long_ << false << true << QList<int>{300001, 300001, 300001} << "";
        // Sample 50 is 0: f faults before either polynomial.
        QTest::newRow("sample at 0, on before") << atZero << true << true << QList<int>{50, 50, 50}
                                                << "Floating point division by zero.";
        QTest::newRow("sample at 0, on after") << atZero << false << true << QList<int>{50, 50, 50}
                                               << "Floating point division by zero.";
        // Every node at 4: P's first division is 0 / 0, after f's first point.
        QTest::newRow("A = B, on before") << QStringList{"4", "4", "6", "100"} << true << true << QList<int>{1, 0, 0}
                                          << "Invalid floating point operation.";
        QTest::newRow("A = B, on after") << QStringList{"4", "4", "6", "100"} << false << true << QList<int>{1, 0, 0}
                                         << "Invalid floating point operation.";
    }
    void lineAndErrorBitForBit() {
        QFETCH(QStringList, fields);
        QFETCH(bool, before);
        QFETCH(bool, error);
        QFETCH(QList<int>, points);
        QFETCH(QString, box);
        BackgroundWork::SetDelay(0);  // the progress box shows
        Item(QStringLiteral("Узлы"))->trigger();
        if (error) Item(QStringLiteral("Погрешность"))->trigger();
        if (before) Toggle();
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);
        fx->Button("Button1")->click();
        if (!before) Toggle();

        QCOMPARE(rec->boxes.size(), size_t(box.isEmpty() ? 0 : 1));
        if (!box.isEmpty()) QCOMPARE(rec->boxes[0].text, box);
        QCOMPARE(fx->Series(1)->Count(), size_t(points[0]));
        QCOMPARE(fx->Series(2)->Count(), size_t(points[1]));
        const Reference want = Expected(StrToFloat(fields[0].toStdString()), StrToFloat(fields[1].toStdString()),
                                        fields[2].toInt(), fields[3].toInt(), size_t(points[2]));
        QCOMPARE(want.line.size(), size_t(points[2]));
        QVERIFY(SameLine(Line().Series(), want.line));
        QVERIFY(SameMarks(Line().Marks(), want.nodes));
        QVERIFY(Line().Marks()->Shown());
        const QStringList legend = LegendTexts(fx->Chart1());
        QVERIFY(legend.contains(kItem));
        QVERIFY(legend.contains(QStringLiteral("Узлы Чебышёва")));
        const LineSeries* e = fx->form->Error->ChebyshevSeries();
        QCOMPARE(e != nullptr, error);
        if (!error) return;
        QVERIFY(SameLine(e, want.error));
        QCOMPARE(fx->Chart1()->yAxis2->label(), QStringLiteral("|f − P|, |f − Pч|"));
        if (want.error.empty()) return;
        size_t at = 0;
        for (size_t i = 1; i < want.error.size(); ++i)
            if (want.error[i].y > want.error[at].y) at = i;
        QVERIFY(legend.contains(ErrorLine::LegendText(want.error[at].y, want.error[at].x, true)));
    }

    // A Chebyshev node at 0 faults as a node at 0 does: checked before the
    // command, before the chart has changed; checked after it, when the
    // line is computed, which then has no points.
    void nodeAtZero() {
        const std::optional<Interval> zero = NodeAtZero();
        QVERIFY2(zero, "no interval with a Chebyshev node at 0");
        const QStringList fields = Fields(*zero);
        const QString box = QStringLiteral("Floating point division by zero.");
        Toggle();
        fx->Button("Button1")->click();  // the defaults
        const QList<QByteArray> before = Seen(fx->Chart1());
        QCOMPARE(fx->Series(1)->Count(), size_t(101));
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].text, box);
        QCOMPARE(Seen(fx->Chart1()), before);

        Toggle();  // off
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(fx->Series(1)->Count(), size_t(101));
        Item(QStringLiteral("Узлы"))->trigger();
        Toggle();
        QCOMPARE(rec->boxes.size(), size_t(2));
        QCOMPARE(rec->boxes[1].text, box);
        QVERIFY(Line().Series());
        QCOMPARE(Line().Series()->Count(), size_t(0));
        QCOMPARE(Line().Marks()->Count(), size_t(0));
    }

    // A sample that faults in its polynomial alone: f, P and P's error have
    // that sample's point, the line and its error stop before it; the same
    // when the line is computed again after the command.
    void sampleFaultOfTheLine() {
        const std::optional<Interval> near = NodeNearZero();
        QVERIFY2(near, "no interval with a Chebyshev node near 0");
        const QStringList fields = Fields(*near);
        const Reference want = Expected(near->A, near->B, near->n, 100, 101);
        QVERIFY(want.line.size() < 101);
        const size_t s = want.line.size();
        Item(QStringLiteral("Погрешность"))->trigger();
        Toggle();
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);
        // The command; the line checked again; the error checked again.
        for (int round = 0; round < 3; ++round) {
            if (round == 0) {
                fx->Button("Button1")->click();
            } else if (round == 1) {
                Toggle();
                Toggle();
            } else {
                Item(QStringLiteral("Погрешность"))->trigger();
                Item(QStringLiteral("Погрешность"))->trigger();  // no box of its own
            }
            QCOMPARE(rec->boxes.size(), size_t(std::min(round + 1, 2)));
            QCOMPARE(rec->boxes.back().text, QStringLiteral("Floating point overflow."));
            for (int k = 1; k <= 3; ++k) QCOMPARE(fx->Series(k)->Count(), s + 1);
            QVERIFY(SameLine(Line().Series(), want.line));
            QVERIFY(SameLine(fx->form->Error->ChebyshevSeries(), want.error));
            QVERIFY(SameMarks(Line().Marks(), want.nodes));
        }
    }

    // The copied and saved points carry its columns while it shows, in one
    // order whichever item was checked first; every cell reads back as the
    // line's value.
    void columns_data() {
        QTest::addColumn<QStringList>("items");  // checked in this order
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("csvHeader");
        QTest::newRow("the line") << QStringList{kItem}
                                  << QStringLiteral("x\tИсходная функция\tАппроксимация\tПолином по узлам Чебышёва").toUtf8()
                                  << QStringLiteral("x,f,P,Pч").toUtf8();
        const QByteArray both =
            QStringLiteral("x\tИсходная функция\tАппроксимация\t|f − P|\tПолином по узлам Чебышёва\t|f − Pч|").toUtf8();
        const QByteArray bothCsv = QStringLiteral("x,f,P,|f-P|,Pч,|f-Pч|").toUtf8();
        QTest::newRow("the line, then the error") << QStringList{kItem, "Погрешность"} << both << bothCsv;
        QTest::newRow("the error, then the line") << QStringList{"Погрешность", kItem} << both << bothCsv;
    }
    void columns() {
        QFETCH(QStringList, items);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, csvHeader);
        const SeparatorGuard sep(',');
        fx->SetFields("7", "4", "9", "1000");
        fx->Button("Button1")->click();
        for (const QString& item : items) {
            Item(item)->trigger();
            QTRY_VERIFY(!Line().Pending());
        }
        QCOMPARE(rec->boxes.size(), size_t(0));
        std::vector<const LineSeries*> lines{fx->Series(1), fx->Series(2)};
        if (const LineSeries* e = fx->form->Error->Series()) lines.push_back(e);
        lines.push_back(Line().Series());
        if (const LineSeries* e = fx->form->Error->ChebyshevSeries()) lines.push_back(e);

        QList<QByteArray> rows = Copied(fx->Chart1()).split('\n');
        QCOMPARE(rows.takeLast(), QByteArray());
        QCOMPARE(rows.takeFirst(), header);
        QCOMPARE(size_t(rows.size()), size_t(1001));
        for (size_t i = 0; i < size_t(rows.size()); ++i) {
            const QList<QByteArray> cells = rows[qsizetype(i)].split('\t');
            QCOMPARE(size_t(cells.size()), lines.size() + 1);
            for (size_t k = 0; k < size_t(cells.size()); ++k) {
                double v = 0;
                QVERIFY2(ParseNumber(cells[qsizetype(k)], v), cells[qsizetype(k)].constData());
                const LineSeries* s = lines[k == 0 ? 0 : k - 1];
                QVERIFY(s->Count() == 1001 && Same(v, k == 0 ? s->X(i) : s->Y(i)));
            }
        }
        QCOMPARE(Saved(fx->Chart1()).split('\n').first(), csvHeader);
    }

    // With the line off again, everything the user can take from the chart
    // is what a window that never had it shows: checked after a command
    // and unchecked, or checked during one and unchecked before the next.
    void offIsAsNeverChecked_data() {
        QTest::addColumn<bool>("error");
        QTest::newRow("error line off") << false;
        QTest::newRow("error line on") << true;
    }
    void offIsAsNeverChecked() {
        QFETCH(bool, error);
        if (error) Item(QStringLiteral("Погрешность"))->trigger();
        Item(QStringLiteral("Узлы"))->trigger();
        fx->SetFields("4", "7", "12", "3000");
        fx->Button("Button1")->click();
        const QList<QByteArray> never = Seen(fx->Chart1());

        Toggle();
        QVERIFY(Seen(fx->Chart1()) != never);
        Toggle();
        QCOMPARE(Seen(fx->Chart1()), never);

        Toggle();
        fx->Button("Button1")->click();
        Toggle();
        QCOMPARE(Seen(fx->Chart1()), never);
        fx->Button("Button1")->click();
        QCOMPARE(Seen(fx->Chart1()), never);
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // The line counts in the memory budget while it shows: a command gets
    // as far as three lines fit, and the line checked after one gets no
    // points where they do not fit beside the others.
    void countsInTheBudget() {
        SetMemoryBudget(60 * 4 * sizeof(double));
        Toggle();
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].text, QStringLiteral("Out of memory."));
        for (int k = 1; k <= 2; ++k) QCOMPARE(fx->Series(k)->Count(), size_t(60));
        QCOMPARE(Line().Series()->Count(), size_t(60));
        Toggle();  // off
        fx->Button("Button1")->click();
        QCOMPARE(fx->Series(1)->Count(), size_t(80));  // x and two lines
        Toggle();  // 80 more do not fit
        QCOMPARE(rec->boxes.size(), size_t(3));
        QCOMPARE(rec->boxes[2].text, QStringLiteral("Out of memory."));
        QCOMPARE(Line().Series()->Count(), size_t(0));
    }
};

UI_TEST_MAIN(ChebyshevLineTest)
#include "ChebyshevLineTest.moc"
