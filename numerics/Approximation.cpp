#include "numerics/Approximation.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <vector>

#include "numerics/Job.h"
#include "numerics/Parallel.h"
#include "numerics/X87.h"

namespace {

constexpr std::size_t kMiniBlock = 64;         // samples between flag tests
constexpr std::size_t kParallelSamples = 1024;  // fewer are not worth a fork

// `points` from the `i`th on, or none where none are wanted.
Point* From(Point* points, std::size_t i) { return points ? points + i : nullptr; }

}  // namespace

void MakeNodes(RealFunction F, Extended A, Extended B, int n, TNodeArray& X, TNodeArray& Y) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n - 1);
    for (int i = 1; i <= n; ++i) {
        X[i - 1] = fpu::Add(fpu::Mul(i - 1, h), A);
        Y[i - 1] = F(X[i - 1]);
    }
}

std::vector<Point> NodePoints(const TNodeArray& X, const TNodeArray& Y, int n) {
    std::vector<Point> points;
    for (int i = 0; i < n; ++i)
        if (fabsl(X[i]) < DBL_MAX && fabsl(Y[i]) < DBL_MAX)
            points.push_back({static_cast<double>(X[i]), static_cast<double>(Y[i])});
    return points;
}

SamplePlan::SamplePlan(RealFunction F, Extended A, Extended B, int n, int M, const TNodeArray& X, const TNodeArray& Y)
    : SamplePlan(F, nullptr, A, B, n, M, X, Y) {}

SamplePlan::SamplePlan(const FunctionKernels& F, Extended A, Extended B, int n, int M, const TNodeArray& X,
                       const TNodeArray& Y)
    : SamplePlan(F.function, &F, A, B, n, M, X, Y) {}

SamplePlan::SamplePlan(RealFunction F, const FunctionKernels* kernels, Extended A, Extended B, int n, int M,
                       const TNodeArray& X, const TNodeArray& Y)
    : F_(F), kernels_(kernels), grid_{A, 0, M}, B_(B), M_(M), n_(n),
      count_(static_cast<uint64_t>(static_cast<uint32_t>(M)) + 1), X_(X), Y_(Y) {
    // The divided differences in place, pass by pass, as every evaluation
    // forms them; coefficient_[j] is D[0] after pass j.
    auto prepare = [&] {
        TNodeArray D = Y;
        for (int j = 1; j <= n - 1; ++j) {
            for (int i = 0; i <= n - 1 - j; ++i) D[i] = (D[i] - D[i + 1]) / (X[i] - X[i + j]);
            coefficient_[j] = D[0];
        }
        grid_.BmA = B - A;
        // Every t is within A .. B.
        narrow_ = x87::Narrow(fabsl(A) + fabsl(grid_.BmA));
        return true;
    };
    // A fault here shows at the first sample, where the step-by-step
    // evaluation finds it in its own order.
    fpu::ClearFlags();
    usable_ = kernels && kernels->samplePoints && n <= MaxNodes && fpu::FastOrChecked(prepare, [] { return false; });
}

Extended SamplePlan::T(uint64_t s) const { return SamplePointFrom<FastOps>(grid_.A, grid_.BmA, M_, s); }

Extended SamplePlan::Polynomial(Extended t) const {
    Extended S = Y_[0], P = 1;
    for (int j = 1; j <= n_ - 1; ++j) {
        P = (t - X_[j - 1]) * P;
        S = P * coefficient_[j] + S;
    }
    return S;
}

