#pragma once
#include <array>

#include "numerics/Extended.h"

constexpr int MaxNodes = 50;
using TNodeArray = std::array<Extended, MaxNodes>;

// Value at t of the Newton form of the polynomial through the first n nodes
// (X[i], Y[i]); n <= MaxNodes. Builds its divided differences afresh on
// every call. n <= 1 gives Y[0].
Extended NewtonPolynomial(TNodeArray X, TNodeArray Y, int n, Extended t);
