// The Approximate command from the click until the chart is drawn, against
// the command done step by step with one chart insertion per point and
// against its floor on all the workers with the drawing, and with the error
// line or the Chebyshev line against without; the Integral from
// the click until the label, against its floor; and the chart with ten
// million points per series.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Application.h"
#include "platform/Chart.h"
#include "Floor.h"
#include "reference/Literal.h"
#include "platform/MessageBoxes.h"
#include "Ratios.h"
#include "WindowApp.h"
#include "function/SourceFunc.h"
#include "platform/TextConvert.h"
#include "ui/Unit1.h"

namespace {

TForm1* g_form = nullptr;
TForm1* g_withError = nullptr;  // a second window, with "Погрешность" checked
TForm1* g_withChebyshev = nullptr;  // a third, with "Полином по узлам Чебышёва" checked

template <typename T>
T* Get(const char* name, TForm1* form = g_form) {
    return form->findChild<T*>(QString::fromLatin1(name));
}

void SetFields(const char* a, const char* b, const char* n, const char* m, TForm1* form = g_form) {
    Get<QLineEdit>("Edit1", form)->setText(QString::fromLatin1(a));
    Get<QLineEdit>("Edit2", form)->setText(QString::fromLatin1(b));
    Get<QLineEdit>("Edit3", form)->setText(QString::fromLatin1(n));
    Get<QLineEdit>("Edit4", form)->setText(QString::fromLatin1(m));
}

// The window painted; the chart redrawn first unless the command did.
void Drawn(bool redraw) {
    if (redraw) Get<Chart>("Chart1")->replot();
    QCoreApplication::processEvents();
}

void Click(TForm1* form) {
    QTest::mouseClick(Get<QAbstractButton>("Button1", form), Qt::LeftButton);
    Drawn(false);
}

// The command as written: every sample through a full polynomial call and
// the three-sine function, each point added on its own.
void LiteralApproximate() {
    const Extended A = StrToFloat(Get<QLineEdit>("Edit1")->text().toStdString());
    const Extended B = StrToFloat(Get<QLineEdit>("Edit2")->text().toStdString());
    const int n = StrToInt(Get<QLineEdit>("Edit3")->text().toStdString());
    const int M = StrToInt(Get<QLineEdit>("Edit4")->text().toStdString());
    TNodeArray X{}, Y{};
    MakeNodes(literal::SourceFunc, A, B, n, X, Y);
    g_form->Series1->Clear();
    g_form->Series2->Clear();
    const uint32_t rounds = uint32_t(M) + 1;
    for (uint32_t s = 0; s < rounds; ++s) {
        const Extended t = SamplePoint(A, B, M, s);
        g_form->Series1->AddXY(ToDouble(t), ToDouble(literal::SourceFunc(t)));
        g_form->Series2->AddXY(ToDouble(t), ToDouble(NewtonPolynomial(X, Y, n, t)));
    }
}

void Approximate(benchmark::State& state, bool program, const char* a, const char* b) {
    SetFields(a, b, "50", "1000000");
    // One command first, untimed: the first touch of the chart's memory
    // costs a page fault per page on this machine, whoever fills it.
    if (program) QTest::mouseClick(Get<QAbstractButton>("Button1"), Qt::LeftButton);
    for (auto _ : state) {
        if (program)
            QTest::mouseClick(Get<QAbstractButton>("Button1"), Qt::LeftButton);
        else
            LiteralApproximate();
        Drawn(!program);
    }
    if (g_form->Series1->Count() != 1000001) state.SkipWithError("the command did not run");
}
BENCHMARK_CAPTURE(Approximate, baseline, false, "4", "7")
    ->Name("Approximate/baseline/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(1);
// The program's runs: the median of five rounds each, so that a burst of
// load on the machine moves their ratios less.
BENCHMARK_CAPTURE(Approximate, program, true, "4", "7")
    ->Name("Approximate/program/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(10)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Approximate, reversed, true, "7", "4")
    ->Name("Approximate/program/A>B/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(10)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// The command in a second window with one of the chart menu's lines
// checked, against the window with it off in turns: the window with it off
// runs between two timed runs of the one with it on, timed on its own (the
// counter "off"), so that a change in the machine's speed meets both.
// `drawn` is the checked line, looked at once the runs are over.
void InTurns(benchmark::State& state, TForm1* on, const std::function<LineSeries*()>& drawn, const char* notDrawn) {
    SetFields("4", "7", "50", "1000000", on);
    SetFields("4", "7", "50", "1000000");
    Click(on);  // untimed, as in Approximate
    Click(g_form);
    double off = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        Click(g_form);
        off += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        Click(on);
    }
    if (drawn() == nullptr || drawn()->Count() != 1000001) state.SkipWithError(notDrawn);
    state.counters["off"] = benchmark::Counter(off, benchmark::Counter::kAvgIterations);
}

// "Погрешность": the third line |f − P|.
void ApproximateWithError(benchmark::State& state) {
    InTurns(state, g_withError, [] { return g_withError->Error->Series(); }, "the error line was not drawn");
}
BENCHMARK(ApproximateWithError)->Name("Approximate/program/error/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(10)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// "Полином по узлам Чебышёва": the polynomial through the Chebyshev nodes.
void ApproximateWithChebyshev(benchmark::State& state) {
    InTurns(state, g_withChebyshev, [] { return g_withChebyshev->Chebyshev->Series(); },
            "the Chebyshev line was not drawn");
}
BENCHMARK(ApproximateWithChebyshev)->Name("Approximate/program/chebyshev/n=50/M=1e6")->Unit(benchmark::kMillisecond)
    ->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(SamplesFloor)->Name("Samples/floor/n=50");

// The samples' bare instructions on all the workers, then the chart with the
// command's points drawn as the command draws it.
void ApproximateFloor(benchmark::State& state) {
    SetFields("4", "7", "50", "1000000");
    QTest::mouseClick(Get<QAbstractButton>("Button1"), Qt::LeftButton);
    for (auto _ : state) {
        OnAllWorkers(RoundsFor(1000001), SamplesRound<MaxNodes>);
        Drawn(true);
    }
}
BENCHMARK(ApproximateFloor)->Name("Approximate/floor/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(10)
    ->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void Integral(benchmark::State& state) {
    SetFields("4", "7", "50", "10000000");
    for (auto _ : state) {
        Get<QLabel>("Label5")->clear();
        QTest::mouseClick(Get<QAbstractButton>("Button2"), Qt::LeftButton);
        Drawn(false);
    }
    if (Get<QLabel>("Label5")->text().isEmpty()) state.SkipWithError("the command did not run");
}
BENCHMARK(Integral)->Name("Integral/program/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseRealTime();
void IntegralFloor(benchmark::State& state) {
    for (auto _ : state) OnAllWorkers(RoundsFor(3e7), FunctionRound);
}
BENCHMARK(IntegralFloor)->Name("Integral/floor/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseRealTime();

constexpr size_t kBig = 10'000'000;

// Both lines with ten million points of f over [4, 7], fitted.
Chart* FillBoth() {
    for (LineSeries* series : {g_form->Series1, g_form->Series2}) {
        series->Clear();
        series->Reserve(kBig);
        std::vector<Point> points(kBig);
        for (size_t i = 0; i < kBig; ++i) {
            const double x = 4 + 3.0 * double(i) / kBig;
            points[i] = {x, double(SourceFunc(x))};
        }
        series->AddPoints(points.data(), kBig);
    }
    Chart* chart = Get<Chart>("Chart1");
    chart->FitAll();
    return chart;
}

void Redraw(benchmark::State& state) {
    Chart* chart = FillBoth();
    for (auto _ : state) chart->replot(QCustomPlot::rpImmediateRefresh);
    const double bytes =
        double(g_form->Series1->Capacity() + g_form->Series2->Capacity()) * 2 * sizeof(double) / kBig;
    state.counters["bytes_per_sample"] = bytes;
}
BENCHMARK(Redraw)->Name("Chart/redraw/1e7 points per series")->Unit(benchmark::kMillisecond)->Iterations(5);

// A redraw of a command's lines in the full view, as the chart redraws them
// while a command runs: M = 10^7 against M = 10^3, so that what a redraw
// costs beyond the drawing itself shows.
void RedrawCommand(benchmark::State& state, const char* M) {
    SetFields("4", "7", "50", M);
    Click(g_form);
    Chart* chart = Get<Chart>("Chart1");
    chart->FitAll();
    for (auto _ : state) chart->replot(QCustomPlot::rpImmediateRefresh);
    if (g_form->Series1->Count() != size_t(std::atoll(M)) + 1) state.SkipWithError("the command did not run");
}
BENCHMARK_CAPTURE(RedrawCommand, big, "10000000")->Name("Chart/redraw/command, 1e7 points")
    ->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(RedrawCommand, small, "1000")->Name("Chart/redraw/command, 1e3 points")
    ->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

// The readout following the mouse across the plot, one column a move, with
// the window painted after each: the slowest move is what the user feels
// (at most 100 ms).
void ReadoutMove(benchmark::State& state) {
    Chart* chart = FillBoth();
    chart->replot(QCustomPlot::rpImmediateRefresh);
    const QRect plot = chart->axisRect()->rect();
    const int mid = plot.center().y();
    double slowest = 0;
    for (auto _ : state) {
        for (int column = plot.left() + 1; column < plot.right(); column += 7) {
            const auto start = std::chrono::steady_clock::now();
            QMouseEvent move(QEvent::MouseMove, QPointF(column, mid), chart->mapToGlobal(QPointF(column, mid)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(chart, &move);
            QCoreApplication::processEvents();
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(ReadoutMove)->Name("Chart/readout/1e7 points per series")->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten million points into a reserved series in the command's chunks, from
// either end: the time and the storage it takes.
void Fill(benchmark::State& state, bool fromTheRight) {
    constexpr size_t kChunk = 262144;
    std::vector<Point> points(kBig);
    for (size_t i = 0; i < kBig; ++i) {
        const double x = fromTheRight ? 7 - 3.0 * double(i) / kBig : 4 + 3.0 * double(i) / kBig;
        points[i] = {x, double(SourceFunc(x))};
    }
    LineSeries* series = g_form->Series1;
    for (auto _ : state) {
        state.PauseTiming();
        g_form->Series2->Clear();
        series->Clear();
        state.ResumeTiming();
        series->Reserve(kBig);
        for (size_t i = 0; i < kBig; i += kChunk) series->AddPoints(points.data() + i, std::min(kChunk, kBig - i));
    }
    if (series->Count() != kBig) state.SkipWithError("points lost");
    state.counters["bytes_per_point"] = double(series->Capacity()) * 2 * sizeof(double) / kBig;
    series->Clear();
}
BENCHMARK_CAPTURE(Fill, ascending, false)->Name("Chart/fill/1e7 points/A<B")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Fill, descending, true)->Name("Chart/fill/1e7 points/A>B")->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with the error line as a third, on the logarithmic axis.
void RedrawThreeLines(benchmark::State& state) {
    QAction* item = Get<Chart>("Chart1")->MenuItem(QStringLiteral("Погрешность"));
    item->setChecked(true);
    LineSeries* error = Get<Chart>("Chart1")->Series(2);
    std::vector<Point> points(kBig);
    for (LineSeries* series : {g_form->Series1, g_form->Series2, error}) {
        series->Clear();
        series->Reserve(kBig);
        for (size_t i = 0; i < kBig; ++i) {
            const double x = 4 + 3.0 * double(i) / kBig;
            points[i] = {x, series == error ? std::abs(std::sin(x * 1000)) * 1e-6 : double(SourceFunc(x))};
        }
        series->AddPoints(points.data(), kBig);
    }
    Chart* chart = Get<Chart>("Chart1");
    chart->FitAll();
    for (auto _ : state) chart->replot(QCustomPlot::rpImmediateRefresh);
    item->setChecked(false);
}
BENCHMARK(RedrawThreeLines)->Name("Chart/redraw/1e7 points, three lines")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);
    auto form = std::make_unique<TForm1>();
    g_form = form.get();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return 1;
    auto withError = std::make_unique<TForm1>();
    g_withError = withError.get();
    Get<Chart>("Chart1", withError.get())->MenuItem(QStringLiteral("Погрешность"))->setChecked(true);
    withError->show();
    if (!QTest::qWaitForWindowExposed(withError.get())) return 1;
    auto withChebyshev = std::make_unique<TForm1>();
    g_withChebyshev = withChebyshev.get();
    Get<Chart>("Chart1", withChebyshev.get())->MenuItem(QStringLiteral("Полином по узлам Чебышёва"))->setChecked(true);
    withChebyshev->show();
    if (!QTest::qWaitForWindowExposed(withChebyshev.get())) return 1;
    std::printf("Workers: %d\n", WorkerCount());
    return RunWithRatios(argc, argv,
                         {
                             {"Approximate n=50 M=1e6, click to drawn: baseline / program",
                              "Approximate/baseline/n=50/M=1e6", "Approximate/program/n=50/M=1e6"},
                             {"Approximate n=50 M=1e6, click to drawn: program / (floor on all workers, drawn)",
                              "Approximate/program/n=50/M=1e6", "Approximate/floor/n=50/M=1e6"},
                             {"Integral M=1e7, click to the label: program / floor on all workers",
                              "Integral/program/M=1e7", "Integral/floor/M=1e7"},
                             {"Approximate n=50 M=1e6: A>B / A<B", "Approximate/program/A>B/n=50/M=1e6",
                              "Approximate/program/n=50/M=1e6"},
                             {"Approximate n=50 M=1e6, click to drawn: error line on / off (in turns)",
                              "Approximate/program/error/n=50/M=1e6", "Approximate/program/error/n=50/M=1e6:off"},
                             {"Approximate n=50 M=1e6, click to drawn: Chebyshev line on / off (in turns)",
                              "Approximate/program/chebyshev/n=50/M=1e6", "Approximate/program/chebyshev/n=50/M=1e6:off"},
                             {"1e7-point redraw: three lines / two", "Chart/redraw/1e7 points, three lines",
                              "Chart/redraw/1e7 points per series"},
                             {"command's lines, redraw: 1e7 points / 1e3", "Chart/redraw/command, 1e7 points",
                              "Chart/redraw/command, 1e3 points"},
                         });
}
