#include "Approximation.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Batch.h"
#include "Parallel.h"

namespace {

constexpr std::size_t kMiniBlock = 64;         // samples between flag tests
constexpr std::size_t kParallelSamples = 1024;  // fewer are not worth a second thread

}  // namespace

SamplePlan::SamplePlan(TRealFunc F, Extended A, Extended B, int n, int M, const TNodeArray& X, const TNodeArray& Y)
    : F_(F), A_(A), M_(M), m_(M), n_(n), count_(static_cast<uint64_t>(static_cast<uint32_t>(M)) + 1), X_(X), Y_(Y) {
    // The divided differences in place, pass by pass, as every evaluation
    // forms them; coefficient_[j] is D[0] after pass j.
    TNodeArray D = Y;
    for (int j = 1; j <= n - 1; ++j) {
        for (int i = 0; i <= n - 1 - j; ++i) D[i] = (D[i] - D[i + 1]) / (X[i] - X[i + j]);
        coefficient_[j] = D[0];
    }
    BmA_ = B - A;
    // A fault in either shows at the first sample, where the step-by-step
    // evaluation finds it in its own order.
    if ((fpu::StatusAfterMemory() & fpu::kFaults) || !FindBatch(F) || n > MaxNodes) usable_ = false;
    // Every t is then within A .. B, below 2^63.
    constexpr Extended kNarrow = 0x1p62L;
    if (fabsl(A) + fabsl(BmA_) < kNarrow) samples_ = FindSamples(F);
    fpu::ClearFlags();
}

Extended SamplePlan::T(uint64_t s) const { return (static_cast<Extended>(s) * BmA_) / M_ + A_; }

Extended SamplePlan::Polynomial(Extended t) const {
    Extended S = Y_[0], P = 1;
    for (int j = 1; j <= n_ - 1; ++j) {
        P = (t - X_[j - 1]) * P;
        S = P * coefficient_[j] + S;
    }
    return S;
}

// Samples s and s + 1 side by side, in registers from t to the doubles:
// t = (s (B - A)) / M + A, its double as the polynomial points' x, then the
// polynomial's running products and sums for both and their doubles as the
// points' y. With kForBatch, t also goes to the function points' x and, in
// 80 bits, to `t` for the batch kernel.
// Stack at the top of the pass loop: P0 P1 S0 S1 t0 t1.
#define SAMPLE_PAIR(KEEP_T1, KEEP_T0)                                          \
    "fildll %[s1]\n\t"                                                         \
    "fldt %[bma]\n\t"                                                          \
    "fmulp\n\t"                 /* s1 (B - A) */                               \
    "fidivl %[m]\n\t"           /* / M, exact as an integer */                 \
    "fldt %[a]\n\t"                                                            \
    "faddp\n\t"                 /* t1 */                                       \
    "fstl 16(%[pn])\n\t" KEEP_T1                                               \
    "fildll %[s0]\n\t"                                                         \
    "fldt %[bma]\n\t"                                                          \
    "fmulp\n\t"                                                                \
    "fidivl %[m]\n\t"                                                          \
    "fldt %[a]\n\t"                                                            \
    "faddp\n\t"                 /* t0 t1 */                                    \
    "fstl (%[pn])\n\t" KEEP_T0                                                 \
    "fldt %[y0]\n\t"                                                           \
    "fld %%st(0)\n\t"                                                          \
    "fld1\n\t"                                                                 \
    "fld1\n"                    /* P0 P1 S0 S1 t0 t1 */                        \
    "1:\n\t"                                                                   \
    "fldt (%[nodes])\n\t"       /* x P0 P1 S0 S1 t0 t1 */                      \
    "fld %%st(5)\n\t"                                                          \
    "fsub %%st(1), %%st\n\t"    /* t0-x x ... */                               \
    "fmulp %%st, %%st(2)\n\t"   /* P0 := (t0-x) P0 */                          \
    "fsubr %%st(6), %%st\n\t"   /* t1-x P0 P1 ... */                           \
    "fmulp %%st, %%st(2)\n\t"   /* P1 := (t1-x) P1; P0 P1 S0 S1 t0 t1 */       \
    "fldt (%[c])\n\t"           /* c P0 P1 S0 S1 t0 t1 */                      \
    "fld %%st(1)\n\t"                                                          \
    "fmul %%st(1), %%st\n\t"    /* P0 c */                                     \
    "faddp %%st, %%st(4)\n\t"   /* S0 := P0 c + S0 */                          \
    "fmul %%st(2), %%st\n\t"    /* P1 c */                                     \
    "faddp %%st, %%st(4)\n\t"   /* S1 := P1 c + S1 */                          \
    "add $16, %[nodes]\n\t"                                                    \
    "add $16, %[c]\n\t"                                                        \
    "dec %[passes]\n\t"                                                        \
    "jnz 1b\n\t"                                                               \
    "fstp %%st(0)\n\t"                                                         \
    "fstp %%st(0)\n\t"                                                         \
    "fstpl 8(%[pn])\n\t"                                                       \
    "fstpl 24(%[pn])\n\t"                                                      \
    "fstp %%st(0)\n\t"                                                         \
    "fstp %%st(0)"

