#include "Batch.h"

#include <utility>

namespace {

constexpr int kMaxKernels = 4;
std::pair<TRealFunc, TBatchFunc> g_kernels[kMaxKernels];

}  // namespace

bool RegisterBatch(TRealFunc f, TBatchFunc batch) {
    for (auto& k : g_kernels)
        if (!k.first) {
            k = {f, batch};
            return true;
        }
    return false;
}

TBatchFunc FindBatch(TRealFunc f) {
    for (const auto& k : g_kernels)
        if (k.first == f) return k.second;
    return nullptr;
}
