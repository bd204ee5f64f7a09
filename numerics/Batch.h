#pragma once
// A pure function may come with a kernel that evaluates many points at once
// with no checks. A fault leaves its flag up; the caller clears the flags
// before, reads them after, and on a fault evaluates again one by one.
#include <cstddef>
#include <cstdint>

#include "Extended.h"
#include "Point.h"

using TBatchFunc = void (*)(const Extended* x, Extended* y, std::size_t count);

// The same for the three-point rule: f at m - d, m + d and m for each of
// `count` midpoints m, into y three by three, the points formed in registers
// as the rule forms them. Only for |m| + |d| < 2^62.
using TTripleFunc = void (*)(const Extended* m, Extended d, Extended* y, std::size_t count);

// And for the Approximate command's samples: for s in [first, first + count),
// t = (s (B - A)) / M + A formed in registers as the command forms it, and
// the point (t, f(t)) in doubles. Only for |A| + |B - A| < 2^62.
using TSampleFunc = void (*)(int64_t first, std::size_t count, const Extended& BmA, const int32_t& M,
                             const Extended& A, Point* points);

// Registers the kernels of `f`; call during static initialisation.
bool RegisterBatch(TRealFunc f, TBatchFunc batch, TTripleFunc triples = nullptr, TSampleFunc samples = nullptr);
// The kernels registered for `f`, or nullptr.
TBatchFunc FindBatch(TRealFunc f);
TTripleFunc FindTriples(TRealFunc f);
TSampleFunc FindSamples(TRealFunc f);
