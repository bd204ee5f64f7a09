#include "numerics/Gauss_Krist_3.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "numerics/Arith.h"
#include "numerics/Job.h"
#include "numerics/Parallel.h"
#include "numerics/X87.h"

namespace {

// One subinterval as the rule takes it; checked, F's value is checked too.
template <class Ops>
GaussState Subinterval(TRealFunc F, Extended h, GaussState state) {
    auto f = [F](Extended x) {
        const Extended y = F(x);
        if constexpr (std::is_same_v<Ops, CheckedOps>) fpu::Check(y);
        return y;
    };
    auto [m, S] = state;
    Extended d = Ops::Mul(Ops::Div(h, 2), kGaussNode);
    S = Ops::Add(f(Ops::Sub(m, d)), S);
    d = Ops::Mul(Ops::Div(h, 2), kGaussNode);
    S = Ops::Add(f(Ops::Add(m, d)), S);
    S = Ops::Add(Ops::Mul(f(m), kGaussMiddleWeight), S);
    m = Ops::Add(m, h);
    return {m, S};
}

constexpr int64_t kBlock = 16384;  // subintervals per block
constexpr int64_t kGrab = 256;    // subintervals a thread takes at a time
constexpr int64_t kParallelSubintervals = 1000;  // fewer are not worth a fork

// Subintervals [k, n) one by one from `state`, progress told after each block.
GaussState Sequential(TRealFunc F, Extended h, int64_t k, int64_t n, GaussState state) {
    while (k < n) {
        const int64_t end = std::min(n, (k / kBlock + 1) * kBlock);
        for (; k < end; ++k) state = GaussSubinterval(F, h, state);
        ReportProgress(static_cast<uint64_t>(k));
    }
    return state;
}

// The rule for F with its kernels on the pool's workers, in a pipeline of
// blocks: while they all evaluate F for block i, the calling thread also sums
// block i - 1 and advances the midpoints through block i + 1. The midpoints
// still advance by repeated addition and the sum is still added in the rule's
// order, so the result is bit for bit the one-by-one result. A fault flag in a step sends
// the rest one by one from block i - 1, the first block whose sum is not yet
// confirmed, which raises the first fault where it arises.
class Pipeline {
public:
    Pipeline(const FunctionKernels& F, Extended h) : F_(F), h_(h), d_((h / 2) * kGaussNode) {}

    GaussState Run(int64_t n, GaussState state) {
        n_ = n;
        blocks_ = (n + kBlock - 1) / kBlock;
        m_ = state.m;
        S_ = state.S;
        start_[0] = m_;
        for (int64_t i = 0; i <= blocks_; ++i) {
            // Every block before `from` is summed without a fault flag.
            const int64_t from = std::max<int64_t>(i - 1, 0);
            GaussState saved{start_[from % 3], S_};
            const std::optional<GaussState> rest = fpu::FastOrChecked(
                [&]() -> std::optional<GaussState> {
                    Step(i);
                    return std::nullopt;
                },
                [&]() -> std::optional<GaussState> { return Sequential(F_.function, h_, from * kBlock, n, saved); },
                saved);
            if (rest) return *rest;
            if (i > 0) ReportProgress(static_cast<uint64_t>(std::min(n, i * kBlock)));
        }
        return {m_, S_};
    }

private:
    int64_t Length(int64_t block) const { return std::min(kBlock, n_ - block * kBlock); }

    // Block i - 1 summed, block i evaluated and block i + 1 given its
    // midpoints; the flags of every thread end up in this thread's.
    void Step(int64_t i) {
        if (i == 0) Generate(0);
        if (i + 1 <= blocks_) start_[(i + 1) % 3] = m_;
        const int64_t count = i < blocks_ ? Length(i) : 0;
        const bool parallel = count >= kParallelSubintervals;
        const int threads = parallel ? WorkerCount() : 1;
        std::atomic<int64_t> next{0};
        std::vector<uint16_t>& flags = flags_;
        flags.assign(std::size_t(threads), 0);
        auto part = [&](int p) {
            const bool caller = p == threads - 1;
            // A worker's flags are left from its earlier work.
            if (!caller) fpu::ClearFlags();
            if (caller) {
                if (i > 0) Sum(i - 1);
                if (i + 1 < blocks_) Generate(i + 1);
            }
            for (int64_t from; (from = next.fetch_add(kGrab)) < count;) Evaluate(i, from, std::min(count, from + kGrab));
            flags[std::size_t(p)] = fpu::StatusAfterMemory();
        };
        if (parallel)
            RunOnWorkers(part);
        else
            part(0);
        uint16_t all = 0;
        for (const uint16_t f : flags) all |= f;
        fpu::JoinFlags(all);
    }

    void Generate(int64_t block) {
        Extended* mid = midpoints_[block % 2];
        const int64_t count = Length(block);
        // In locals: through the members every step would be stored.
        Extended next = m_;
        const Extended h = h_;
        for (int64_t k = 0; k < count; ++k) {
            mid[k] = next;
            next = next + h;
        }
        m_ = next;
    }

    void Evaluate(int64_t block, int64_t from, int64_t to) {
        const Extended* mid = midpoints_[block % 2] + from;
        Extended* y = values_[block % 2] + 3 * from;
        const std::size_t count = static_cast<std::size_t>(to - from);
        // The midpoints are monotone: the ends bound them all.
        F_.gaussTriples(mid, d_, y, count, x87::Narrow(std::max(fabsl(mid[0]), fabsl(mid[count - 1])) + fabsl(d_)));
    }

    void Sum(int64_t block) {
        const Extended* y = values_[block % 2];
        const int64_t count = 3 * Length(block);
        Extended sum = S_;
        const Extended weight = kGaussMiddleWeight;
        for (int64_t i = 0; i < count; i += 3) {
            sum = y[i] + sum;
            sum = y[i + 1] + sum;
            sum = y[i + 2] * weight + sum;
        }
        S_ = sum;
    }

    const FunctionKernels& F_;
    const Extended h_, d_;
    int64_t n_ = 0, blocks_ = 0;
    Extended m_ = 0, S_ = 0;  // the next midpoint to generate; the sum so far
    Extended start_[3] = {};  // where blocks i - 1, i and i + 1 begin, by block mod 3
    Extended midpoints_[2][kBlock];
    Extended values_[2][3 * kBlock];
    std::vector<uint16_t> flags_;  // each thread's status after a step
};

// The rule's ends around the subintervals that `run` takes from the first
// midpoint's state.
template <class Run>
Extended Integral(int n, Extended A, Extended B, const Run& run) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    GaussState state{fpu::Add(fpu::Div(h, 2), A), 0};
    if (n > 0) state = run(h, state);
    return fpu::Div(fpu::Mul(fpu::Mul(h, kGaussOuterWeight), state.S), kGaussOuterDivisor);
}

}  // namespace

GaussState GaussSubinterval(TRealFunc F, Extended h, GaussState state) {
    return fpu::FastOrChecked([&] { return Subinterval<FastOps>(F, h, state); },
                              [&] { return Subinterval<CheckedOps>(F, h, state); }, state);
}

Extended GaussIntegral(int n, TRealFunc F, Extended A, Extended B) {
    return Integral(n, A, B, [&](Extended h, GaussState state) { return Sequential(F, h, 0, n, state); });
}

Extended GaussIntegral(int n, const FunctionKernels& F, Extended A, Extended B) {
    return Integral(n, A, B,
                    [&](Extended h, GaussState state) { return std::make_unique<Pipeline>(F, h)->Run(n, state); });
}
