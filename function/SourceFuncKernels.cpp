// f's kernels for the Gauss rule, the composite rules and the Approximate
// command's samples: a whole block of points each, f's steps in registers
// (SourceFuncX87.h).
#include "function/SourceFunc.h"

#include "function/SourceFuncX87.h"

namespace {

// f at m - d, m + d and m for each of `count` midpoints, into y three by
// three. The points are formed in registers as the rule forms them and never
// stored: an 80-bit store and load cost about as much as a tenth of f.
template <bool kWide>
void Triples(const Extended* m, Extended d, Extended* y, std::size_t count) {
#define GAUSS_TRIPLE(F)                                              \
    asm volatile(X87_GAUSS_TRIPLE(F)                                 \
                 : [r0] "=m"(y[0]), [r1] "=m"(y[1]), [r2] "=m"(y[2]) \
                 : [m] "m"(m[i]), [d] "m"(d)                         \
                 : X87_CLOBBERS)
    for (std::size_t i = 0; i < count; ++i, y += 3) {
        if constexpr (kWide)
            GAUSS_TRIPLE(X87_F);
        else
            GAUSS_TRIPLE(X87_F_NARROW);
    }
#undef GAUSS_TRIPLE
}

void GaussTriples(const void*, const Extended* m, Extended d, Extended* y, std::size_t count, bool narrow) {
    if (narrow)
        Triples<false>(m, d, y, count);
    else
        Triples<true>(m, d, y, count);
}

// f at each of `count` points, formed by the rule and handed over stored.
template <bool kWide>
void ValueBlock(const Extended* x, Extended* y, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (kWide)
            asm volatile("fldt %[x]\n\t" X87_F "fstpt %[y]" : [y] "=m"(y[i]) : [x] "m"(x[i]) : X87_CLOBBERS);
        else
            asm volatile("fldt %[x]\n\t" X87_F_NARROW "fstpt %[y]" : [y] "=m"(y[i]) : [x] "m"(x[i]) : X87_CLOBBERS);
    }
}

void Values(const void*, const Extended* x, Extended* y, std::size_t count, bool narrow) {
    if (narrow)
        ValueBlock<false>(x, y, count);
    else
        ValueBlock<true>(x, y, count);
}

// The points (t, f(t)): t formed as the plan forms it and never stored in 80
// bits. With `p`, the polynomial's values kept whole, also the points
// (t, |f - p|), the difference formed from f still in its register.
template <bool kWide, bool kError>
void SampleBlock(const SampleGrid& g, uint64_t first, std::size_t count, Point* function, const Extended* p,
                 Point* error) {
#define SAMPLE_FUNCTION_POINT(F)                                                     \
    asm volatile(X87_SAMPLE_POINT("%[s]") "fstl %[x]\n\t" F "fstpl %[y]"             \
                 : [x] "=m"(function[i].x), [y] "=m"(function[i].y)                  \
                 : [s] "m"(s), [bma] "m"(g.BmA), [m] "m"(g.M), [a] "m"(g.A)          \
                 : X87_CLOBBERS)
#define SAMPLE_FUNCTION_POINT_AND_ERROR(F)                                                              \
    asm volatile(X87_SAMPLE_POINT("%[s]") "fstl %[x]\n\t" F "fstl %[y]\n\t"                             \
                 "fldt %[p]\n\t"                                                                         \
                 "fsubrp\n\t"                                                                            \
                 "fabs\n\t"                                                                              \
                 "fstpl %[e]"                                                                            \
                 : [x] "=m"(function[i].x), [y] "=m"(function[i].y), [e] "=m"(error[i].y)                \
                 : [s] "m"(s), [bma] "m"(g.BmA), [m] "m"(g.M), [a] "m"(g.A), [p] "m"(p[i])               \
                 : X87_CLOBBERS)
    for (std::size_t i = 0; i < count; ++i) {
        const int64_t s = int64_t(first + i);
        if constexpr (kError) {
            if constexpr (kWide)
                SAMPLE_FUNCTION_POINT_AND_ERROR(X87_F);
            else
                SAMPLE_FUNCTION_POINT_AND_ERROR(X87_F_NARROW);
            error[i].x = function[i].x;
        } else {
            if constexpr (kWide)
                SAMPLE_FUNCTION_POINT(X87_F);
            else
                SAMPLE_FUNCTION_POINT(X87_F_NARROW);
        }
    }
#undef SAMPLE_FUNCTION_POINT_AND_ERROR
#undef SAMPLE_FUNCTION_POINT
}

void SamplePoints(const void*, const SampleGrid& grid, uint64_t first, std::size_t count, bool narrow, Point* function,
                  const Extended* p, Point* error) {
    if (p) {
        if (narrow)
            SampleBlock<false, true>(grid, first, count, function, p, error);
        else
            SampleBlock<true, true>(grid, first, count, function, p, error);
    } else {
        if (narrow)
            SampleBlock<false, false>(grid, first, count, function, nullptr, nullptr);
        else
            SampleBlock<true, false>(grid, first, count, function, nullptr, nullptr);
    }
}

}  // namespace

constinit const FunctionKernels SourceFuncKernels{SourceFunc, nullptr, GaussTriples, SamplePoints, Values};
