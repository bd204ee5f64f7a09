// The program's numerical paths against the step-by-step baseline and
// against the bare x87 instructions f needs (the floor) on all the pool's
// workers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "numerics/Approximation.h"
#include "numerics/Chebyshev.h"
#include "numerics/ConvergenceTable.h"
#include "numerics/GaussKronrod.h"
#include "numerics/Parallel.h"
#include "numerics/Rules.h"
#include "Floor.h"
#include "numerics/Gauss_Krist_3.h"
#include "reference/Literal.h"
#include "Ratios.h"
#include "function/SourceFunc.h"

namespace {

// F is a template argument rather than a run-time pointer, so each instance calls a function known
// at compile time. All three instances take the same 1024 arguments, 4 + 3i/1024, one call at a
// time.
template <Extended (*F)(Extended)>
void Evaluate(benchmark::State& state) {
    const auto x = Arguments();
    std::vector<Extended> y(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) y[i] = F(x[i]);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(Evaluate<Floor>)->Name("SourceFunc/floor");
BENCHMARK(Evaluate<literal::SourceFunc>)->Name("SourceFunc/baseline");
BENCHMARK(Evaluate<SourceFunc>)->Name("SourceFunc/program");

// The three-point Gauss rule evaluates f three times in a subinterval, so its floor below is 3e7
// evaluations.
constexpr int kSubintervals = 10'000'000;

// The floor of `calls` evaluations of f, on all the workers at once.
template <long kCalls>
void FunctionFloor(benchmark::State& state) {
    // The count is rounded to whole rounds of 1024: 3e7 / 1024 = 29296.875 becomes 29297 rounds,
    // or 30,000,128 evaluations. The buffers that OnAllWorkers makes for each worker are made
    // inside the timed loop.
    for (auto _ : state) OnAllWorkers(RoundsFor(kCalls), FunctionRound);
}
BENCHMARK(FunctionFloor<3L * kSubintervals>)->Name("Gauss/floor/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void GaussBaseline(benchmark::State& state) {
    // The baseline integrates its own literal f, whereas the program's versions take f as a set of
    // kernels; main checks that both give the same number.
    for (auto _ : state) benchmark::DoNotOptimize(literal::GaussIntegral(kSubintervals, literal::SourceFunc, 4, 7));
}
void GaussProgram(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GaussIntegral(kSubintervals, SourceFuncKernels, 4, 7));
}
// The same interval with its ends exchanged, so that h is negative. Its ratio to GaussProgram
// shows what a descending interval costs.
void GaussProgramReversed(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GaussIntegral(kSubintervals, SourceFuncKernels, 7, 4));
}
// One iteration for the step-by-step baseline, three for the program, whose time is taken by the
// wall clock because the pool's workers share the work.
BENCHMARK(GaussBaseline)->Name("Gauss/baseline/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GaussProgram)->Name("Gauss/program/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(GaussProgramReversed)->Name("Gauss/program/A>B/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The rules of the convergence window, each alone and the five together
// (M = 10^7), against the floor of their evaluations: each rule's count of
// f's bare instructions on all the workers, one rule after another.
const QuadratureRule* const kAllRules[] = {&kMidpointRule, &kTrapezoidRule, &kSimpsonRule, &kGauss2Rule, &kGauss3Rule};
// kRule is an index into kAllRules, and -1 stands for all five in turn. The names registered below
// rely on the order of that array: 0 is the midpoint rule, 3 is Gauss 2. Gauss 3, index 4, is run
// here only among the five.
template <int kRule>
void RuleProgram(benchmark::State& state) {
    for (auto _ : state) {
        // Decided at compile time, so that the instance for -1 has no access to kAllRules[-1] in
        // it.
        if constexpr (kRule < 0) {
            for (const QuadratureRule* rule : kAllRules)
                benchmark::DoNotOptimize(RuleIntegral(*rule, kSubintervals, SourceFuncKernels, 4, 7));
        } else {
            benchmark::DoNotOptimize(RuleIntegral(*kAllRules[kRule], kSubintervals, SourceFuncKernels, 4, 7));
        }
    }
}
template <int kRule>
void RuleFloor(benchmark::State& state) {
    // Each rule gets a sharing out of its own, as in the program, with RuleEvaluations giving the
    // count of f's values. A count of 10,000,000 becomes 9766 rounds, since 9765.625 is rounded
    // up; the rounding is done for each rule separately.
    for (auto _ : state)
        for (int r = 0; r < 5; ++r)
            if (kRule < 0 || r == kRule)
                OnAllWorkers(RoundsFor(double(RuleEvaluations(*kAllRules[r], kSubintervals))), FunctionRound);
}
// Each program and floor pair uses the same rule index and the same M; main divides one by the
// other by name.
BENCHMARK(RuleProgram<-1>)->Name("Rules/program/all five/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(RuleFloor<-1>)->Name("Rules/floor/all five/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(RuleProgram<0>)->Name("Rules/program/midpoint/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(RuleFloor<0>)->Name("Rules/floor/midpoint/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(RuleProgram<1>)->Name("Rules/program/trapezoid/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(RuleFloor<1>)->Name("Rules/floor/trapezoid/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(RuleProgram<2>)->Name("Rules/program/Simpson/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(RuleFloor<2>)->Name("Rules/floor/Simpson/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(RuleProgram<3>)->Name("Rules/program/Gauss 2/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(RuleFloor<3>)->Name("Rules/floor/Gauss 2/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

constexpr int kSteps = 1'000'000;

// This floor is a single thread's over 1024 samples. The one that the program's samples are
// divided by in main is SamplesFloorAll, on all the workers.
BENCHMARK(SamplesFloor)->Name("Samples/floor/n=50");
void SamplesFloorAll(benchmark::State& state) {
    // 1,000,001 samples make 977 rounds, or 1,000,448 samples, with MaxNodes - 1 passes of the
    // polynomial each.
    for (auto _ : state) OnAllWorkers(RoundsFor(kSteps + 1.0), SamplesRound<MaxNodes>);
}
BENCHMARK(SamplesFloorAll)->Name("Samples/floor/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void SamplesBaseline(benchmark::State& state) {
    // The nodes are made once, outside the time, and by the program's SourceFunc, which the
    // baseline's samples use as well: what differs from the program here is the way the samples
    // are computed, not f.
    const Nodes nodes(4, 7, MaxNodes);
    for (auto _ : state) {
        // Declared inside the loop, so each iteration starts with empty lines and their storage is
        // part of the time.
        literal::SampleLines points;
        literal::Samples(SourceFunc, 4, 7, MaxNodes, kSteps, nodes.X, nodes.Y, points);
        benchmark::DoNotOptimize(points.y2.data());
    }
}
// The ends are template arguments so that <4, 7> and <7, 4> share one body. The nodes and the plan
// must be given the same ends in the same order.
template <int kA, int kB>
void SamplesProgram(benchmark::State& state) {
    const Nodes nodes(kA, kB, MaxNodes);
    // Touched once before timing, as the chart's storage is from the second
    // command on.
    std::vector<Point> f(kSteps + 1), p(kSteps + 1);
    for (auto _ : state) {
        // Preparing the plan is timed together with the samples. Compute then fills both lines in
        // one call, plan.Count() points from sample 0, into vectors of M + 1 points.
        const SamplePlan plan(SourceFuncKernels, kA, kB, MaxNodes, kSteps, nodes.X, nodes.Y);
        benchmark::DoNotOptimize(plan.Compute(0, plan.Count(), f.data(), p.data()));
    }
}
BENCHMARK(SamplesBaseline)->Name("Samples/baseline/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SamplesProgram<4, 7>)->Name("Samples/program/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SamplesProgram<7, 4>)->Name("Samples/program/A>B/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Smaller than kSteps because the samples are repeated for each n: 49 values of n times 100,001
// samples is about 4.9 million.
constexpr int kErrorSteps = 100'000;

// The error against n: every n from 2 to 50 over M + 1 samples.
void ErrorByNodesProgram(benchmark::State& state) {
    // This form of MaxSampleError is given no nodes, unlike the second call in
    // ErrorByNodesBothKinds.
    for (auto _ : state)
        for (int n = 2; n <= MaxNodes; ++n)
            benchmark::DoNotOptimize(MaxSampleError(SourceFuncKernels, 4, 7, n, kErrorSteps));
}
BENCHMARK(SamplesFloorEveryN)->Name("Samples/floor/n=2..50");
BENCHMARK(ErrorByNodesProgram)->Name("ErrorByNodes/program/M=1e5")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
void ErrorByNodesFloor(benchmark::State& state) {
    // 100,001 samples make 98 rounds, or 100,352 arguments. Each round goes through every n and
    // computes f again for each of them, so f's instructions are counted 49 times for an argument.
    for (auto _ : state) OnAllWorkers(RoundsFor(kErrorSteps + 1.0), SamplesRoundEveryN);
}
BENCHMARK(ErrorByNodesFloor)->Name("ErrorByNodes/floor/M=1e5")->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The first M of the doubling series. Ten values up to 512 times this one add up to 1023 * 10,000
// = 10,230,000 subintervals for each rule.
constexpr int kConvergenceSteps = 10'000;

// The convergence window's work: I*, then the five rules for M, 2M, ..., 512M.
void ConvergenceProgram(benchmark::State& state) {
    for (auto _ : state) {
        // The reference integral is computed once per iteration and is part of the time; its
        // evaluations are therefore added to the floor's count below.
        benchmark::DoNotOptimize(GaussKronrod(SourceFunc, 4, 7));
        for (const int M : ConvergenceSteps(kConvergenceSteps))
            for (const QuadratureRule* rule : kAllRules)
                benchmark::DoNotOptimize(RuleIntegral(*rule, M, SourceFuncKernels, 4, 7));
    }
}
BENCHMARK(ConvergenceProgram)->Name("Convergence/program/M=1e4")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
// As many evaluations of f: each rule's, fifteen a Kronrod interval.
void ConvergenceFloor(benchmark::State& state) {
    // Counted once, at the first run and before the timed loop, since finding the number of
    // Kronrod intervals takes a whole GaussKronrod call.
    static const double calls = [] {
        double evaluations = 0;
        for (const int M : ConvergenceSteps(kConvergenceSteps))
            for (const QuadratureRule* rule : kAllRules) evaluations += double(RuleEvaluations(*rule, M));
        // Splitting one interval in two until k are left takes k - 1 splits, so 2k - 1 intervals
        // are evaluated in all, the split ones included. With k = 3 that is 5 intervals and 75
        // values of f.
        return evaluations + 15.0 * (2 * GaussKronrod(SourceFunc, 4, 7).intervals - 1);
    }();
    for (auto _ : state) OnAllWorkers(RoundsFor(calls), FunctionRound);
}
BENCHMARK(ConvergenceFloor)->Name("Convergence/floor/M=1e4")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same with the Chebyshev nodes' line beside it, as the window does it.
void ErrorByNodesBothKinds(benchmark::State& state) {
    for (auto _ : state)
        for (int n = 2; n <= MaxNodes; ++n) {
            // The equally spaced line first, the same call as in ErrorByNodesProgram, so that the
            // ratio in main shows what the second line adds.
            benchmark::DoNotOptimize(MaxSampleError(SourceFuncKernels, 4, 7, n, kErrorSteps));
            // New arrays for each n, because the Chebyshev nodes for n points are not a part of
            // those for n + 1. Making them is inside the time.
            TNodeArray X{}, Y{};
            MakeChebyshevNodes(SourceFunc, 4, 7, n, X, Y);
            benchmark::DoNotOptimize(MaxSampleError(SourceFuncKernels, 4, 7, n, kErrorSteps, X, Y));
        }
}
BENCHMARK(ErrorByNodesBothKinds)->Name("ErrorByNodes/both kinds/M=1e5")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Has to precede the comparison below as well as the benchmarks, since both depend on how the
    // x87 unit rounds.
    SetFloatingPointPolicy();
    // One full run of each integral before the benchmarks start, whatever the command line
    // selects. The comparison is exact, not within a tolerance, and a difference is only printed:
    // it does not stop the run or change the exit code.
    const Extended fast = GaussIntegral(kSubintervals, SourceFuncKernels, 4, 7);
    const Extended slow = literal::GaussIntegral(kSubintervals, literal::SourceFunc, 4, 7);
    // 21 significant digits are enough to tell any two values of the 64-bit x87 significand apart,
    // so numbers that differ also print differently.
    std::printf("Gauss M=1e7 over [4, 7]: program %.21Lg, baseline %.21Lg: %s\n", fast, slow,
                fast == slow ? "identical" : "DIFFERENT");
    std::printf("Workers: %d\n", WorkerCount());
    // The first name is divided by the second. For program / floor, a value nearer 1 means less
    // overhead over f's bare instructions; for baseline / program, a larger value means a greater
    // gain. The names must follow those in the registrations above.
    return RunWithRatios(argc, argv,
                         {
                             {"SourceFunc: program / floor", "SourceFunc/program", "SourceFunc/floor"},
                             {"SourceFunc: baseline / program", "SourceFunc/baseline", "SourceFunc/program"},
                             {"Gauss M=1e7: baseline / program", "Gauss/baseline/M=1e7", "Gauss/program/M=1e7"},
                             {"Gauss M=1e7: program / floor on all workers", "Gauss/program/M=1e7", "Gauss/floor/M=1e7"},
                             {"Gauss M=1e7: A>B / A<B", "Gauss/program/A>B/M=1e7", "Gauss/program/M=1e7"},
                             {"Five rules M=1e7: program / floor on all workers (target 1.3)",
                              "Rules/program/all five/M=1e7", "Rules/floor/all five/M=1e7"},
                             {"Midpoint M=1e7: program / floor on all workers", "Rules/program/midpoint/M=1e7",
                              "Rules/floor/midpoint/M=1e7"},
                             {"Trapezoid M=1e7: program / floor on all workers", "Rules/program/trapezoid/M=1e7",
                              "Rules/floor/trapezoid/M=1e7"},
                             {"Simpson M=1e7: program / floor on all workers", "Rules/program/Simpson/M=1e7",
                              "Rules/floor/Simpson/M=1e7"},
                             {"Gauss 2 M=1e7: program / floor on all workers", "Rules/program/Gauss 2/M=1e7",
                              "Rules/floor/Gauss 2/M=1e7"},
                             {"Samples n=50 M=1e6: baseline / program", "Samples/baseline/n=50/M=1e6",
                              "Samples/program/n=50/M=1e6"},
                             {"Samples n=50 M=1e6: program / floor on all workers", "Samples/program/n=50/M=1e6",
                              "Samples/floor/n=50/M=1e6"},
                             {"Samples n=50 M=1e6: A>B / A<B", "Samples/program/A>B/n=50/M=1e6",
                              "Samples/program/n=50/M=1e6"},
                             {"Error against n, M=1e5: program / floor on all workers", "ErrorByNodes/program/M=1e5",
                              "ErrorByNodes/floor/M=1e5"},
                             {"Convergence M=1e4: program / floor on all workers", "Convergence/program/M=1e4",
                              "Convergence/floor/M=1e4"},
                             {"Error against n, M=1e5: both node kinds / equally spaced (target 2.1)",
                              "ErrorByNodes/both kinds/M=1e5", "ErrorByNodes/program/M=1e5"},
                         });
}
