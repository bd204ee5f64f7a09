// A typed formula's fast program on one thread against the built-in f's
// kernel on the same points, and against the bare instructions of the same
// formula written in C++.
#include <benchmark/benchmark.h>

#include <vector>

#include "Ratios.h"
#include "function/Formula.h"
#include "function/SourceFunc.h"

namespace {

constexpr int kMidpoints = 1024;  // three points each, as the Gauss rule forms them
constexpr Extended kOffset = 0.001L;

std::vector<Extended> Midpoints() {
    std::vector<Extended> m(kMidpoints);
    for (int i = 0; i < kMidpoints; ++i) m[i] = 4 + 3.0L * (i + 0.5L) / kMidpoints;
    return m;
}

// The Gauss rule's points m - d, m + d, m for each midpoint.
std::vector<Extended> GaussPoints() {
    std::vector<Extended> x;
    for (Extended m : Midpoints()) {
        x.push_back(m - kOffset);
        x.push_back(m + kOffset);
        x.push_back(m);
    }
    return x;
}

Formula Parsed(const char* text) { return std::get<Formula>(Formula::Parse(text, false)); }

void FormulaF(benchmark::State& state) {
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
        for (size_t i = 0; i < x.size(); ++i) y[i] = 1 / (1 + 25 * (x[i] * x[i]));
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * x.size());
}
BENCHMARK(BareRunge)->Name("runge/bare");

}  // namespace

int main(int argc, char** argv) {
    SetFloatingPointPolicy();
    return RunWithRatios(argc, argv,
                         {
                             {"exp(x)/x^3-sin(x)^3: formula / f's kernel (target 1.5)", "f/formula", "f/kernel"},
                             {"1/(1+25*x^2): formula / bare C++ (target 1.3)", "runge/formula", "runge/bare"},
                         });
}
