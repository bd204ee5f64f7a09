#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <type_traits>

#include "numerics/Approximation.h"
#include "Faults.h"
#include "function/SourceFunc.h"

namespace {

struct Table {
    TNodeArray X{}, Y{};
};

// n equally spaced nodes of f over [a, b], as the Approximate command makes them.
Table Nodes(TRealFunc f, Extended a, Extended b, int n) {
    Table t;
    MakeNodes(f, a, b, n, t.X, t.Y);
    return t;
}

TEST(Newton, FewerThanTwoNodesGiveTheFirstOrdinate) {
    Table t;
    t.Y[0] = 2.5L;
    t.X[0] = 1;
    for (int n : {1, 0, -3})
        for (Extended x : {-1e30L, 0.0L, 1.0L, 7.0L}) EXPECT_TRUE(SameBits(NewtonPolynomial(t.X, t.Y, n, x), 2.5L));
}

TEST(Newton, TwoNodesAreTheLineWithTheQuotientFirst) {
    Table t;
    t.X[0] = 0.3L, t.X[1] = 1.7L, t.Y[0] = 2.1L, t.Y[1] = -0.9L;
    for (Extended x : {-5.0L, 0.3L, 0.99L, 1.7L, 123.456L}) {
        const Extended line = t.Y[0] + (x - t.X[0]) * ((t.Y[0] - t.Y[1]) / (t.X[0] - t.X[1]));
        EXPECT_TRUE(SameBits(NewtonPolynomial(t.X, t.Y, 2, x), line)) << static_cast<double>(x);
    }
}

TEST(Newton, PassesThroughItsNodes) {
    for (int n : {2, 6, 12, 20}) {
        const Table t = Nodes(SourceFunc, 4, 7, n);
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(static_cast<double>(NewtonPolynomial(t.X, t.Y, n, t.X[k])), static_cast<double>(t.Y[k]),
                        1e-12 * fabsl(t.Y[k]))
                << "n=" << n << " k=" << k;
    }
}

Extended Cubic(Extended x) { return ((2 * x - 3) * x + 0.5L) * x - 7; }

TEST(Newton, ReproducesACubic) {
    const Table t = Nodes(Cubic, -2, 3, 7);
    for (Extended x : {-1.9L, 0.0L, 0.77L, 2.5L})
        EXPECT_NEAR(static_cast<double>(NewtonPolynomial(t.X, t.Y, 7, x)), static_cast<double>(Cubic(x)), 1e-14);
}

// The nodes go in by value, so a caller's arrays stay as they are whatever
// the evaluation does with its own; a reference instead would compile
// unseen at every call.
static_assert(std::is_same_v<decltype(&NewtonPolynomial), Extended (*)(TNodeArray, TNodeArray, int, Extended)>);

struct FaultCase {
    const char* name;
    Table table;
    int n;
    Extended t;
    Fault fault;
};

Table Same(Extended x, Extended y0, Extended y1) {
    Table t;
    t.X.fill(x);
    t.Y.fill(y0);
    t.Y[1] = y1;
    return t;
}

Table Steep() {
    Table t;
    t.X[0] = 0, t.X[1] = 1e-4000L, t.Y[0] = 1e4000L, t.Y[1] = -1e4000L;
    return t;
}

Table Of(std::initializer_list<Extended> x, std::initializer_list<Extended> y) {
    Table t;
    std::copy(x.begin(), x.end(), t.X.begin());
    std::copy(y.begin(), y.end(), t.Y.begin());
    return t;
}

// A pass forms its divided differences, then P := (t - X[j-1]) P, then
// S := P D[0] + S. Where two steps fault, the first in that order decides,
// also when the later one's fault ranks higher among the flags.
TEST(Newton, FaultsAtTheFirstStepThatFaults) {
    const FaultCase cases[] = {
        {"all nodes equal: 0/0", Same(4, 1.5L, 1.5L), 6, 5, Fault::InvalidOp},
        {"equal abscissas, other ordinates", Same(4, 1.5L, 2.5L), 3, 5, Fault::ZeroDivide},
        {"difference quotient beyond range", Steep(), 2, 5, Fault::Overflow},
        // (1 - 2) / 0, then t - X[0] = 2 LDBL_MAX.
        {"the quotient before the product", Of({-LDBL_MAX, -LDBL_MAX}, {1, 2}), 2, LDBL_MAX, Fault::ZeroDivide},
        // Pass 1: D[0] = -1 / 0 and S = -inf; pass 2: S = inf - inf.
        {"a division by zero before a later 0 * inf", Of({0, 0, 1}, {0, 1, 0}), 3, 5, Fault::ZeroDivide},
    };
    const Table line = Of({0.3L, 1.7L}, {2.1L, -0.9L});
    const Extended clean = NewtonPolynomial(line.X, line.Y, 2, 0.99L);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FaultOf([&] { NewtonPolynomial(c.table.X, c.table.Y, c.n, c.t); }), c.fault);
        EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
        EXPECT_TRUE(SameBits(NewtonPolynomial(line.X, line.Y, 2, 0.99L), clean));
    }
}

TEST(Newton, AnEarlierProductOverflowComesBeforeALaterDivision) {
    // Pass 1 overflows P = (t - X[0]) * 1, then S meets inf * 0; pass 2 meets
    // 0/0 in the divided differences. The overflow came first.
    Table t;
    t.X[0] = -LDBL_MAX, t.X[1] = 0, t.X[2] = -LDBL_MAX;
    t.Y[0] = 0, t.Y[1] = 0, t.Y[2] = 0;
    EXPECT_EQ(FaultOf([&] { NewtonPolynomial(t.X, t.Y, 3, LDBL_MAX); }), Fault::Overflow);
}

}  // namespace
