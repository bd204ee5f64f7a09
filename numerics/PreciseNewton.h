#pragma once
// Newton's polynomial again in kPreciseBits (Precise.h), from the same
// extended abscissas and samples as the model's: which digits of its divided
// differences are true, and the method's own error, with none of the model's
// rounding in it.
#include <optional>
#include <vector>

#include "numerics/Approximation.h"
#include "numerics/Polinom_Hytona.h"
#include "numerics/Precise.h"

// columns[k][i]: how many significant digits of table.columns[k][i] agree
// (AgreeingDigits) with f[x_i..x_{i+k}] formed by the same steps in
// kPreciseBits from the abscissas X and f's values there in that
// precision; -1 where that has no value (f has none at a node, say). Only
// the cells `table` has.
struct TrueDigitsTable {
    std::vector<std::vector<int>> columns;
};
TrueDigitsTable TrueDigits(PreciseFunction f, const TNodeArray& X, const DividedDifferenceTable& table);

// For each n from firstN to lastN: the largest |f - P| over the M + 1
// samples of A, B and M (SamplePoint), and the x of the first sample that
// reaches it, where f and the polynomial through MakeNodes' n abscissas are
// both in kPreciseBits; none where the abscissas or the samples fault, or f
// has no value at one of them. The samples are shared out on the pool;
// progress (Job.h) counts one per sample, and a cancel throws ECancelled.
std::vector<std::optional<LargestError>> PreciseSampleErrors(PreciseFunction f, Extended A, Extended B, int firstN,
                                                             int lastN, int M);