#define SAMPLE_PAIR_OPERANDS                                                                                \
    : [nodes] "+r"(nodes), [c] "+r"(c), [passes] "+r"(passes)                                              \
    : [t] "r"(t), [fn] "r"(function), [pn] "r"(polynomial), [s0] "m"(s0), [s1] "m"(s1), [bma] "m"(BmA_),   \
      [m] "m"(m_), [a] "m"(A_), [y0] "m"(Y_[0])                                                             \
    : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"

template <bool kForBatch>
void SamplePlan::Pair(uint64_t s, Extended* t, Point* function, Point* polynomial) const {
    const int64_t s0 = int64_t(s), s1 = int64_t(s + 1);
    const Extended* nodes = X_.data();
    const Extended* c = coefficient_.data() + 1;
    long passes = n_ - 1;
    if constexpr (kForBatch)
        asm volatile(SAMPLE_PAIR("fstl 16(%[fn])\n\tfld %%st(0)\n\tfstpt 16(%[t])\n\t",
                                 "fstl (%[fn])\n\tfld %%st(0)\n\tfstpt (%[t])\n\t") SAMPLE_PAIR_OPERANDS);
    else
        asm volatile(SAMPLE_PAIR("", "") SAMPLE_PAIR_OPERANDS);
}

#undef SAMPLE_PAIR
#undef SAMPLE_PAIR_OPERANDS

std::size_t SamplePlan::ComputeRange(uint64_t first, std::size_t count, Point* function, Point* polynomial) const {
    const TBatchFunc batch = FindBatch(F_);
    Extended t[kMiniBlock], y[kMiniBlock];
    for (std::size_t done = 0; done < count;) {
        const std::size_t size = std::min(kMiniBlock, count - done);
        const uint64_t s = first + done;
        Point* fn = function + done;
        Point* pn = polynomial + done;
        fpu::ClearFlags();
        std::size_t i = 0;
        if (samples_) {
            // f's kernel forms t itself: no t goes through memory.
            if (n_ >= 2)
                for (; i + 1 < size; i += 2) Pair<false>(s + i, nullptr, fn + i, pn + i);
            for (; i < size; ++i) {
                const Extended ti = T(s + i);
                pn[i].x = static_cast<double>(ti);
                pn[i].y = static_cast<double>(Polynomial(ti));
            }
            samples_(int64_t(s), size, BmA_, m_, A_, fn);
        } else {
            if (n_ >= 2)
                for (; i + 1 < size; i += 2) Pair<true>(s + i, t + i, fn + i, pn + i);
            for (; i < size; ++i) {
                t[i] = T(s + i);
                fn[i].x = pn[i].x = static_cast<double>(t[i]);
                pn[i].y = static_cast<double>(Polynomial(t[i]));
            }
            batch(t, y, size);
            for (i = 0; i < size; ++i) fn[i].y = static_cast<double>(y[i]);
        }
        if (fpu::StatusAfterMemory() & fpu::kFaults) {
            // Find the first sample that faulted.
            for (std::size_t i = 0; i < size; ++i) {
                fpu::ClearFlags();
                const Extended ti = T(s + i);
                Extended yi;
                batch(&ti, &yi, 1);
                fn[i].x = pn[i].x = static_cast<double>(ti);
                fn[i].y = static_cast<double>(yi);
                pn[i].y = static_cast<double>(Polynomial(ti));
                if (fpu::StatusAfterMemory() & fpu::kFaults) {
                    fpu::ClearFlags();
                    return done + i;
                }
            }
            // The block's samples were clean one by one: let the
            // step-by-step path judge.
            fpu::ClearFlags();
            return done;
        }
        done += size;
    }
    return count;
}

std::size_t SamplePlan::Compute(uint64_t first, std::size_t count, Point* function, Point* polynomial) const {
    if (!usable_) return 0;
    if (count < kParallelSamples) return ComputeRange(first, count, function, polynomial);
    // Both threads take mini-blocks in increasing order, so every sample
    // before the first fault found is computed whoever found it.
    std::atomic<std::size_t> next{0}, fault{count};
    RunOnTwoThreads([&](int) {
        for (std::size_t from; (from = next.fetch_add(kMiniBlock)) < fault.load();) {
            const std::size_t size = std::min(kMiniBlock, count - from);
            const std::size_t done = ComputeRange(first + from, size, function + from, polynomial + from);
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