// Samples s and s + 1 side by side, in registers from t to the doubles: t0
// and t1 as the points' x, then the polynomial's running products and sums
// for both, and their doubles as the points' y.
template <bool kExtended>
void SamplePlan::PolynomialPair(uint64_t s, Point* polynomial, Extended* value) const {
    const int64_t s0 = int64_t(s), s1 = int64_t(s + 1);
    const Extended* nodes = X_.data();
    const Extended* c = coefficient_.data() + 1;
    long passes = n_ - 1;
#define POLYNOMIAL_PAIR(STORE)                                                                              \
    asm volatile(X87_SAMPLE_POINT("%[s1]") "fstl 16(%[pn])\n\t"  /* t1 */                                   \
                 X87_SAMPLE_POINT("%[s0]") "fstl (%[pn])\n\t"    /* t0 t1 */                                \
                 "fldt %[y0]\n\t"                                                                           \
                 "fld %%st(0)\n\t"                                                                          \
                 "fld1\n\t"                                                                                 \
                 "fld1\n\t"                              /* P0 P1 S0 S1 t0 t1 */                            \
                 X87_NEWTON_PASSES_OF_PAIR                                                                  \
                 "fstp %%st(0)\n\t"                                                                         \
                 "fstp %%st(0)\n\t"                                                                         \
                 STORE                                                                                      \
                 "fstp %%st(0)\n\t"                                                                         \
                 "fstp %%st(0)"                                                                             \
                 : [nodes] "+r"(nodes), [c] "+r"(c), [passes] "+r"(passes)                                  \
                 : [pn] "r"(polynomial), [pv] "r"(value), [s0] "m"(s0), [s1] "m"(s1), [bma] "m"(grid_.BmA), \
                   [m] "m"(grid_.M), [a] "m"(grid_.A), [y0] "m"(Y_[0])                                      \
                 : "memory", X87_CLOBBERS)
    if constexpr (kExtended) {
        // S0 and S1 also kept whole, for the error.
        static_assert(sizeof(Extended) == 16);
        POLYNOMIAL_PAIR("fstl 8(%[pn])\n\t"
                        "fstpt (%[pv])\n\t"
                        "fstl 24(%[pn])\n\t"
                        "fstpt 16(%[pv])\n\t");
    } else {
        POLYNOMIAL_PAIR("fstpl 8(%[pn])\n\t"
                        "fstpl 24(%[pn])\n\t");
    }
#undef POLYNOMIAL_PAIR
}

void SamplePlan::Samples(uint64_t first, std::size_t count, Point* function, Point* polynomial) const {
    std::size_t i = 0;
    if (n_ >= 2)
        for (; i + 1 < count; i += 2) PolynomialPair<false>(first + i, polynomial + i);
    for (; i < count; ++i) {
        const Extended t = T(first + i);
        polynomial[i] = {static_cast<double>(t), static_cast<double>(Polynomial(t))};
    }
    if (function) kernels_->samplePoints(kernels_->context, grid_, first, count, narrow_, function, nullptr, nullptr);
}

// The same steps, with p also kept whole for the difference f - p.
void SamplePlan::SamplesWithError(uint64_t first, std::size_t count, Point* function, Point* polynomial,
                                  Point* error) const {
    Extended p[kMiniBlock];
    std::size_t i = 0;
    if (n_ >= 2)
        for (; i + 1 < count; i += 2) PolynomialPair<true>(first + i, polynomial + i, p + i);
    for (; i < count; ++i) {
        const Extended t = T(first + i);
        p[i] = Polynomial(t);
        polynomial[i] = {static_cast<double>(t), static_cast<double>(p[i])};
    }
    kernels_->samplePoints(kernels_->context, grid_, first, count, narrow_, function, p, error);
}

std::size_t SamplePlan::Clean(uint64_t first, std::size_t count, Point* function, Point* polynomial,
                              Point* error) const {
    return fpu::FastOrChecked(
        [&] {
            if (error)
                SamplesWithError(first, count, function, polynomial, error);
            else
                Samples(first, count, function, polynomial);
            return count;
        },
        [&] {
            // One sample at a time up to the first with a fault flag.
            std::size_t i = 0;
            if (count > 1)
                while (i < count && Clean(first + i, 1, From(function, i), polynomial + i, From(error, i)) == 1) ++i;
            return i;
        });
}

std::size_t SamplePlan::ComputeRange(uint64_t first, std::size_t count, Point* function, Point* polynomial,
                                     Point* error) const {
    // On a worker the flags are left from its earlier work.
    fpu::ClearFlags();
    for (std::size_t done = 0; done < count;) {
        const std::size_t size = std::min(kMiniBlock, count - done);
        const std::size_t clean =
            Clean(first + done, size, From(function, done), polynomial + done, From(error, done));
        if (clean < size) return done + clean;
        done += size;
    }
    return count;
}

