#pragma once
// A pure function may come with a kernel that evaluates many points at once
// with no checks. A fault leaves its flag up; the caller clears the flags
// before, reads them after, and on a fault evaluates again one by one.
#include <cstddef>

#include "Extended.h"

using TBatchFunc = void (*)(const Extended* x, Extended* y, std::size_t count);

// Registers `batch` as the kernel of `f`; call during static initialisation.
bool RegisterBatch(TRealFunc f, TBatchFunc batch);
// The kernel registered for `f`, or nullptr.
TBatchFunc FindBatch(TRealFunc f);
