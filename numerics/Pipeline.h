#pragma once
// A composite rule's passes on the pool's workers, as a stream of blocks
// through a ring of slots, the same bits as one pass after another.
//
// The calling thread generates the passes' abscissas into a free slot block
// by block, by repeated addition as the rule does; the workers, and the
// calling thread when it would wait, evaluate f for the generated blocks
// kGrab passes at a time; the calling thread sums each block, in the rule's
// order, once all of it is evaluated, and so frees its slot. No worker waits
// for another except for room in the ring, so one that the system holds up
// delays the sum, not the others. A fault flag in a block's values, its sum
// or the abscissas generated after it sends the rest one by one from that
// block's start, the first state not yet confirmed, which raises the first
// fault where it arises.
//
// A Stage is the rule: its State holds the generator's position and the sum
// S; it writes and reads its own buffers, `slots` blocks of kBlock passes:
//   void Reserve(int64_t slots);
//   void Generate(int64_t slot, int64_t count, State& now);   // now's position on
//   void Evaluate(int64_t slot, int64_t from, int64_t count); // any thread
//   void Add(int64_t slot, int64_t count, State& now);        // now.S on
//   State Sequential(int64_t k, int64_t n, State state);      // checked passes
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <exception>
#include <vector>

#include "numerics/Extended.h"
#include "numerics/Job.h"
#include "numerics/Parallel.h"

namespace pipeline {

constexpr int64_t kBlock = 8192;  // passes per block
constexpr int64_t kGrab = 256;    // passes a thread takes at a time
constexpr int64_t kParallelPasses = 1000;  // fewer are not worth a fork

template <class Stage>
class Pipeline {
public:
    using State = typename Stage::State;

    Pipeline(Stage& stage, int64_t n)
        : stage_(stage), n_(n), blocks_((n + kBlock - 1) / kBlock), grabs_((n + kGrab - 1) / kGrab),
          ring_(std::min<int64_t>(kRing, blocks_)), slots_(std::size_t(ring_)) {
        stage_.Reserve(ring_);
    }

    // The passes [0, n) from `state`.
    State Run(State state) {
        now_ = state;
        if (n_ < kParallelPasses) {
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
        if (from_ < blocks_) return stage_.Sequential(from_ * kBlock, n_, saved_);
        return now_;
    }

private:
    // Half a million passes in flight: while the system holds up one worker
    // with a grab, or the summing thread, for a few milliseconds, the others
    // still find work. A ring of 8 ran dry in about a millisecond and a half
    // on eight CPUs.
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
                State saved = start_[b % kRing];
                saved.S = now_.S;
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

    // Block b's values summed after every grab of it, the abscissas of
    // block b + ring then given its slot; true where no fault flag rose.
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
        stage_.Add(b % ring_, Length(b), now_);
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
        stage_.Evaluate(block % ring_, from, to - from);
        Slot& slot = slots_[std::size_t(block % ring_)];
        slot.flags.fetch_or(fpu::StatusAfterMemory(), std::memory_order_relaxed);
        fpu::ClearFlags();
        if (slot.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) done_signal_.Raise();
        return true;
    }

    void Generate(int64_t block) {
        start_[block % kRing] = now_;
        stage_.Generate(block % ring_, Length(block), now_);
        Slot& slot = slots_[std::size_t(block % ring_)];
        slot.flags.store(0, std::memory_order_relaxed);
        slot.pending.store(GrabsOf(block), std::memory_order_relaxed);
        generated_.store(block + 1, std::memory_order_release);
        generated_signal_.Raise();
    }

    Stage& stage_;
    const int64_t n_, blocks_, grabs_, ring_;
    State now_{};             // the next pass to generate; the sum so far
    State start_[kRing] = {};  // where the blocks in the ring begin, by block mod kRing
    std::vector<Slot> slots_;
    std::atomic<int64_t> next_{0};       // the next grab to take
    std::atomic<int64_t> generated_{0};  // blocks with their abscissas in place
    std::atomic<bool> stop_{false};      // the sum has ended: no more grabs
    Signal generated_signal_{true}, done_signal_{true};
    // How the sum ended: at a block whose state is to go on one by one, or
    // with a cancel.
    int64_t from_ = INT64_MAX;
    State saved_{};
    std::exception_ptr fault_;
};

}  // namespace pipeline
