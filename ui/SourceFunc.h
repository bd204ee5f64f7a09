#pragma once
#include <cstddef>

#include "Extended.h"

// f(x) = e^x / x^3 - sin^3(x), the function the program studies.
// x = 0 (or a cube that underflows to 0) is a division-by-zero fault; an
// e^x or x^3 beyond the extended range is an overflow fault.
Extended SourceFunc(Extended x);

// SourceFunc at count points with no checks (see Batch.h).
void SourceFuncBatch(const Extended* x, Extended* y, std::size_t count);
