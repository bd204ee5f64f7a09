#pragma once
// The floor the program's paths are measured against: the kernels' own x87
// instructions of f and of the polynomial's running products and sums
// (SourceFuncX87.h, X87.h), with no status reads, conversions or branches,
// run on all the pool's workers at once (Parallel.h), as many as the work
// needs.
#include <benchmark/benchmark.h>

#include <vector>

#include "numerics/Parallel.h"

#include "numerics/Approximation.h"
#include "numerics/X87.h"
#include "function/SourceFunc.h"
#include "function/SourceFuncX87.h"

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

// `rounds` rounds of `round` shared out over the pool's workers at once, each
// worker with buffers of its own: the floor of work that needs them all.
template <class Round>
void OnAllWorkers(long rounds, const Round& round) {
    const int workers = WorkerCount();
    RunOnWorkers([&](int part) {
        const Nodes nodes(4, 7, MaxNodes);
        const auto t = Arguments();
        std::vector<Extended> y(kPoints);
        std::vector<double> p(kPoints);
        for (long r = part; r < rounds; r += workers) round(nodes, t, y, p);
        benchmark::DoNotOptimize(y.data());
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    });
}

// f's bare instructions at kPoints arguments.
inline void FunctionRound(const Nodes&, const std::vector<Extended>& t, std::vector<Extended>& y,
                          std::vector<double>&) {
    for (int i = 0; i < kPoints; ++i) y[i] = Floor(t[i]);
}

// kPoints samples' bare instructions with n nodes: f's and the polynomial's.
template <long kNodes>
void SamplesRound(const Nodes& nodes, const std::vector<Extended>& t, std::vector<Extended>& y,
                  std::vector<double>& p) {
    for (int i = 0; i < kPoints; i += 2) {
        y[i] = Floor(t[i]);
        y[i + 1] = Floor(t[i + 1]);
        NewtonFloor(nodes, &t[i], &p[i], kNodes - 1);
    }
}

// The same for every n from 2 to 50 in turn.
inline void SamplesRoundEveryN(const Nodes& nodes, const std::vector<Extended>& t, std::vector<Extended>& y,
                               std::vector<double>& p) {
    for (long n = 2; n <= MaxNodes; ++n)
        for (int i = 0; i < kPoints; i += 2) {
            y[i] = Floor(t[i]);
            y[i + 1] = Floor(t[i + 1]);
            NewtonFloor(nodes, &t[i], &p[i], n - 1);
        }
}

// Rounds of kPoints covering `count`.
inline long RoundsFor(double count) { return long(count / kPoints + 0.999); }
