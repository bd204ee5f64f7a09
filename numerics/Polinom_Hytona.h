#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "numerics/Extended.h"

constexpr int MaxNodes = 50;
using TNodeArray = std::array<Extended, MaxNodes>;

// Value at t of the Newton form of the polynomial through the first n nodes
// (X[i], Y[i]); n <= MaxNodes. Builds its divided differences afresh on
// every call. n <= 1 gives Y[0].
Extended NewtonPolynomial(TNodeArray X, TNodeArray Y, int n, Extended t);

// One step of the divided differences, as NewtonPolynomial takes it:
// f[x_i..x_{i+k}] = (f[x_i..x_{i+k-1}] - f[x_{i+1}..x_{i+k}]) / (x_i - x_{i+k}).
template <class Ops>
inline Extended DividedDifferenceStep(Extended upper, Extended lower, Extended xi, Extended xik) {
    return Ops::Div(Ops::Sub(upper, lower), Ops::Sub(xi, xik));
}

// The whole table of divided differences of the first n nodes, formed by
// NewtonPolynomial's own steps in its order: pass k after pass k - 1, row i
// after row i - 1. columns[k][i] is f[x_i..x_{i+k}]; columns[0] holds the
// values, and the top row (columns[k][0]) the polynomial's coefficients.
struct DividedDifferenceTable {
    std::vector<std::vector<Extended>> columns;
    // The first step that faulted: its row i, its order k and the fault's
    // message. The table stops there: columns[k] holds the rows above it.
    struct Fault {
        int row = 0, order = 0;
        std::string message;
    };
    std::optional<Fault> fault;
};
DividedDifferenceTable DividedDifferences(const TNodeArray& X, const TNodeArray& Y, int n);