// `count` samples by mini-blocks: block(from, size) computes the samples
// from `from` on and returns how many it did without a fault flag.
template <class Block>
std::size_t SamplePlan::InMiniBlocks(std::size_t count, const Block& block) const {
    if (count < kParallelSamples) {
        for (std::size_t done = 0; done < count;) {
            const std::size_t size = std::min(kMiniBlock, count - done);
            const std::size_t clean = block(done, size);
            if (clean < size) return done + clean;
            done += size;
        }
        return count;
    }
    // The workers take mini-blocks in increasing order, so every sample
    // before the first fault found is computed whoever found it.
    std::atomic<std::size_t> next{0}, fault{count};
    RunOnWorkers([&](int) {
        for (std::size_t from; (from = next.fetch_add(kMiniBlock)) < fault.load();) {
            const std::size_t size = std::min(kMiniBlock, count - from);
            const std::size_t done = block(from, size);
            if (done < size) {
                std::size_t seen = fault.load();
                while (from + done < seen && !fault.compare_exchange_weak(seen, from + done)) {
                }
                return;
            }
        }
    });
    return fault.load();
}

std::size_t SamplePlan::Compute(uint64_t first, std::size_t count, Point* function, Point* polynomial,
                                Point* error) const {
    if (!usable_) return 0;
    return InMiniBlocks(count, [&](std::size_t from, std::size_t size) {
        return ComputeRange(first + from, size, From(function, from), polynomial + from, From(error, from));
    });
}

std::size_t SamplePlan::Compute(uint64_t first, std::size_t count, const Columns& out) const {
    if (!usable_) return 0;
    const bool f = out.f || out.e;
    return InMiniBlocks(count, [&](std::size_t from, std::size_t size) {
        // A mini-block in points, in the cache, then to the columns.
        Point function[kMiniBlock], polynomial[kMiniBlock], error[kMiniBlock];
        const std::size_t done =
            ComputeRange(first + from, size, f ? function : nullptr, polynomial, out.e ? error : nullptr);
        const std::ptrdiff_t step = out.reversed ? -1 : 1, at = std::ptrdiff_t(from) * step;
        auto put = [&](double* column, const Point* points, bool x) {
            if (!column) return;
            double* to = column + at;
            for (std::size_t i = 0; i < done; ++i, to += step) *to = x ? points[i].x : points[i].y;
        };
        put(out.x, polynomial, true);
        put(out.f, function, false);
        put(out.p, polynomial, false);
        put(out.e, error, false);
        return done;
    });
}

namespace {

// MaxSampleError over the samples of `plan`.
LargestError Largest(const SamplePlan& plan) {
    // Kept from one call to the next, as the error against n makes 49 in a
    // row: fresh memory costs a page fault per page on first touch.
    constexpr std::size_t kChunk = 65536;
    thread_local std::vector<Point> f, p, e;
    f.resize(std::size_t(std::min<uint64_t>(kChunk, plan.Count())));
    p.resize(f.size());
    e.resize(f.size());
    LargestError largest{-1, 0};
    auto take = [&largest](Point error) {
        if (error.y > largest.value) largest = {error.y, error.x};
    };
    for (uint64_t s = 0; s < plan.Count();) {
        const std::size_t count = std::size_t(std::min<uint64_t>(f.size(), plan.Count() - s));
        const std::size_t done = plan.Compute(s, count, f.data(), p.data(), e.data());
        for (std::size_t i = 0; i < done; ++i) take(e[i]);
        s += done;
        if (done < count) {
            // As the command does it, one checked step after another.
            plan.StepByStep(s, [](Point) {}, [&](Point polynomial, double error) { take({polynomial.x, error}); });
            ++s;
        }
        ReportProgress(s);
    }
    return largest;
}

}  // namespace

LargestError MaxSampleError(RealFunction F, Extended A, Extended B, int n, int M) {
    TNodeArray X{}, Y{};
    MakeNodes(F, A, B, n, X, Y);
    return Largest(SamplePlan(F, A, B, n, M, X, Y));
}

LargestError MaxSampleError(const FunctionKernels& F, Extended A, Extended B, int n, int M) {
    TNodeArray X{}, Y{};
    MakeNodes(F.function, A, B, n, X, Y);
    return Largest(SamplePlan(F, A, B, n, M, X, Y));
}

LargestError MaxSampleError(RealFunction F, Extended A, Extended B, int n, int M, const TNodeArray& X,
                            const TNodeArray& Y) {
    return Largest(SamplePlan(F, A, B, n, M, X, Y));
}

LargestError MaxSampleError(const FunctionKernels& F, Extended A, Extended B, int n, int M, const TNodeArray& X,
                            const TNodeArray& Y) {
    return Largest(SamplePlan(F, A, B, n, M, X, Y));
}
