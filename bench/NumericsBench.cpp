// The program's numerical paths against the step-by-step baseline and
// against the bare x87 instructions f needs (the floor).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Approximation.h"
#include "Gauss_Krist_3.h"
#include "Literal.h"
#include "Ratios.h"
#include "SourceFunc.h"

namespace {

constexpr int kPoints = 1024;

std::vector<Extended> Arguments() {
    std::vector<Extended> x(kPoints);
    for (int i = 0; i < kPoints; ++i) x[i] = 4 + 3.0L * i / kPoints;
    return x;
}

// f's instructions with nothing else: x loaded once, no status reads, no
// branches.
inline Extended Floor(Extended x) {
    Extended r;
    asm volatile(
        "fldt %[x]\n\t"
        "fld %%st(0)\n\t"
        "fldl2e\n\t"
        "fmulp\n\t"
        "fld %%st(0)\n\t"
        "frndint\n\t"
        "fxch\n\t"
        "fsub %%st(1), %%st\n\t"
        "f2xm1\n\t"
        "fld1\n\t"
        "faddp\n\t"
        "fscale\n\t"
        "fstp %%st(1)\n\t"
        "fld %%st(1)\n\t"
        "fld %%st(0)\n\t"
        "fmul %%st(1), %%st\n\t"
        "fmulp\n\t"
        "fdivr %%st(1), %%st\n\t"
        "fstp %%st(1)\n\t"
        "fxch\n\t"
        "fsin\n\t"
        "fld %%st(0)\n\t"
        "fmul %%st(1), %%st\n\t"
        "fmulp\n\t"
        "fsubr %%st(1), %%st\n\t"
        "fstp %%st(1)\n\t"
        "fstpt %[r]"
        : [r] "=m"(r)
        : [x] "m"(x)
        : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
    return r;
}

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

constexpr int kSubintervals = 10'000'000;

void GaussBaseline(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(literal::GaussIntegral(kSubintervals, literal::SourceFunc, 4, 7));
}
void GaussProgram(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GaussIntegral(kSubintervals, SourceFunc, 4, 7));
}
void GaussProgramReversed(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GaussIntegral(kSubintervals, SourceFunc, 7, 4));
}
BENCHMARK(GaussBaseline)->Name("Gauss/baseline/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GaussProgram)->Name("Gauss/program/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GaussProgramReversed)->Name("Gauss/program/A>B/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(3);

struct Nodes {
    TNodeArray X{}, Y{};
    Nodes(Extended A, Extended B, int n) {
        const Extended h = (B - A) / (n - 1);
        for (int i = 1; i <= n; ++i) X[i - 1] = (i - 1) * h + A, Y[i - 1] = SourceFunc(X[i - 1]);
    }
};

constexpr int kSteps = 1'000'000;

void SamplesBaseline(benchmark::State& state) {
    const Nodes nodes(4, 7, 50);
    for (auto _ : state) {
        literal::Points points;
        literal::Samples(SourceFunc, 4, 7, 50, kSteps, nodes.X, nodes.Y, points);
        benchmark::DoNotOptimize(points.y2.data());
    }
}
template <int kA, int kB>
void SamplesProgram(benchmark::State& state) {
    const Nodes nodes(kA, kB, 50);
    // Touched once before timing, as the chart's storage is from the second
    // command on.
    std::vector<Point> f(kSteps + 1), p(kSteps + 1);
    for (auto _ : state) {
        const SamplePlan plan(SourceFunc, kA, kB, 50, kSteps, nodes.X, nodes.Y);
        benchmark::DoNotOptimize(plan.Compute(0, plan.Count(), f.data(), p.data()));
    }
}
BENCHMARK(SamplesBaseline)->Name("Samples/baseline/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SamplesProgram<4, 7>)->Name("Samples/program/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SamplesProgram<7, 4>)->Name("Samples/program/A>B/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    SetFloatingPointPolicy();
    const Extended fast = GaussIntegral(kSubintervals, SourceFunc, 4, 7);
    const Extended slow = literal::GaussIntegral(kSubintervals, literal::SourceFunc, 4, 7);
    std::printf("Gauss M=1e7 over [4, 7]: program %.21Lg, baseline %.21Lg: %s\n", fast, slow,
                fast == slow ? "identical" : "DIFFERENT");
    const double evaluations = 3.0 * kSubintervals / kPoints;
    return RunWithRatios(argc, argv,
                         {
                             {"SourceFunc: program / floor", "SourceFunc/program", "SourceFunc/floor"},
                             {"SourceFunc: baseline / program", "SourceFunc/baseline", "SourceFunc/program"},
                             {"Gauss M=1e7: baseline / program", "Gauss/baseline/M=1e7", "Gauss/program/M=1e7"},
                             {"Gauss M=1e7: program / (floor over two cores)", "Gauss/program/M=1e7",
                              "SourceFunc/floor", evaluations / 2},
                             {"Gauss M=1e7: A>B / A<B", "Gauss/program/A>B/M=1e7", "Gauss/program/M=1e7"},
                             {"Samples n=50 M=1e6: baseline / program", "Samples/baseline/n=50/M=1e6",
                              "Samples/program/n=50/M=1e6"},
                             {"Samples n=50 M=1e6: A>B / A<B", "Samples/program/A>B/n=50/M=1e6",
                              "Samples/program/n=50/M=1e6"},
                         });
}
