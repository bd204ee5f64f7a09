// A typed formula's fast program on one thread against the built-in f's
// kernel on the same points, and against the bare instructions of the same
// formula written in C++; then the commands on all the pool's workers, the
// typed formula against the built-in f and against its bare instructions.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "Ratios.h"
#include "function/Formula.h"
#include "function/SourceFunc.h"
#include "function/BlockKernels.h"
#include "function/StudiedFunction.h"
#include "numerics/Approximation.h"
#include "numerics/Gauss_Krist_3.h"
#include "numerics/Parallel.h"

namespace {

constexpr int kMidpoints = 1024;  // three points each, as the Gauss rule forms them
// Midpoints lie 3/1024, about 0.0029, apart, and this offset is less than half of that, so
// neighbouring triples do not overlap and all the points stay inside [4, 7]: the first is about
// 4.00046, the last about 6.99954.
constexpr Extended kOffset = 0.001L;

std::vector<Extended> Midpoints() {
    std::vector<Extended> m(kMidpoints);
    for (int i = 0; i < kMidpoints; ++i) m[i] = 4 + 3.0L * (i + 0.5L) / kMidpoints;
    return m;
}

// The Gauss rule's points m - d, m + d, m for each midpoint.
std::vector<Extended> GaussPoints() {
    // Comes to 3072 arguments. They have to be formed with the same midpoints and the same kOffset
    // that KernelF hands to its kernel, or the two would be timed on different points.
    std::vector<Extended> x;
    for (Extended m : Midpoints()) {
        x.push_back(m - kOffset);
        x.push_back(m + kOffset);
        x.push_back(m);
    }
    return x;
}

// There is no branch for a text that does not parse, so the callers pass fixed, known formulas.
Formula Parsed(const char* text) { return std::get<Formula>(Formula::Parse(text, false)); }

void FormulaF(benchmark::State& state) {
    // Parsed before the loop, so that the time is that of Evaluate alone, on all 3072 points in
    // one call.
    const Formula f = Parsed("exp(x)/x^3-sin(x)^3");
    const auto x = GaussPoints();
    std::vector<Extended> y(x.size());
    for (auto _ : state) {
        f.Evaluate(x.data(), y.data(), x.size());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * x.size());
}
BENCHMARK(FormulaF)->Name("f/formula");

void KernelF(benchmark::State& state) {
    const auto m = Midpoints();
    // Three values for each midpoint. The kernel is given the midpoints and the offset and forms
    // the points itself, so the forming is inside its time, while the formula reads points made
    // beforehand. One iteration is 3072 values in both, which keeps their times comparable.
    std::vector<Extended> y(3 * m.size());
    for (auto _ : state) {
        SourceFuncKernels.gaussTriples(nullptr, m.data(), kOffset, y.data(), m.size(), true);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * y.size());
}
BENCHMARK(KernelF)->Name("f/kernel");

void FormulaRunge(benchmark::State& state) {
    const Formula f = Parsed("1/(1+25*x^2)");
    const auto x = GaussPoints();
    std::vector<Extended> y(x.size());
    for (auto _ : state) {
        f.Evaluate(x.data(), y.data(), x.size());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * x.size());
}
BENCHMARK(FormulaRunge)->Name("runge/formula");

void BareRunge(benchmark::State& state) {
    const auto x = GaussPoints();
    std::vector<Extended> y(x.size());
    for (auto _ : state) {
        // The square is formed by one multiplication, as the formula's x^2 has no counterpart in
        // C++. At x = 4 this is 1 / (1 + 25 * 16) = 1/401. DoNotOptimize and ClobberMemory below
        // keep the compiler from dropping the stores of this plain loop.
        for (size_t i = 0; i < x.size(); ++i) y[i] = 1 / (1 + 25 * (x[i] * x[i]));
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * x.size());
}
BENCHMARK(BareRunge)->Name("runge/bare");

constexpr int kSubintervals = 10'000'000;
constexpr int kSteps = 1'000'000;

// Gives the function made from `text`, parsing it at the first request and finding it by its text
// later, so that benchmarks of the same formula share one entry. A new text can make the vector
// move its entries, so a returned reference holds only until the next new text is asked for. There
// is no lock: call it from the benchmark's own thread, not from the workers.
const StudiedFunction& Typed(const char* text) {
    static std::vector<std::pair<std::string, StudiedFunction>> made;
    for (const auto& [t, f] : made)
        if (t == text) return f;
    made.emplace_back(text, FormulaFunction(Parsed(text)));
    return made.back().second;
}
// Named arrays because a string literal cannot be a template argument, and GaussTyped takes its
// text as one.
const char kProgramFormula[] = "exp(x)/x^3-sin(x)^3";
const char kRunge[] = "1/(1+25*x^2)";

void GaussBuiltIn(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GaussIntegral(kSubintervals, ProgramFunction().Kernels(), 4, 7));
}
template <const char* kText>
void GaussTyped(benchmark::State& state) {
    // Looked up before the loop, so that the parsing is not timed.
    const StudiedFunction& f = Typed(kText);
    for (auto _ : state) benchmark::DoNotOptimize(GaussIntegral(kSubintervals, f.Kernels(), 4, 7));
}
// Runge's function in the rule's steps, written in C++, the subintervals
// shared out over the workers: what the typed formula's rule is held to.
void GaussBareRunge(benchmark::State& state) {
    // The step is 3e-7 for the 10^7 subintervals of [4, 7]; d is the distance of the rule's outer
    // points from the middle one.
    const Extended h = 3.0L / kSubintervals, d = (h / 2) * kGaussNode;
    for (auto _ : state) {
        const int workers = WorkerCount();
        // Workers take chunks of 8192 subintervals from this counter until it passes the end, so a
        // slower worker simply takes fewer. There are 1221 chunks; the last starts at 9,994,240
        // and has 5,760 subintervals, which is why the inner loop is bounded by the smaller of the
        // two ends.
        std::atomic<int64_t> next{0};
        RunOnWorkers([&](int) {
            // Each worker's own sum, which is not added to the others': what is timed is the work,
            // not the integral. DoNotOptimize at the end of the worker keeps the sum from being
            // removed as unused.
            Extended S = 0;
            for (int64_t from; (from = next.fetch_add(8192)) < kSubintervals;) {
                // Computed afresh from the index at the start of a chunk and then advanced by h,
                // so rounding errors of the additions cannot pile up beyond one chunk.
                Extended m = (from + 0.5L) * h + 4;
                for (int64_t k = from; k < std::min<int64_t>(kSubintervals, from + 8192); ++k, m += h) {
                    const Extended a = m - d, b = m + d;
                    S = 1 / (1 + 25 * (a * a)) + S;
                    S = 1 / (1 + 25 * (b * b)) + S;
                    // The outer points enter with weight 1 and the middle one with its weight
                    // relative to them, so a triple costs one multiplication by a weight rather
                    // than three.
                    S = 1 / (1 + 25 * (m * m)) * kGaussMiddleWeight + S;
                }
            }
            benchmark::DoNotOptimize(S);
        });
        benchmark::DoNotOptimize(workers);
    }
}
// Runge's function written in C++ as block kernels: the rule's own
// machinery with the formula's bare instructions in it.
struct RungeInCpp {
    void Evaluate(const Extended* x, Extended* y, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) y[i] = 1 / (1 + 25 * (x[i] * x[i]));
    }
    // One point, by the same steps in the same order as Evaluate: square, times 25, plus 1,
    // reciprocal. A change to one has to be made in the other.
    Extended operator()(Extended x) const { return fpu::Div(1, fpu::Add(1, fpu::Mul(25, fpu::Mul(x, x)))); }
};
void GaussRungeKernels(benchmark::State& state) {
    // Both are statics, made at the first run before the timed loop; runge comes first because the
    // kernels are built from it, and so it also outlives them.
    static const RungeInCpp runge;
    static const FunctionKernels kernels = BlockKernels(runge);
    for (auto _ : state) benchmark::DoNotOptimize(GaussIntegral(kSubintervals, kernels, 4, 7));
}
// UseRealTime, because the work is done on the pool's threads and the CPU time of the calling
// thread would miss most of it.
BENCHMARK(GaussRungeKernels)->Name("Gauss/C++ runge kernels/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(GaussBuiltIn)->Name("Gauss/built-in f/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(GaussTyped<kProgramFormula>)->Name("Gauss/typed f/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(GaussTyped<kRunge>)->Name("Gauss/typed runge/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(GaussBareRunge)->Name("Gauss/bare runge/M=1e7")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Approximate's samples, n = 50, M = 1e6, into storage touched before.
void Samples(benchmark::State& state, const StudiedFunction& f) {
    TNodeArray X{}, Y{};
    MakeNodes(f, 4, 7, MaxNodes, X, Y);
    // M steps have M + 1 points, here 1,000,001. Compute writes plan.Count() points into both
    // vectors, so they must be at least that long.
    std::vector<Point> fp(kSteps + 1), p(kSteps + 1);
    for (auto _ : state) {
        // The plan is made anew in each iteration, so its preparation counts as part of the
        // samples' time; the nodes are made once, outside it.
        const SamplePlan plan(f.Kernels(), 4, 7, MaxNodes, kSteps, X, Y);
        benchmark::DoNotOptimize(plan.Compute(0, plan.Count(), fp.data(), p.data()));
    }
}
void SamplesBuiltIn(benchmark::State& state) { Samples(state, ProgramFunction()); }
void SamplesTyped(benchmark::State& state) { Samples(state, Typed(kProgramFormula)); }
BENCHMARK(SamplesBuiltIn)->Name("Samples/built-in f/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(SamplesTyped)->Name("Samples/typed f/n=50/M=1e6")->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Comes before the first formula is parsed or evaluated, so that all the arithmetic measured
    // runs under the same policy.
    SetFloatingPointPolicy();
    // A row is a label, the benchmark divided and the one it is divided by. The names repeat those
    // given to ->Name() above, so renaming a benchmark means changing its rows here too.
    return RunWithRatios(argc, argv,
                         {
                             {"exp(x)/x^3-sin(x)^3: formula / f's kernel (target 1.5)", "f/formula", "f/kernel"},
                             {"1/(1+25*x^2): formula / bare C++ (target 1.3)", "runge/formula", "runge/bare"},
                             {"Integral M=1e7, all CPUs: typed f / built-in f (target 1.5)", "Gauss/typed f/M=1e7",
                              "Gauss/built-in f/M=1e7"},
                             {"Approximate n=50 M=1e6, all CPUs: typed f / built-in f (target 1.5)",
                              "Samples/typed f/n=50/M=1e6", "Samples/built-in f/n=50/M=1e6"},
                             {"Integral M=1e7, all CPUs: typed Runge / Runge in C++ in the rule (target 1.3)",
                              "Gauss/typed runge/M=1e7", "Gauss/C++ runge kernels/M=1e7"},
                             {"Integral M=1e7, all CPUs: typed Runge / its bare instructions, no rule",
                              "Gauss/typed runge/M=1e7", "Gauss/bare runge/M=1e7"},
                         });
}
