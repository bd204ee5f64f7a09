#pragma once
// A function with the fast kernels its caller hands the rules and the
// Approximate command's samples. A kernel computes a whole block of points
// with no status reads between them; the rule reads the flags around the
// block (fpu::FastOrChecked) and, where a fault flag rose, goes on from the
// first point not yet confirmed through `function`, one checked step at a
// time. A function without kernels (all null) runs that checked path only,
// as does a plain RealFunction handed to the rules.
#include <cstddef>
#include <cstdint>

#include "numerics/Extended.h"
#include "numerics/Point.h"
#include "numerics/RealFunction.h"

// The samples as a kernel forms them: t = (s BmA) / M + A for sample s, the
// steps of SamplePoint (X87_SAMPLE_POINT).
struct SampleGrid {
    Extended A, BmA;  // A and B - A
    int32_t M;
};

struct FunctionKernels {
    RealFunction function;
    // Handed to the kernels as it is: the data they compute from.
    const void* context = nullptr;
    // f at m - d, m + d and m for each of the `count` midpoints m, into y
    // three by three, the points formed as the rule forms them
    // (X87_GAUSS_TRIPLE). `narrow`: every point is within x87::Narrow.
    void (*gaussTriples)(const void* context, const Extended* m, Extended d, Extended* y, std::size_t count,
                         bool narrow) = nullptr;
    // The points (t, f(t)) of the samples [first, first + count) of `grid`,
    // into `function`; with `p`, the polynomial's values at them before
    // rounding, also (t, SampleError(f(t), p)) into `error`. `narrow`: every
    // t is within x87::Narrow.
    void (*samplePoints)(const void* context, const SampleGrid& grid, uint64_t first, std::size_t count,
                         bool narrow, Point* function, const Extended* p, Point* error) = nullptr;
    // f at each of the `count` points x, into y: the composite rules'
    // points, formed by the rule (Rules.h). `narrow`: every x is within
    // x87::Narrow.
    void (*values)(const void* context, const Extended* x, Extended* y, std::size_t count, bool narrow) = nullptr;
};
