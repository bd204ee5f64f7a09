#pragma once
// Block kernels for a function that computes a block of points at once in
// plain C++ (a typed formula): the points are formed as the rules' own
// kernels form them (X87_GAUSS_TRIPLE, X87_SAMPLE_POINT), then evaluated
// together, so the cost of reading the function is paid per block, not per
// point.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "numerics/Approximation.h"
#include "numerics/Kernels.h"

namespace block_kernels {

inline constexpr std::size_t kBlock = 64;  // points formed and evaluated at once

// F has Evaluate(const Extended* x, Extended* y, std::size_t count), unchecked
// with no status reads, and a checked operator().
template <class F>
void Triples(const void* context, const Extended* m, Extended d, Extended* y, std::size_t count, bool) {
    const F& f = *static_cast<const F*>(context);
    Extended x[3 * kBlock];
    for (std::size_t from = 0; from < count; from += kBlock) {
        const std::size_t size = std::min(kBlock, count - from);
        for (std::size_t i = 0; i < size; ++i) {
            x[3 * i] = m[from + i] - d;
            x[3 * i + 1] = m[from + i] + d;
            x[3 * i + 2] = m[from + i];
        }
        f.Evaluate(x, y + 3 * from, 3 * size);
    }
}

template <class F>
void Values(const void* context, const Extended* x, Extended* y, std::size_t count, bool) {
    static_cast<const F*>(context)->Evaluate(x, y, count);
}

template <class F>
void Samples(const void* context, const SampleGrid& g, uint64_t first, std::size_t count, bool, Point* function,
             const Extended* p, Point* error) {
    const F& f = *static_cast<const F*>(context);
    Extended t[kBlock], y[kBlock];
    const Extended M = g.M;
    for (std::size_t from = 0; from < count; from += kBlock) {
        const std::size_t size = std::min(kBlock, count - from);
        for (std::size_t i = 0; i < size; ++i)
            t[i] = SamplePointFrom<FastOps>(g.A, g.BmA, M, Extended(int64_t(first + from + i)));
        f.Evaluate(t, y, size);
        for (std::size_t i = 0; i < size; ++i) {
            Point& point = function[from + i];
            point = {static_cast<double>(t[i]), static_cast<double>(y[i])};
            if (p) error[from + i] = {point.x, static_cast<double>(fabsl(y[i] - p[from + i]))};
        }
    }
}

}  // namespace block_kernels

// The kernels of `f`, which must outlive them.
template <class F>
FunctionKernels BlockKernels(const F& f) {
    return {RealFunction(f), &f, &block_kernels::Triples<F>, &block_kernels::Samples<F>, &block_kernels::Values<F>};
}
