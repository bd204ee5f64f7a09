// The table of divided differences against the formula done one step at a
// time as written, its top row against what NewtonPolynomial sums, and the
// step where a fault stops it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Faults.h"
#include "numerics/Approximation.h"
#include "function/SourceFunc.h"

namespace {

struct Nodes {
    TNodeArray X{}, Y{};
};

Nodes Equal(TRealFunc f, Extended a, Extended b, int n) {
    Nodes t;
    MakeNodes(f, a, b, n, t.X, t.Y);
    return t;
}

Nodes Of(std::initializer_list<Extended> x, std::initializer_list<Extended> y) {
    Nodes t;
    std::copy(x.begin(), x.end(), t.X.begin());
    std::copy(y.begin(), y.end(), t.Y.begin());
    return t;
}

Extended Cubic(Extended x) { return ((2 * x - 3) * x + 0.5L) * x - 7; }

// D[i] := (D[i] - D[i+1]) / (X[i] - X[i+k]) for k = 1, ..., n - 1, each
// operation stored before the next; entry k of row i is D[i] after pass k.
std::vector<std::vector<Extended>> StepByStep(const Nodes& t, int n) {
    volatile Extended D[MaxNodes];
    std::vector<std::vector<Extended>> columns(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        D[i] = t.Y[i];
        columns[0].push_back(Extended(D[i]));
    }
    for (int k = 1; k < n; ++k)
        for (int i = 0; i + k < n; ++i) {
            volatile Extended numerator = D[i] - D[i + 1];
            volatile Extended denominator = t.X[i] - t.X[i + k];
            D[i] = numerator / denominator;
            columns[size_t(k)].push_back(Extended(D[i]));
        }
    return columns;
}

struct Case {
    const char* name;
    Nodes nodes;
    int n;
};

std::vector<Case> Cases() {
    return {{"f on [4, 7], 2 nodes", Equal(SourceFunc, 4, 7, 2), 2},
            {"f on [4, 7], 6 nodes", Equal(SourceFunc, 4, 7, 6), 6},
            {"f on [4, 7], 20 nodes", Equal(SourceFunc, 4, 7, 20), 20},
            {"f on [4, 7], 50 nodes", Equal(SourceFunc, 4, 7, 50), 50},
            {"f on [-3, -0.5], 50 nodes", Equal(SourceFunc, -3, -0.5L, 50), 50},
            {"a cubic on [-2, 3], 7 nodes", Equal(Cubic, -2, 3, 7), 7},
            {"unordered nodes", Of({0.3L, -1.7L, 2.25L, 1e-3L}, {2.1L, -0.9L, 1e10L, -7}), 4}};
}

TEST(DividedDifferences, EveryEntryIsTheStepByStepOne) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const DividedDifferenceTable table = DividedDifferences(c.nodes.X, c.nodes.Y, c.n);
        EXPECT_FALSE(table.fault);
        const auto expected = StepByStep(c.nodes, c.n);
        ASSERT_EQ(table.columns.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            ASSERT_EQ(table.columns[k].size(), size_t(c.n) - k);
            for (size_t i = 0; i < expected[k].size(); ++i)
                EXPECT_TRUE(SameBits(table.columns[k][i], expected[k][i])) << "row " << i << " order " << k;
        }
    }
}

// The polynomial summed from the top row with NewtonPolynomial's own
// products is NewtonPolynomial, bit for bit: the top row is its coefficients.
TEST(DividedDifferences, TopRowIsTheCoefficientsNewtonPolynomialUses) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const DividedDifferenceTable table = DividedDifferences(c.nodes.X, c.nodes.Y, c.n);
        for (Extended t : {c.nodes.X[0], 0.77L, 4.31L, 5.5L, 6.99L, -2.2L}) {
            volatile Extended S = table.columns[0][0];
            volatile Extended P = 1;
            for (int j = 1; j < c.n; ++j) {
                volatile Extended d = t - c.nodes.X[j - 1];
                P = d * P;
                volatile Extended term = P * table.columns[size_t(j)][0];
                S = term + S;
            }
            EXPECT_TRUE(SameBits(NewtonPolynomial(c.nodes.X, c.nodes.Y, c.n, t), S)) << double(t);
        }
    }
}

struct FaultCase {
    const char* name;
    Nodes nodes;
    int n;
    int row, order;
    Fault fault;
};

TEST(DividedDifferences, StopsAtTheStepThatFaults) {
    const FaultCase cases[] = {
        {"all nodes equal: 0/0", Of({4, 4, 4}, {1.5L, 1.5L, 1.5L}), 3, 0, 1, Fault::InvalidOp},
        {"two equal abscissas in rows 1 and 2", Of({0, 1, 1, 2}, {0, 1, 2, 3}), 4, 1, 1, Fault::ZeroDivide},
        {"a quotient beyond range", Of({0, 1e-4000L}, {1e4000L, -1e4000L}), 2, 0, 1, Fault::Overflow},
        // Order 1 is clean; x_0 = x_2 is met first at order 2.
        {"equal abscissas two apart", Of({0, 1, 0}, {0, 1, 5}), 3, 0, 2, Fault::ZeroDivide},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DividedDifferenceTable table = DividedDifferences(c.nodes.X, c.nodes.Y, c.n);
        ASSERT_TRUE(table.fault);
        EXPECT_EQ(table.fault->row, c.row);
        EXPECT_EQ(table.fault->order, c.order);
        const Fault named = table.fault->message == EInvalidOp().what()    ? Fault::InvalidOp
                            : table.fault->message == EZeroDivide().what() ? Fault::ZeroDivide
                            : table.fault->message == EOverflow().what()   ? Fault::Overflow
                                                                            : Fault::None;
        EXPECT_EQ(named, c.fault);
        // The entries before the fault, and none after it.
        ASSERT_EQ(table.columns.size(), size_t(c.order) + 1);
        EXPECT_EQ(table.columns.back().size(), size_t(c.row));
        for (int k = 0; k < c.order; ++k) EXPECT_EQ(table.columns[size_t(k)].size(), size_t(c.n - k));
        EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
        // NewtonPolynomial meets the same fault.
        EXPECT_EQ(FaultOf([&] { NewtonPolynomial(c.nodes.X, c.nodes.Y, c.n, 0.5L); }), c.fault);
    }
}

}  // namespace
