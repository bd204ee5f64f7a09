#include "Approximation.h"

#include <algorithm>
#include <atomic>

#include "Batch.h"
#include "Parallel.h"

namespace {

constexpr std::size_t kMiniBlock = 64;         // samples between flag tests
constexpr std::size_t kParallelSamples = 1024;  // fewer are not worth a second thread

}  // namespace

SamplePlan::SamplePlan(TRealFunc F, Extended A, Extended B, int n, int M, const TNodeArray& X, const TNodeArray& Y)
    : F_(F), A_(A), M_(M), n_(n), count_(static_cast<uint64_t>(static_cast<uint32_t>(M)) + 1), X_(X), Y_(Y) {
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
    fpu::ClearFlags();
}

Extended SamplePlan::Polynomial(Extended t) const {
    Extended S = Y_[0], P = 1;
    for (int j = 1; j <= n_ - 1; ++j) {
        P = (t - X_[j - 1]) * P;
        S = P * coefficient_[j] + S;
    }
    return S;
}

// Two samples side by side: the same steps for each, with t0 and t1 kept on
// the x87 stack so that a pass loads only its node and its coefficient
// (80-bit loads are what this loop waits on). Stack at the top of the loop:
// P0 P1 S0 S1 t0 t1.
void SamplePlan::Polynomial2(const Extended* t, Extended* out) const {
    if (n_ <= 1) {
        out[0] = out[1] = Y_[0];
        return;
    }
    const Extended* x = X_.data();
    const Extended* c = coefficient_.data() + 1;
    long passes = n_ - 1;
    asm volatile(
        "fldt 16(%[t])\n\t"
        "fldt (%[t])\n\t"
        "fldt %[y0]\n\t"
        "fldt %[y0]\n\t"
        "fld1\n\t"
        "fld1\n"
        "1:\n\t"
        "fldt (%[x])\n\t"          // x P0 P1 S0 S1 t0 t1
        "fld %%st(5)\n\t"
        "fsub %%st(1), %%st\n\t"   // t0-x x ...
        "fmulp %%st, %%st(2)\n\t"  // P0 := (t0-x) P0
        "fsubr %%st(6), %%st\n\t"  // t1-x P0 P1 ...
        "fmulp %%st, %%st(2)\n\t"  // P1 := (t1-x) P1; P0 P1 S0 S1 t0 t1
        "fldt (%[c])\n\t"          // c P0 P1 S0 S1 t0 t1
        "fld %%st(1)\n\t"
        "fmul %%st(1), %%st\n\t"   // P0 c
        "faddp %%st, %%st(4)\n\t"  // S0 := P0 c + S0
        "fmul %%st(2), %%st\n\t"   // P1 c
        "faddp %%st, %%st(4)\n\t"  // S1 := P1 c + S1
        "add $16, %[x]\n\t"
        "add $16, %[c]\n\t"
        "dec %[passes]\n\t"
        "jnz 1b\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fstpt (%[out])\n\t"
        "fstpt 16(%[out])\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)"
        : [x] "+r"(x), [c] "+r"(c), [passes] "+r"(passes)
        : [t] "r"(t), [out] "r"(out), [y0] "m"(Y_[0])
        : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

std::size_t SamplePlan::ComputeRange(uint64_t first, std::size_t count, double* x, double* f, double* p) const {
    const TBatchFunc batch = FindBatch(F_);
    Extended t[kMiniBlock], y[kMiniBlock];
    for (std::size_t done = 0; done < count;) {
        const std::size_t size = std::min(kMiniBlock, count - done);
        fpu::ClearFlags();
        for (std::size_t i = 0; i < size; ++i)
            t[i] = (static_cast<Extended>(first + done + i) * BmA_) / M_ + A_;
        batch(t, y, size);
        Extended q[kMiniBlock];
        std::size_t i = 0;
        for (; i + 1 < size; i += 2) Polynomial2(t + i, q + i);
        for (; i < size; ++i) q[i] = Polynomial(t[i]);
        for (i = 0; i < size; ++i) {
            x[done + i] = static_cast<double>(t[i]);
            f[done + i] = static_cast<double>(y[i]);
            p[done + i] = static_cast<double>(q[i]);
        }
        if (fpu::StatusAfterMemory() & fpu::kFaults) {
            // Find the first sample that faulted.
            for (std::size_t i = 0; i < size; ++i) {
                fpu::ClearFlags();
                Extended yi;
                batch(&t[i], &yi, 1);
                x[done + i] = static_cast<double>(t[i]);
                f[done + i] = static_cast<double>(yi);
                p[done + i] = static_cast<double>(Polynomial(t[i]));
                if (fpu::StatusAfterMemory() & fpu::kFaults) {
                    fpu::ClearFlags();
                    return done + i;
                }
            }
            // The block's own t values were clean one by one: a flag from
            // computing t itself; let the step-by-step path judge.
            fpu::ClearFlags();
            return done;
        }
        done += size;
    }
    return count;
}

std::size_t SamplePlan::Compute(uint64_t first, std::size_t count, double* x, double* f, double* p) const {
    if (!usable_) return 0;
    if (count < kParallelSamples) return ComputeRange(first, count, x, f, p);
    // Both threads take mini-blocks in increasing order, so every sample
    // before the first fault found is computed whoever found it.
    std::atomic<std::size_t> next{0}, fault{count};
    RunOnTwoThreads([&](int) {
        for (std::size_t from; (from = next.fetch_add(kMiniBlock)) < fault.load();) {
            const std::size_t size = std::min(kMiniBlock, count - from);
            const std::size_t done = ComputeRange(first + from, size, x + from, f + from, p + from);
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
