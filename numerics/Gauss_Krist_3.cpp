#include "Gauss_Krist_3.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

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

constexpr int64_t kBlock = 16384;  // subintervals per block
constexpr int64_t kGrab = 256;    // subintervals a thread takes at a time
constexpr int64_t kParallelSubintervals = 1000;  // fewer are not worth a second thread

// Subintervals [k, end) with F evaluated by its kernel on two threads, in a
// pipeline: while both threads evaluate block i, the calling thread also sums
// block i - 1 and advances the midpoints through block i + 1. The midpoints
// still advance by repeated addition and the sum is still added in the
// rule's order, so the result is bit for bit the one-by-one result. Any
// fault flag sends the rest to Sequential from the last block whose sum was
// not yet confirmed, which reports the first fault where it arises.
class Pipeline {
public:
    Pipeline(TRealFunc F, TBatchFunc batch, Extended h)
        : F_(F), batch_(batch), triples_(FindTriples(F)), h_(h), d_((h / 2) * kNode) {}

    void Run(int64_t n, Extended& m, Extended& S) {
        const int64_t blocks = (n + kBlock - 1) / kBlock;
        Extended mStart[3], sStart = S;
        mStart[0] = m;
        uint16_t flags = Generate(0, n, m);
        for (int64_t i = 0; i <= blocks; ++i) {
            // Block i - 1 is summed and i evaluated; i + 1 gets its midpoints.
            if (i + 1 <= blocks) mStart[(i + 1) % 3] = m;
            const Extended sBefore = S;
            uint16_t parts[2] = {0, 0};
            std::atomic<int64_t> next{0};
            const int64_t count = i < blocks ? Length(i, n) : 0;
            auto evaluate = [&](int part) {
                fpu::ClearFlags();
                for (int64_t from; (from = next.fetch_add(kGrab)) < count;) Evaluate(i, from, std::min(count, from + kGrab));
                parts[part] |= fpu::StatusAfterMemory();
            };
            auto serial = [&] {
                if (i > 0) parts[1] |= Sum(i - 1, n, S);
                if (i + 1 < blocks) parts[1] |= Generate(i + 1, n, m);
            };
            if (count >= kParallelSubintervals) {
                RunOnTwoThreads([&](int part) {
                    if (part == 1) serial();
                    evaluate(part);
                });
            } else {
                serial();
                evaluate(0);
            }
            flags |= parts[0] | parts[1];
            if (flags & fpu::kFaults) {
                fpu::ClearFlags();
                const int64_t from = std::max<int64_t>(i - 1, 0);
                m = mStart[from % 3];
                S = i > 0 ? sBefore : sStart;
                Sequential(F_, h_, from * kBlock, n, m, S);
                return;
            }
            if (i > 0) ReportProgress(static_cast<uint64_t>(std::min(n, i * kBlock)));
        }
    }

private:
    static int64_t Length(int64_t block, int64_t n) { return std::min(kBlock, n - block * kBlock); }

    uint16_t Generate(int64_t block, int64_t n, Extended& m) {
        Extended* mid = midpoints_[block % 2];
        const int64_t count = Length(block, n);
        // In locals: through the references every step would be stored.
        Extended next = m;
        const Extended h = h_;
        for (int64_t k = 0; k < count; ++k) {
            mid[k] = next;
            next = next + h;
        }
        m = next;
        return fpu::StatusAfterMemory();
    }

    void Evaluate(int64_t block, int64_t from, int64_t to) {
        const Extended* mid = midpoints_[block % 2];
        // The midpoints are monotone: the ends bound them all.
        constexpr Extended kNarrow = 0x1p62L;
        const Extended far = std::max(fabsl(mid[from]), fabsl(mid[to - 1])) + fabsl(d_);
        if (triples_ && far < kNarrow) {
            triples_(mid + from, d_, values_[block % 2] + 3 * from, static_cast<std::size_t>(to - from));
            return;
        }
        Extended x[3 * kGrab];
        for (int64_t k = from; k < to; ++k) {
            x[3 * (k - from)] = mid[k] - d_;
            x[3 * (k - from) + 1] = mid[k] + d_;
            x[3 * (k - from) + 2] = mid[k];
        }
        batch_(x, values_[block % 2] + 3 * from, static_cast<std::size_t>(3 * (to - from)));
    }

    uint16_t Sum(int64_t block, int64_t n, Extended& S) const {
        const Extended* y = values_[block % 2];
        const int64_t count = 3 * Length(block, n);
        Extended sum = S;
        const Extended weight = kMiddleWeight;
        for (int64_t i = 0; i < count; i += 3) {
            sum = y[i] + sum;
            sum = y[i + 1] + sum;
            sum = y[i + 2] * weight + sum;
        }
        S = sum;
        return fpu::StatusAfter(S);
    }

    TRealFunc F_;
    TBatchFunc batch_;
    TTripleFunc triples_;
    Extended h_, d_;
    Extended midpoints_[2][kBlock];
    Extended values_[2][3 * kBlock];
};

}  // namespace

Extended GaussIntegral(int n, TRealFunc F, Extended A, Extended B) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    Extended m = fpu::Add(fpu::Div(h, 2), A);
    Extended S = 0;
    if (n <= 0) {
    } else if (const TBatchFunc batch = FindBatch(F)) {
        auto pipeline = std::make_unique<Pipeline>(F, batch, h);
        pipeline->Run(n, m, S);
    } else {
        for (int64_t k = 0; k < n;) {
            const int64_t end = std::min<int64_t>(n, k + kBlock);
            Sequential(F, h, k, end, m, S);
            k = end;
            ReportProgress(static_cast<uint64_t>(k));
        }
    }
    return fpu::Div(fpu::Mul(fpu::Mul(h, 5), S), 18);
}
