// The first Approximate of a process against the same command again, and
// both against the compute of the same samples with no chart: the first
// command is the one that meets fresh memory. M comes from FIRST_RUN_M
// (10^7 unless given), so that each M runs in a process of its own; the
// peak resident set is counted from the window shown, before any command.
// The CPU column is the whole process's: on a loaded machine its ratios say
// more than the wall times'.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ProcessStatus.h"
#include "Ratios.h"
#include "WindowApp.h"
#include "function/SourceFunc.h"
#include "numerics/Approximation.h"
#include "numerics/Parallel.h"
#include "platform/Chart.h"
#include "ui/Unit1.h"

namespace {

TForm1* g_form = nullptr;
int g_M = 10'000'000;
long long g_startKB = 0;

void Click() {
    QTest::mouseClick(g_form->findChild<QAbstractButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    QCoreApplication::processEvents();
}

void First(benchmark::State& state) {
    for (auto _ : state) Click();
    if (g_form->Series1->Count() != size_t(g_M) + 1) state.SkipWithError("the command did not run");
    state.counters["MB_peak_beyond_startup"] = double(StatusKB("VmHWM:") - g_startKB) / 1024;
}

void Again(benchmark::State& state) {
    for (auto _ : state) Click();
    if (g_form->Series1->Count() != size_t(g_M) + 1) state.SkipWithError("the command did not run");
}

// The samples of the command in its chunks, into memory touched before.
void Compute(benchmark::State& state) {
    TNodeArray X{}, Y{};
    MakeNodes(SourceFunc, 4, 7, MaxNodes, X, Y);
    constexpr size_t kChunk = 262144;
    std::vector<Point> f(kChunk), p(kChunk);
    for (auto _ : state) {
        const SamplePlan plan(SourceFuncKernels, 4, 7, MaxNodes, g_M, X, Y);
        for (uint64_t s = 0; s < plan.Count(); s += kChunk) {
            const size_t count = size_t(std::min<uint64_t>(kChunk, plan.Count() - s));
            benchmark::DoNotOptimize(plan.Compute(s, count, f.data(), p.data()));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);
    if (const char* m = std::getenv("FIRST_RUN_M")) g_M = std::atoi(m);
    auto form = std::make_unique<TForm1>();
    g_form = form.get();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return 1;
    QCoreApplication::processEvents();
    const QString fields[] = {"4", "7", "50", QString::number(g_M)};
    for (int i = 0; i < 4; ++i)
        form->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i + 1))->setText(fields[i]);
    g_startKB = StatusKB("VmRSS:");
    const std::string m = "M=" + std::to_string(g_M);
    const std::string first = "Approximate/first/n=50/" + m, again = "Approximate/again/n=50/" + m,
                      compute = "Samples/program/n=50/" + m;
    benchmark::RegisterBenchmark(first.c_str(), First)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(again.c_str(), Again)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime()->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(compute.c_str(), Compute)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime()->MeasureProcessCPUTime();
    std::printf("Workers: %d, M = %d, resident at start %lld MB\n", WorkerCount(), g_M, g_startKB / 1024);
    return RunWithRatios(argc, argv,
                         {
                             {"first / again", first, again},
                             {"again / compute", again, compute},
                             {"first / compute", first, compute},
                         });
}
