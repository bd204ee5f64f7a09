// The second computation in many more bits: extended values taken exactly,
// the count of agreeing digits, the divided differences' true digits on
// [4, 7] with 50 nodes against mpmath's, and the method's own error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "function/SourceFunc.h"
#include "function/StudiedFunction.h"
#include "numerics/Approximation.h"
#include "numerics/PreciseNewton.h"

namespace {

Precise Of(const char* text) {
    Precise p;
    mpfr_set_str(p.get(), text, 10, MPFR_RNDN);
    return p;
}

const PreciseFunction kF = ProgramFunction().PreciseEvaluation();

}  // namespace

// Every kind of extended, back to the same bits: the conversion is exact.
TEST(Precise, TakesExtendedExactly) {
    for (Extended x : {1.0L, -0.0L, 0.1L, -3.25e-4000L, std::numeric_limits<Extended>::denorm_min(),
                       std::numeric_limits<Extended>::max(), -std::numeric_limits<Extended>::min(), 6.1184458926277676696L}) {
        const Precise p(x);
        EXPECT_LE(mpfr_min_prec(p.get()), 64);
        const Extended back = mpfr_get_ld(p.get(), MPFR_RNDN);
        EXPECT_EQ(std::memcmp(&back, &x, 10), 0) << double(x);
    }
    EXPECT_TRUE(mpfr_signbit(Precise(-0.0L).get()));
    EXPECT_FALSE(Precise(std::numeric_limits<Extended>::infinity()).Finite());
    EXPECT_FALSE(Precise(std::numeric_limits<Extended>::quiet_NaN()).Finite());
}

TEST(Precise, AgreeingDigits) {
    const struct {
        Extended value;
        const char* exact;
        int digits;
    } cases[] = {
        {1, "1.0000001", 7},             // 1e-7 off
        {1, "1.00000099", 6},            // just short of 6 - lg 1
        {-2.5L, "-2.5", kAllDigits},     // equal
        {0, "0", kAllDigits},
        {1e-30L, "0", 0},                // any value against zero
        {3, "1", 0},                     // off by more than itself
        {-1, "1", 0},
        {1.5L, "1.4999999999", 10},
    };
    for (const auto& c : cases) EXPECT_EQ(AgreeingDigits(c.value, Of(c.exact)), c.digits) << c.exact;
    EXPECT_EQ(AgreeingDigits(1, Precise()), -1);  // no value: no count
    EXPECT_EQ(AgreeingDigits(std::numeric_limits<Extended>::infinity(), Of("1")), 0);
}

// f in many bits: e^x/x^3 - sin^3 x to far more digits than an extended
// holds, and no value at its pole.
TEST(Precise, ProgramFunction) {
    Precise y;
    kF(y, Precise(5.0L));
    // e^5/125 - sin^3 5, by mpmath at 300 bits.
    const Precise expected = Of("2.06907043885724589549622551268863129830588547922800284341609688725298889176");
    mpfr_sub(y.get(), y.get(), expected.get(), MPFR_RNDN);
    EXPECT_LT(std::abs(y.ToDouble()), 1e-70);
    kF(y, Precise(0.0L));
    EXPECT_FALSE(y.Finite());
    kF(y, Precise(4.0L));
    EXPECT_GE(AgreeingDigits(SourceFunc(4), y), 18);
}

// On [4, 7] with 50 equally spaced nodes the model's differences keep
// fewer and fewer true digits as the order grows, as mpmath counts them
// (tests/numerics/true_digits.py), within one digit.
TEST(TrueDigits, FallWithTheOrderAsMpmathSays) {
    struct Cell {
        int order, index, digits;
    };
    static const Cell cells[] = {
#include "TrueDigitsCells.inc"
    };
    TNodeArray X{}, Y{};
    MakeNodes(SourceFunc, 4, 7, 50, X, Y);
    const DividedDifferenceTable table = DividedDifferences(X, Y, 50);
    const TrueDigitsTable digits = TrueDigits(kF, X, table);
    ASSERT_EQ(digits.columns.size(), 50u);
    for (std::size_t k = 0; k < 50; ++k) ASSERT_EQ(digits.columns[k].size(), 50 - k);
    for (const Cell& c : cells) {
        const int got = digits.columns[std::size_t(c.order)][std::size_t(c.index)];
        EXPECT_NEAR(got, c.digits, 1) << "order " << c.order << ", row " << c.index;
    }
    EXPECT_GE(digits.columns[0][0], 17);
    EXPECT_EQ(digits.columns[49][0], 0);
}

// A node on the pole: its value and every difference made from it have no
// count; the others have theirs.
TEST(TrueDigits, NoCountWhereFHasNoValue) {
    const TNodeArray X{-1, 0, 1, 2};
    TNodeArray Y{};
    for (int i : {0, 2, 3}) Y[std::size_t(i)] = SourceFunc(X[std::size_t(i)]);
    Y[1] = 1;  // what the model never had
    const TrueDigitsTable digits = TrueDigits(kF, X, DividedDifferences(X, Y, 4));
    EXPECT_GE(digits.columns[0][0], 17);
    EXPECT_EQ(digits.columns[0][1], -1);
    EXPECT_GE(digits.columns[0][2], 17);
    EXPECT_EQ(digits.columns[1][0], -1);
    EXPECT_EQ(digits.columns[1][1], -1);
    EXPECT_GE(digits.columns[1][2], 10);
    EXPECT_EQ(digits.columns[3][0], -1);
}

// Where the method's error is far above the rounding (few nodes) both
// computations find the same largest error; with many the model's is the
// rounding's, and the method's own is far below it.
TEST(PreciseSampleErrors, MethodsErrorAgainstTheModels) {
    const auto errors = PreciseSampleErrors(kF, 4, 7, 2, 50, 100);
    ASSERT_EQ(errors.size(), 49u);
    for (int n = 2; n <= 8; ++n) {
        const LargestError model = MaxSampleError(SourceFunc, 4, 7, n, 100);
        ASSERT_TRUE(errors[std::size_t(n - 2)]) << n;
        EXPECT_NEAR(errors[std::size_t(n - 2)]->value / model.value, 1, 1e-6) << n;
        EXPECT_EQ(errors[std::size_t(n - 2)]->x, model.x) << n;
    }
    for (int n = 30; n <= 50; ++n) {
        ASSERT_TRUE(errors[std::size_t(n - 2)]) << n;
        EXPECT_LT(errors[std::size_t(n - 2)]->value, MaxSampleError(SourceFunc, 4, 7, n, 100).value / 1000) << n;
    }
    // From n = 4 on the method's error falls with every node, to some 1e-35.
    for (int n = 4; n <= 50; ++n)
        EXPECT_LT(errors[std::size_t(n - 2)]->value, errors[std::size_t(n - 3)]->value) << n;
}

// The pole: on [-1, 48] only n = 50 puts a node on 0; on [-1, 1] the
// middle sample is 0 and no n has a value.
TEST(PreciseSampleErrors, Pole) {
    const auto nodeOnPole = PreciseSampleErrors(kF, -1, 48, 2, 50, 100);
    for (int n = 2; n < 50; ++n) EXPECT_TRUE(nodeOnPole[std::size_t(n - 2)]) << n;
    EXPECT_FALSE(nodeOnPole[48]);
    for (const auto& e : PreciseSampleErrors(kF, -1, 1, 2, 50, 100)) EXPECT_FALSE(e);
}
