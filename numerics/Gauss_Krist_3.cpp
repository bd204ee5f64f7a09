#include "Gauss_Krist_3.h"

#include <algorithm>
#include <vector>

#include "Arith.h"
#include "Batch.h"
#include "Job.h"
#include "Parallel.h"

namespace {

// Outer node sqrt(3/5) to ten places, middle weight 8/9 : 5/9 = 1.6.
constexpr Extended kNode = 0.7745966692L;
constexpr Extended kMiddleWeight = 1.6L;

// One subinterval centred on m: S += F(m - d), F(m + d), 1.6 F(m) in the
// order the rule takes them, then m advances by h.
template <class Ops, bool kCheckF>
void Subinterval(TRealFunc F, Extended h, Extended& m, Extended& S) {
    auto f = [F](Extended x) {
        const Extended y = F(x);
        if constexpr (kCheckF) fpu::Check(y);
        return y;
    };
    Extended d = Ops::Mul(Ops::Div(h, 2), kNode);
    S = Ops::Add(f(Ops::Sub(m, d)), S);
    d = Ops::Mul(Ops::Div(h, 2), kNode);
    S = Ops::Add(f(Ops::Add(m, d)), S);
    S = Ops::Add(Ops::Mul(f(m), kMiddleWeight), S);
    m = Ops::Add(m, h);
}

// Subintervals [k, end) one by one, each tested once for flags; on a fault
// the subinterval is done again step by step from where it began.
void Sequential(TRealFunc F, Extended h, int64_t k, int64_t end, Extended& m, Extended& S) {
    for (; k < end; ++k) {
        const Extended m0 = m, S0 = S;
        Subinterval<FastOps, false>(F, h, m, S);
        if (fpu::StatusAfter(S, m) & fpu::kFaults) {
            fpu::ClearFlags();
            m = m0;
            S = S0;
            Subinterval<CheckedOps, true>(F, h, m, S);
        }
    }
}

constexpr int64_t kBlock = 16384;          // subintervals per block
constexpr std::size_t kParallelPoints = 3000;  // fewer points are not worth a second thread

// A block of subintervals with F evaluated by its kernel, on two threads
// when there are enough points. The midpoints still advance by repeated
// addition and the sum is still added in the rule's order, so the result is
// bit for bit the one-by-one result.
void Block(TRealFunc F, TBatchFunc batch, Extended h, int64_t k, int64_t end, Extended& m, Extended& S,
           std::vector<Extended>& x, std::vector<Extended>& y) {
    const std::size_t count = static_cast<std::size_t>(end - k) * 3;
    const Extended m0 = m, S0 = S;
    const Extended d = (h / 2) * kNode;
    for (std::size_t i = 0; i < count; i += 3) {
        x[i] = m - d;
        x[i + 1] = m + d;
        x[i + 2] = m;
        m = m + h;
    }
    uint16_t flags = fpu::StatusAfterMemory();
    uint16_t part_flags[2] = {0, 0};
    auto evaluate = [&](int part, std::size_t from, std::size_t to) {
        fpu::ClearFlags();
        batch(x.data() + from, y.data() + from, to - from);
        part_flags[part] = fpu::StatusAfterMemory();
    };
    if (count >= kParallelPoints) {
        const std::size_t half = count / 6 * 3;
        RunOnTwoThreads([&](int part) { part == 0 ? evaluate(0, 0, half) : evaluate(1, half, count); });
    } else {
        evaluate(0, 0, count);
    }
    for (std::size_t i = 0; i < count; i += 3) {
        S = y[i] + S;
        S = y[i + 1] + S;
        S = y[i + 2] * kMiddleWeight + S;
    }
    flags |= part_flags[0] | part_flags[1] | fpu::StatusAfter(S, m);
    if (flags & fpu::kFaults) {
        fpu::ClearFlags();
        m = m0;
        S = S0;
        Sequential(F, h, k, end, m, S);
    }
}

}  // namespace

Extended GaussIntegral(int n, TRealFunc F, Extended A, Extended B) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    Extended m = fpu::Add(fpu::Div(h, 2), A);
    Extended S = 0;
    const TBatchFunc batch = FindBatch(F);
    std::vector<Extended> x, y;
    if (batch && n > 0) {
        x.resize(static_cast<std::size_t>(std::min<int64_t>(n, kBlock)) * 3);
        y.resize(x.size());
    }
    for (int64_t k = 0; k < n;) {
        const int64_t end = std::min<int64_t>(n, k + kBlock);
        if (batch)
            Block(F, batch, h, k, end, m, S, x, y);
        else
            Sequential(F, h, k, end, m, S);
        k = end;
        ReportProgress(static_cast<uint64_t>(k));
    }
    return fpu::Div(fpu::Mul(fpu::Mul(h, 5), S), 18);
}
