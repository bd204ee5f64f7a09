#pragma once
// A pure function may come with a kernel that evaluates many points at once
// with no checks. A fault leaves its flag up; the caller clears the flags
// before, reads them after, and on a fault evaluates again one by one.
#include <cstddef>

#include "Extended.h"

using TBatchFunc = void (*)(const Extended* x, Extended* y, std::size_t count);

// The same for the three-point rule: f at m - d, m + d and m for each of
// `count` midpoints m, into y three by three, the points formed in registers
// as the rule forms them. Only for |m| + |d| < 2^62.
using TTripleFunc = void (*)(const Extended* m, Extended d, Extended* y, std::size_t count);

// Registers the kernels of `f`; call during static initialisation.
bool RegisterBatch(TRealFunc f, TBatchFunc batch, TTripleFunc triples = nullptr);
// The kernels registered for `f`, or nullptr.
TBatchFunc FindBatch(TRealFunc f);
TTripleFunc FindTriples(TRealFunc f);
