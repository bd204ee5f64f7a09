#include "Batch.h"

namespace {

struct Kernels {
    TRealFunc f;
    TBatchFunc batch;
    TTripleFunc triples;
    TSampleFunc samples;
};

constexpr int kMaxKernels = 4;
Kernels g_kernels[kMaxKernels];

const Kernels* Find(TRealFunc f) {
    for (const auto& k : g_kernels)
        if (k.f == f) return &k;
    return nullptr;
}

}  // namespace

bool RegisterBatch(TRealFunc f, TBatchFunc batch, TTripleFunc triples, TSampleFunc samples) {
    for (auto& k : g_kernels)
        if (!k.f) {
            k = {f, batch, triples, samples};
            return true;
        }
    return false;
}

TBatchFunc FindBatch(TRealFunc f) {
    const Kernels* k = f ? Find(f) : nullptr;
    return k ? k->batch : nullptr;
}

TTripleFunc FindTriples(TRealFunc f) {
    const Kernels* k = f ? Find(f) : nullptr;
    return k ? k->triples : nullptr;
}

TSampleFunc FindSamples(TRealFunc f) {
    const Kernels* k = f ? Find(f) : nullptr;
    return k ? k->samples : nullptr;
}
