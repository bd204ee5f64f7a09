/*
 * Maps a function to its kernels through a fixed table, filled in order and scanned from the
 * start.
 */
#include "Batch.h"

namespace {

struct Kernels {
    TRealFunc f;
    TBatchFunc batch;
    TTripleFunc triples;
    TSampleFunc samples;
};

constexpr int kMaxKernels = 4;
// Zero-initialised before dynamic initialisers run, so registration from them sees empty slots.
Kernels g_kernels[kMaxKernels];

// The kernels registered for `f`; none for an unknown function.
Kernels Find(TRealFunc f) {
    for (const auto& k : g_kernels)
        if (f && k.f == f) return k;
    return {};
}

}  // namespace

bool RegisterBatch(TRealFunc f, TBatchFunc batch, TTripleFunc triples, TSampleFunc samples) {
    // A repeated f takes another slot, yet Find keeps returning the first.
    for (auto& k : g_kernels)
        if (!k.f) {
            k = {f, batch, triples, samples};
            return true;
        }
    return false;
}

TBatchFunc FindBatch(TRealFunc f) { return Find(f).batch; }

TTripleFunc FindTriples(TRealFunc f) { return Find(f).triples; }

TSampleFunc FindSamples(TRealFunc f) { return Find(f).samples; }
