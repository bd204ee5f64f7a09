#pragma once
// How a composite rule of order p converges as the step count doubles: the
// rows of the convergence table, each value derived from the integrals alone.
//
// For rows I_M, I_{M/2}, I_{M/4} in order:
//   difference  I_M - I_{M/2}
//   Runge       (I_M - I_{M/2}) / (2^p - 1), the rule's own error estimate
//               (63 for the program's rule of order six)
//   order       log2(|I_{M/2} - I_{M/4}| / |I_M - I_{M/2}|)
//   true error  I_M - I*
//   Richardson  I_M + (I_M - I_{M/2}) / (2^p - 1), the rule's error term of
//               order p removed, with its true error against I*
// Where a value needs an integral that faulted, or would divide by zero, it
// is absent.
#include <optional>
#include <string>
#include <vector>

#include "numerics/Extended.h"

// M, 2M, 4M, ..., ten counts at most, none beyond 2147483647.
std::vector<int> ConvergenceSteps(int M);

struct ConvergenceRow {
    int M = 0;
    std::optional<Extended> integral;  // absent when the rule faulted
    std::string fault;                 // its message then
    std::optional<Extended> difference, runge, order, trueError;
    std::optional<Extended> richardson, richardsonError;
};

// The row for M after `rows` (whose last has M / 2), from the rule's
// integral or its fault; `reference` is I*, if there is one; `order` is p.
ConvergenceRow MakeRow(const std::vector<ConvergenceRow>& rows, int M, std::optional<Extended> integral,
                       std::string fault, std::optional<Extended> reference, int order = 6);
