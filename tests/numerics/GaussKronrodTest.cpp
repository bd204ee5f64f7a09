#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "numerics/ConvergenceTable.h"
#include "Faults.h"
#include "numerics/GaussKronrod.h"
#include "numerics/Gauss_Krist_3.h"
#include "function/SourceFunc.h"

namespace {

// The integral of f over [4, 7] to 40 digits: the closed form
// e^x (-1/(2x^2) - 1/(2x)) + Ei(x)/2 + cos x - cos^3 x / 3 between the ends,
// taken with mpmath at 50 digits (tanh-sinh and Gauss-Legendre quadrature
// there give the same digits).
constexpr Extended kDefaultIntegral = 6.118445892627767669621678589712450917850L;

TEST(GaussKronrod, DefaultsAgreeWithTheIndependentValue) {
    const KronrodResult r = GaussKronrod(SourceFunc, 4, 7);
    EXPECT_TRUE(r.converged);
    EXPECT_LT(fabsl(r.value - kDefaultIntegral) / kDefaultIntegral, 1e-17L);
    // The estimate is honest and within the tolerance.
    EXPECT_GE(r.error, fabsl(r.value - kDefaultIntegral));
    EXPECT_LE(r.error, 1e-17L * r.value);
    EXPECT_GT(r.intervals, 1);
    const KronrodResult back = GaussKronrod(SourceFunc, 7, 4);
    EXPECT_LT(fabsl(back.value + kDefaultIntegral) / kDefaultIntegral, 1e-17L);
    EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
}

// Moments of [-1, 1]: a wrong digit in a node or weight shows here.
TEST(GaussKronrod, PairIsExactToItsDegrees) {
    for (int k = 0; k <= 23; ++k) {
        const Extended exact = k % 2 ? 0 : 2.0L / (k + 1);
        Extended kronrod = k == 0 ? kKronrodWeights[7] : 0, gauss = k == 0 ? kKronrodGaussWeights[3] : 0;
        for (int i = 0; i < 7; ++i) {
            const Extended x = kKronrodNodes[i];
            const Extended both = powl(x, k) + powl(-x, k);
            kronrod += kKronrodWeights[i] * both;
            if (i % 2) gauss += kKronrodGaussWeights[i / 2] * both;
        }
        if (k <= 22) {
            EXPECT_NEAR(double(kronrod - exact), 0, 1e-18) << "Kronrod, degree " << k;
        }
        if (k <= 13) {
            EXPECT_NEAR(double(gauss - exact), 0, 1e-18) << "Gauss, degree " << k;
        }
    }
}

Extended Peak(Extended x) { return 1 / (1e-4L + x * x); }
Extended Cubic(Extended x) { return x * x * x - 2 * x; }
Extended Overflowing(Extended x) { return x > 0.5L ? LDBL_MAX * 0.75L : 1; }

TEST(GaussKronrod, ReachesTheToleranceOrSaysSo) {
    // A sharp peak needs many halvings: arctan(100) * 200 over [-1, 1].
    const KronrodResult peak = GaussKronrod(Peak, -1, 1);
    EXPECT_TRUE(peak.converged);
    EXPECT_LT(fabsl(peak.value - 200 * atanl(100)) / peak.value, 1e-17L);
    // A cubic is exact at once; an empty interval is 0.
    const KronrodResult cubic = GaussKronrod(Cubic, 0, 2);
    EXPECT_TRUE(cubic.converged);
    EXPECT_EQ(cubic.intervals, 1);
    EXPECT_NEAR(double(cubic.value), 0, 1e-18);
    EXPECT_EQ(GaussKronrod(Cubic, 3, 3).value, 0);
    // With too few intervals allowed, it stops and says it did not converge.
    const KronrodResult capped = GaussKronrod(Peak, -1, 1, 1e-17L, 3);
    EXPECT_FALSE(capped.converged);
    EXPECT_EQ(capped.intervals, 3);
}

// Long intervals far from 0, where f is mostly -sin^3 x: the closed form
// above with mpmath at 50 digits (for [-10^4, -1] also mpmath's quadrature
// over unit pieces, to 20 digits the same). Rounding of the nodes limits
// what extended arithmetic reaches there; the estimate must still cover it.
TEST(GaussKronrod, LongIntervalsConvergeWithinTheCapOrSaySo) {
    struct Case {
        Extended a, b, exact;
        bool converges;
    };
    for (const Case& c : {Case{-10000, -1, 1.042448201989251895700926L, true},
                          Case{-100000, -1, 1.044700395106635085174425L, true},
                          Case{-1000000, -1, -0.2847165730566999538238526L, false}}) {
        const KronrodResult r = GaussKronrod(SourceFunc, c.a, c.b);
        EXPECT_EQ(r.converged, c.converges) << double(c.a);
        if (!c.converges) {
            EXPECT_EQ(r.intervals, 200000);
            continue;
        }
        EXPECT_LE(fabsl(r.value - c.exact), r.error) << double(c.a);
        // The estimate is a bound, not the error: far below it in fact.
        EXPECT_LT(fabsl(r.value - c.exact), 1e-15L) << double(c.a);
        EXPECT_LT(r.error, 1e-8L) << double(c.a);
    }
    EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
}

TEST(GaussKronrod, FaultsEndTheCallAndLeaveTheFlagsClear) {
    // f faults at 0, the centre of [-1, 1].
    EXPECT_EQ(FaultOf([] { GaussKronrod(SourceFunc, -1, 1); }), Fault::ZeroDivide);
    // Values that are finite but whose sum is not.
    EXPECT_EQ(FaultOf([] { GaussKronrod(Overflowing, 0, 1e4000L); }), Fault::Overflow);
    EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
}

TEST(ConvergenceTable, StepsDoubleTenTimesWithinTheIntegerRange) {
    const std::vector<int> defaults = ConvergenceSteps(100);
    ASSERT_EQ(defaults.size(), 10u);
    EXPECT_EQ(defaults.front(), 100);
    EXPECT_EQ(defaults.back(), 51200);
    EXPECT_EQ(ConvergenceSteps(INT_MAX), std::vector<int>{INT_MAX});
    EXPECT_EQ(ConvergenceSteps(1 << 29), (std::vector<int>{1 << 29, 1 << 30}));
    EXPECT_EQ(ConvergenceSteps(1 << 21).size(), 10u);
    EXPECT_EQ(ConvergenceSteps(1 << 23).size(), 8u);
}

TEST(ConvergenceTable, RowsDeriveFromTheIntegralsBefore) {
    std::vector<ConvergenceRow> rows;
    const Extended reference = 10;
    rows.push_back(MakeRow(rows, 2, 11.0L, "", reference));
    rows.push_back(MakeRow(rows, 4, 10.5L, "", reference));
    rows.push_back(MakeRow(rows, 8, 10.25L, "", reference));
    EXPECT_FALSE(rows[0].difference || rows[0].runge || rows[0].order);
    EXPECT_EQ(*rows[0].trueError, 1);
    EXPECT_EQ(*rows[1].difference, -0.5L);
    EXPECT_EQ(*rows[1].runge, -0.5L / 63);
    EXPECT_FALSE(rows[1].order);
    EXPECT_EQ(*rows[2].order, 1);  // the differences halve
    EXPECT_EQ(*rows[2].trueError, 0.25L);

    // A faulted row has no values, and the two after it lack what needs it.
    rows.push_back(MakeRow(rows, 16, std::nullopt, "Floating point overflow", reference));
    rows.push_back(MakeRow(rows, 32, 10.0625L, "", reference));
    rows.push_back(MakeRow(rows, 64, 10.03125L, "", std::nullopt));
    EXPECT_EQ(rows[3].fault, "Floating point overflow");
    EXPECT_FALSE(rows[3].trueError || rows[3].difference);
    EXPECT_TRUE(rows[4].trueError);
    EXPECT_FALSE(rows[4].difference || rows[4].order);
    EXPECT_TRUE(rows[5].difference);
    EXPECT_FALSE(rows[5].order || rows[5].trueError);

    // Equal integrals (A = B): a difference of 0 and no order from it or after it.
    std::vector<ConvergenceRow> flat;
    for (int M : {2, 4, 8}) flat.push_back(MakeRow(flat, M, 0.0L, "", 0.0L));
    EXPECT_EQ(*flat[2].difference, 0);
    EXPECT_FALSE(flat[2].order);
    EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
}

// The table for the defaults with the program's rule. The rule's error in
// exact arithmetic (mpmath, 40 digits, the ten-digit node) is 3.2713e-14 at
// M = 100; at M = 800 and 1600 it is 3.06e-17 and 7.6e-18, where rounding in
// extended arithmetic outweighs it, and for M >= 12800 the accumulated
// rounding of m := m + h and of S stands far above both.
TEST(ConvergenceTable, DefaultsShowTheTradeBetweenRuleAndRounding) {
    const Extended reference = GaussKronrod(SourceFunc, 4, 7).value;
    std::vector<ConvergenceRow> rows;
    for (int M : ConvergenceSteps(100))
        rows.push_back(MakeRow(rows, M, GaussIntegral(M, SourceFunc, 4, 7), "", reference));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_NEAR(double(*rows[0].trueError), 3.2713e-14, 0.005e-14);
    EXPECT_GT(*rows[2].order, 4.5);  // 400 against 200 and 100: the rule's order shows
    auto error = [&](size_t k) { return fabsl(*rows[k].trueError); };
    for (size_t k = 3; k <= 6; ++k) EXPECT_LT(error(k), 2e-16L) << rows[k].M;
    for (size_t k = 7; k <= 9; ++k) EXPECT_GT(error(k), 10 * error(4)) << rows[k].M;
}

}  // namespace
