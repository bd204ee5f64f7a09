#include "numerics/Gauss_Krist_3.h"

#include <algorithm>
#include <climits>
#include <exception>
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
GaussState Subinterval(RealFunction F, Extended h, GaussState state) {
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

constexpr int64_t kBlock = 8192;  // subintervals per block
constexpr int64_t kGrab = 256;    // subintervals a thread takes at a time
constexpr int64_t kParallelSubintervals = 1000;  // fewer are not worth a fork

// Subintervals [k, n) one by one from `state`, progress reported after each block.
GaussState Sequential(RealFunction F, Extended h, int64_t k, int64_t n, GaussState state) {
    while (k < n) {
        const int64_t end = std::min(n, (k / kBlock + 1) * kBlock);
        for (; k < end; ++k) state = GaussSubinterval(F, h, state);
        ReportProgress(static_cast<uint64_t>(k));
    }
    return state;
}

// The rule for F with its kernels on the pool's workers, as a stream of
// blocks through a ring of kRing slots. The calling thread advances the
// midpoints into a free slot block by block, by repeated addition as the rule
// does; the workers, and the calling thread when it would wait, evaluate F
// for the generated blocks kGrab subintervals at a time; the calling thread
// sums each block, in the rule's order, once all of it is evaluated, and so
// frees its slot. No worker waits for another except for room in the ring,
// so one that the system holds up delays the sum, not the others. The result
// is bit for bit the one-by-one result. A fault flag in a block's values, its
// sum or the midpoints generated after it sends the rest one by one from
// that block's start, the first state not yet confirmed, which raises the
// first fault where it arises.
class Pipeline {
public:
    Pipeline(const FunctionKernels& F, Extended h, int64_t n)
        : F_(F), h_(h), d_((h / 2) * kGaussNode), n_(n), blocks_((n + kBlock - 1) / kBlock),
          grabs_((n + kGrab - 1) / kGrab), ring_(std::min<int64_t>(kRing, blocks_)),
          midpoints_(std::size_t(ring_ * kBlock)), values_(std::size_t(3 * ring_ * kBlock)),
          slots_(std::size_t(ring_)) {}

    GaussState SumSubintervals(GaussState state) {
        m_ = state.m;
        S_ = state.S;
        if (n_ < kParallelSubintervals) {
            Sum();
        } else {
            RunOnWorkers([this](int part) {
                if (part == WorkerCount() - 1)
                    Sum();
                else
                    Evaluate();
            });
        }
        if (fault_) std::rethrow_exception(fault_);
        if (from_ < blocks_) return Sequential(F_.function, h_, from_ * kBlock, n_, saved_);
        return {m_, S_};
    }

private:
    // Half a million subintervals in flight, some 32 MB: while the system
    // holds up one worker with a grab, or the summing thread, for a few
    // milliseconds, the others still find work. A ring of 8 ran dry in
    // about a millisecond and a half on eight CPUs.
    static constexpr int64_t kRing = 64;

    struct Slot {
        std::atomic<int64_t> pending{0};  // grabs of the block not yet evaluated
        std::atomic<uint16_t> flags{0};   // the status words of its grabs
    };

    int64_t Length(int64_t block) const { return std::min(kBlock, n_ - block * kBlock); }
    int64_t GrabsOf(int64_t block) const { return (Length(block) + kGrab - 1) / kGrab; }

    // On the calling thread: generates, sums and confirms block after block.
    // Never throws: a cancel ends the workers first and is thrown afterwards.
    void Sum() {
        try {
            for (int64_t b = 0; b < ring_; ++b) Generate(b);
            for (int64_t b = 0; b < blocks_; ++b) {
                GaussState saved{start_[b % kRing], S_};
                const bool clean = fpu::FastOrChecked([&] { return Confirm(b); }, [] { return false; }, saved);
                if (!clean) {
                    from_ = b;
                    saved_ = saved;
                    break;
                }
                ReportProgress(static_cast<uint64_t>(std::min(n_, (b + 1) * kBlock)));
            }
        } catch (...) {
            fault_ = std::current_exception();
        }
        stop_.store(true, std::memory_order_release);
        generated_signal_.Raise();
    }

    // Block b's values summed after every grab of it, the midpoints of
    // block b + kRing then given its slot; true where no fault flag rose.
    bool Confirm(int64_t b) {
        Slot& slot = slots_[std::size_t(b % ring_)];
        // Grabs of later blocks while this one is not done: their flags are
        // theirs, not this step's.
        bool helped = false;
        while (slot.pending.load(std::memory_order_acquire) > 0) {
            if (Grab())
                helped = true;
            else
                done_signal_.Wait([&] { return slot.pending.load(std::memory_order_acquire) == 0; });
        }
        if (helped) fpu::ClearFlags();
        fpu::JoinFlags(slot.flags.load(std::memory_order_relaxed));
        Add(b);
        if (b + ring_ < blocks_) Generate(b + ring_);
        return true;
    }

    // On a worker: grabs until the blocks run out or the sum has ended.
    void Evaluate() {
        fpu::ClearFlags();  // left from the worker's earlier work
        for (;;) {
            if (Grab()) continue;
            if (stop_.load(std::memory_order_acquire) || next_.load() >= grabs_) return;
            generated_signal_.Wait([this] {
                return stop_.load(std::memory_order_acquire) || next_.load() >= grabs_ ||
                       next_.load() * kGrab / kBlock < generated_.load(std::memory_order_acquire);
            });
        }
    }

    // Evaluates the next grab if its block is generated; false if there is
    // none to take now.
    bool Grab() {
        int64_t g = next_.load();
        for (;;) {
            if (g >= grabs_ || stop_.load(std::memory_order_relaxed)) return false;
            const int64_t block = g * kGrab / kBlock;
            if (block >= generated_.load(std::memory_order_acquire)) return false;
            if (next_.compare_exchange_weak(g, g + 1)) break;
        }
        const int64_t block = g * kGrab / kBlock;
        const int64_t from = g * kGrab - block * kBlock, to = std::min(Length(block), from + kGrab);
        const Extended* mid = &midpoints_[std::size_t((block % ring_) * kBlock + from)];
        Extended* y = &values_[std::size_t(3 * ((block % ring_) * kBlock + from))];
        const std::size_t count = static_cast<std::size_t>(to - from);
        // The midpoints are monotone: the ends bound them all.
        F_.gaussTriples(F_.context, mid, d_, y, count, x87::Narrow(std::max(fabsl(mid[0]), fabsl(mid[count - 1])) + fabsl(d_)));
        Slot& slot = slots_[std::size_t(block % ring_)];
        slot.flags.fetch_or(fpu::StatusAfterMemory(), std::memory_order_relaxed);
        fpu::ClearFlags();
        if (slot.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) done_signal_.Raise();
        return true;
    }

    void Generate(int64_t block) {
        Extended* mid = &midpoints_[std::size_t((block % ring_) * kBlock)];
        const int64_t count = Length(block);
        start_[block % kRing] = m_;
        // In locals: through the members every step would be stored.
        Extended next = m_;
        const Extended h = h_;
        for (int64_t k = 0; k < count; ++k) {
            mid[k] = next;
            next = next + h;
        }
        m_ = next;
        Slot& slot = slots_[std::size_t(block % ring_)];
        slot.flags.store(0, std::memory_order_relaxed);
        slot.pending.store(GrabsOf(block), std::memory_order_relaxed);
        generated_.store(block + 1, std::memory_order_release);
        generated_signal_.Raise();
    }

    void Add(int64_t block) {
        const Extended* y = &values_[std::size_t(3 * (block % ring_) * kBlock)];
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
    const int64_t n_, blocks_, grabs_, ring_;
    Extended m_ = 0, S_ = 0;     // the next midpoint to generate; the sum so far
    Extended start_[kRing] = {};  // where the blocks in the ring begin, by block mod kRing
    std::vector<Extended> midpoints_, values_;
    std::vector<Slot> slots_;
    std::atomic<int64_t> next_{0};       // the next grab to take
    std::atomic<int64_t> generated_{0};  // blocks with their midpoints in place
    std::atomic<bool> stop_{false};      // the sum has ended: no more grabs
    Signal generated_signal_{true}, done_signal_{true};
    // How the sum ended: at a block whose state is to go on one by one, or
    // with a cancel.
    int64_t from_ = INT64_MAX;
    GaussState saved_{};
    std::exception_ptr fault_;
};

// The rule's ends around the subintervals that `sum` takes from the first
// midpoint's state.
template <class Sum>
Extended Integral(int n, Extended A, Extended B, const Sum& sum) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    GaussState state{fpu::Add(fpu::Div(h, 2), A), 0};
    if (n > 0) state = sum(h, state);
    return fpu::Div(fpu::Mul(fpu::Mul(h, kGaussOuterWeight), state.S), kGaussOuterDivisor);
}

}  // namespace

GaussState GaussSubinterval(RealFunction F, Extended h, GaussState state) {
    return fpu::FastOrChecked([&] { return Subinterval<FastOps>(F, h, state); },
                              [&] { return Subinterval<CheckedOps>(F, h, state); }, state);
}

Extended GaussIntegral(int n, RealFunction F, Extended A, Extended B) {
    return Integral(n, A, B, [&](Extended h, GaussState state) { return Sequential(F, h, 0, n, state); });
}

Extended GaussIntegral(int n, const FunctionKernels& F, Extended A, Extended B) {
    if (!F.gaussTriples) return GaussIntegral(n, F.function, A, B);
    return Integral(n, A, B,
                    [&](Extended h, GaussState state) { return Pipeline(F, h, n).SumSubintervals(state); });
}
