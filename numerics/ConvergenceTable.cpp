#include "numerics/ConvergenceTable.h"

#include <climits>
#include <cmath>


std::vector<int> ConvergenceSteps(int M) {
    std::vector<int> steps;
    for (long long m = M; steps.size() < 10 && m <= INT_MAX; m *= 2) steps.push_back(int(m));
    return steps;
}

namespace {

// a - b, absent where it would leave the range: the window's thread keeps
// its fault flags clear for the next command.
std::optional<Extended> Difference(Extended a, Extended b) {
    if (fabsl(a) > LDBL_MAX / 2 || fabsl(b) > LDBL_MAX / 2) return std::nullopt;
    return a - b;
}

}  // namespace

ConvergenceRow MakeRow(const std::vector<ConvergenceRow>& rows, int M, std::optional<Extended> integral,
                       std::string fault, std::optional<Extended> reference, int order) {
    ConvergenceRow row;
    row.M = M;
    row.integral = integral;
    row.fault = std::move(fault);
    if (!integral) return row;
    if (reference) row.trueError = Difference(*integral, *reference);
    if (rows.empty() || !rows.back().integral) return row;
    row.difference = Difference(*integral, *rows.back().integral);
    if (!row.difference) return row;
    row.runge = *row.difference / Extended((1 << order) - 1);
    // Half the range plus a third of it at most: the sum stays in range.
    row.richardson = *integral + *row.runge;
    if (reference) row.richardsonError = Difference(*row.richardson, *reference);
    const std::optional<Extended>& before = rows.back().difference;
    // log2 of each side: no quotient to overflow.
    if (before && *before != 0 && *row.difference != 0)
        row.order = log2l(fabsl(*before)) - log2l(fabsl(*row.difference));
    return row;
}
