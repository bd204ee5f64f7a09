#pragma once
// The floor the program's paths are measured against: the kernels' own x87
// instructions of f and of the polynomial's running products and sums
// (SourceFuncX87.h, X87.h), with no status reads, conversions or branches.
#include <benchmark/benchmark.h>

#include <vector>

#include "numerics/Approximation.h"
#include "numerics/X87.h"
#include "ui/SourceFunc.h"
#include "ui/SourceFuncX87.h"

inline constexpr int kPoints = 1024;

inline std::vector<Extended> Arguments() {
    std::vector<Extended> x(kPoints);
    for (int i = 0; i < kPoints; ++i) x[i] = 4 + 3.0L * i / kPoints;
    return x;
}

// f's instructions with nothing else: x loaded once, no status reads, no
// branches.
inline Extended Floor(Extended x) {
    Extended r;
    asm volatile("fldt %[x]\n\t" X87_F_NARROW "fstpt %[r]" : [r] "=m"(r) : [x] "m"(x) : X87_CLOBBERS);
    return r;
}

struct Nodes {
    TNodeArray X{}, Y{};
    Nodes(Extended A, Extended B, int n) { MakeNodes(SourceFunc, A, B, n, X, Y); }
};

// The polynomial's running products and sums for two samples side by side,
// with nothing else: t already in registers, no conversions, no status reads.
inline void NewtonFloor(const Nodes& nodes, const Extended* t, double* p, long passes = MaxNodes - 1) {
    const Extended* x = nodes.X.data();
    const Extended* c = nodes.Y.data() + 1;  // stands in for the coefficients
    asm volatile("fldt 16(%[t])\n\t"
                 "fldt (%[t])\n\t"
                 "fldt %[y0]\n\t"
                 "fld %%st(0)\n\t"
                 "fld1\n\t"
                 "fld1\n\t"
                 X87_NEWTON_PASSES_OF_PAIR
                 "fstp %%st(0)\n\t"
                 "fstp %%st(0)\n\t"
                 "fstpl (%[p])\n\t"
                 "fstpl 8(%[p])\n\t"
                 "fstp %%st(0)\n\t"
                 "fstp %%st(0)"
                 : [nodes] "+r"(x), [c] "+r"(c), [passes] "+r"(passes)
                 : [t] "r"(t), [p] "r"(p), [y0] "m"(nodes.Y[0])
                 : "memory", X87_CLOBBERS);
}

// A sample's floor: f's bare instructions and the polynomial's, on one thread.
inline void SamplesFloor(benchmark::State& state) {
    const Nodes nodes(4, 7, MaxNodes);
    const auto t = Arguments();
    std::vector<Extended> y(kPoints);
    std::vector<double> p(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; i += 2) {
            y[i] = Floor(t[i]);
            y[i + 1] = Floor(t[i + 1]);
            NewtonFloor(nodes, &t[i], &p[i]);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The same for every n from 2 to 50 in turn: 49 kPoints samples, the
// polynomial's n - 1 passes each.
inline void SamplesFloorEveryN(benchmark::State& state) {
    const Nodes nodes(4, 7, MaxNodes);
    const auto t = Arguments();
    std::vector<Extended> y(kPoints);
    std::vector<double> p(kPoints);
    for (auto _ : state) {
        for (long n = 2; n <= MaxNodes; ++n)
            for (int i = 0; i < kPoints; i += 2) {
                y[i] = Floor(t[i]);
                y[i + 1] = Floor(t[i + 1]);
                NewtonFloor(nodes, &t[i], &p[i], n - 1);
            }
        benchmark::DoNotOptimize(y.data());
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints * (MaxNodes - 1));
}
