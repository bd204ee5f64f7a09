#include "Approximation.h"

#include <algorithm>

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

std::size_t SamplePlan::ComputeRange(uint64_t first, std::size_t count, double* x, double* f, double* p) const {
    const TBatchFunc batch = FindBatch(F_);
    Extended t[kMiniBlock], y[kMiniBlock];
    for (std::size_t done = 0; done < count;) {
        const std::size_t size = std::min(kMiniBlock, count - done);
        fpu::ClearFlags();
        for (std::size_t i = 0; i < size; ++i)
            t[i] = (static_cast<Extended>(first + done + i) * BmA_) / M_ + A_;
        batch(t, y, size);
        for (std::size_t i = 0; i < size; ++i) {
            x[done + i] = static_cast<double>(t[i]);
            f[done + i] = static_cast<double>(y[i]);
            p[done + i] = static_cast<double>(Polynomial(t[i]));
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
    const std::size_t half = count / 2;
    std::size_t done[2] = {0, 0};
    RunOnTwoThreads([&](int part) {
        if (part == 0)
            done[0] = ComputeRange(first, half, x, f, p);
        else
            done[1] = ComputeRange(first + half, count - half, x + half, f + half, p + half);
    });
    return done[0] < half ? done[0] : half + done[1];
}
