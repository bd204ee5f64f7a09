#pragma once
// The floor the program's paths are measured against: the bare x87
// instructions of f and of the polynomial's running products and sums, with
// no status reads, conversions or branches.
#include <benchmark/benchmark.h>

#include <vector>

#include "Polinom_Hytona.h"
#include "SourceFunc.h"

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

struct Nodes {
    TNodeArray X{}, Y{};
    Nodes(Extended A, Extended B, int n) {
        const Extended h = (B - A) / (n - 1);
        for (int i = 1; i <= n; ++i) X[i - 1] = (i - 1) * h + A, Y[i - 1] = SourceFunc(X[i - 1]);
    }
};

// The polynomial's running products and sums for two samples side by side,
// with nothing else: t already in registers, no conversions, no status reads.
inline void NewtonFloor(const Nodes& nodes, const Extended* t, double* p) {
    const Extended* x = nodes.X.data();
    const Extended* c = nodes.Y.data() + 1;  // stands in for the coefficients
    long passes = 49;
    asm volatile(
        "fldt 16(%[t])\n\t"
        "fldt (%[t])\n\t"
        "fldt %[y0]\n\t"
        "fldt %[y0]\n\t"
        "fld1\n\t"
        "fld1\n"
        "1:\n\t"
        "fldt (%[x])\n\t"
        "fld %%st(5)\n\t"
        "fsub %%st(1), %%st\n\t"
        "fmulp %%st, %%st(2)\n\t"
        "fsubr %%st(6), %%st\n\t"
        "fmulp %%st, %%st(2)\n\t"
        "fldt (%[c])\n\t"
        "fld %%st(1)\n\t"
        "fmul %%st(1), %%st\n\t"
        "faddp %%st, %%st(4)\n\t"
        "fmul %%st(2), %%st\n\t"
        "faddp %%st, %%st(4)\n\t"
        "add $16, %[x]\n\t"
        "add $16, %[c]\n\t"
        "dec %[passes]\n\t"
        "jnz 1b\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fstpl (%[p])\n\t"
        "fstpl 8(%[p])\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)"
        : [x] "+r"(x), [c] "+r"(c), [passes] "+r"(passes)
        : [t] "r"(t), [p] "r"(p), [y0] "m"(nodes.Y[0])
        : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

// A sample's floor: f's bare instructions and the polynomial's, on one thread.
inline void SamplesFloor(benchmark::State& state) {
    const Nodes nodes(4, 7, 50);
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
