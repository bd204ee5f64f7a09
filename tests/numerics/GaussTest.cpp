/*
 * Checks the three-point Gauss rule against known integrals, then the exact points it evaluates
 * and their order, then its faults. Integrands are mostly plain functions; the fault test also
 * passes f's kernels. That test repeats a normal integral after each fault, since flags left in
 * the status word could spoil the next call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Faults.h"
#include "numerics/Gauss_Krist_3.h"
#include "function/SourceFunc.h"

namespace {

TEST(Gauss, DefaultsGiveTheKnownIntegral) {
    const Extended I = GaussIntegral(100, SourceFunc, 4, 7);
    EXPECT_NEAR(static_cast<double>(I), 6.11844589262780, 1e-14);
}

TEST(Gauss, EmptyReversedAndNegativeCounts) {
    EXPECT_EQ(GaussIntegral(10, SourceFunc, 5, 5), 0);
    // A negative count leaves nothing to sum, whereas a count of 0 faults in the division (B - A)
    // / n.
    EXPECT_EQ(GaussIntegral(-4, SourceFunc, 4, 7), 0);
    const Extended forward = GaussIntegral(100, SourceFunc, 4, 7);
    const Extended backward = GaussIntegral(100, SourceFunc, 7, 4);
    EXPECT_NEAR(static_cast<double>(backward), -static_cast<double>(forward), 1e-13);
}

Extended Square(Extended x) { return x * x; }
Extended Fourth(Extended x) { return x * x * x * x; }
Extended Linear(Extended x) { return 3 * x + 2; }

TEST(Gauss, TheTenDigitNodeShowsInLowPolynomials) {
    // Exact to degree 5 with the true node; the ten-digit node loses about
    // 1e-10 of x^2 and 2e-10 of x^4.
    const Extended sq = GaussIntegral(1, Square, -1, 1), fourth = GaussIntegral(1, Fourth, -1, 1);
    // x^2 takes the node squared and x^4 its fourth power, so a relative node error d shows as 2d
    // and 4d: 1.07e-10 doubles to 2.14e-10.
    EXPECT_NEAR(static_cast<double>((2.0L / 3 - sq) / (2.0L / 3)), 1.07e-10, 0.02e-10);
    EXPECT_NEAR(static_cast<double>((0.4L - fourth) / 0.4L), 2.14e-10, 0.02e-10);
    // For a linear integrand the node's error cancels between m - d and m + d, leaving 3 * (16 -
    // 1) / 2 + 2 * 3 = 28.5.
    for (int n : {1, 3, 7, 1000})
        EXPECT_NEAR(static_cast<double>(GaussIntegral(n, Linear, 1, 4)), 28.5, 1e-15) << n;
}

// Global because a plain function has no other place to keep its calls; a test must clear it
// first.
std::vector<Extended> g_calls;
Extended Recorded(Extended x) {
    g_calls.push_back(x);
    return 1;
}

TEST(Gauss, EvaluatesInsideInTheRulesOrder) {
    g_calls.clear();
    const Extended A = 0.1L, B = 2.3L;
    const int n = 7;
    GaussIntegral(n, Recorded, A, B);
    ASSERT_EQ(g_calls.size(), 3u * n);
    const Extended h = (B - A) / n, d = (h / 2) * kGaussNode;
    Extended m = h / 2 + A;
    // m advances by adding h, as in the rule. Computing A + (k + 0.5) * h instead could round
    // differently and fail the bit comparison.
    for (int k = 0; k < n; ++k, m += h) {
        EXPECT_TRUE(SameBits(g_calls[3 * k], m - d));
        EXPECT_TRUE(SameBits(g_calls[3 * k + 1], m + d));
        EXPECT_TRUE(SameBits(g_calls[3 * k + 2], m));
    }
    for (Extended x : g_calls) EXPECT_TRUE(x > A && x < B);
    // An integrand that faults only at an end point does not fault.
    EXPECT_EQ(FaultOf([] { GaussIntegral(10, SourceFunc, 0, 1); }), Fault::None);
}

// Overflows without checking; the flag it leaves is the integrand's fault.
Extended UncheckedOverflow(Extended x) {
    // volatile makes the overflow happen at run time, where it raises the flag.
    volatile Extended big = LDBL_MAX;
    return x * big * big;
}

struct FaultCase {
    const char* name;
    int n;
    TRealFunc F;
    Extended A, B;
    Fault fault;
};

// In the first row h = (3 + 1) / 2 = 2, so the first midpoint is -1 + 1 = 0. With n = 0, 3 / 0 is
// a zero divide but 0 / 0 is invalid.
const FaultCase kFaultCases[] = {
    {"midpoint on 0", 2, SourceFunc, -1, 3, Fault::ZeroDivide},
    {"no subintervals", 0, SourceFunc, 4, 7, Fault::ZeroDivide},
    {"no subintervals, empty interval", 0, SourceFunc, 4, 4, Fault::InvalidOp},
    {"e^x beyond range", 10, SourceFunc, 11000, 12000, Fault::Overflow},
    {"interval length beyond range", 10, SourceFunc, -LDBL_MAX, LDBL_MAX, Fault::Overflow},
    {"an unchecked integrand's flag", 3, UncheckedOverflow, 1, 2, Fault::Overflow},
};

// f's cases also with its kernels.
TEST(Gauss, FaultsAndTheNextCallComputesNormally) {
    const Extended clean = GaussIntegral(100, SourceFunc, 4, 7);
    for (const auto& c : kFaultCases)
        for (const bool kernels : {false, true}) {
            // The kernels compute f alone, so other integrands run only as plain functions.
            if (kernels && c.F != SourceFunc) continue;
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(kernels ? "with the kernels" : "a plain function");
            EXPECT_EQ(FaultOf([&] {
                          if (kernels)
                              GaussIntegral(c.n, SourceFuncKernels, c.A, c.B);
                          else
                              GaussIntegral(c.n, c.F, c.A, c.B);
                      }),
                      c.fault);
            EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
            // clean was computed before any fault, so equal bits show that neither flags nor
            // rounding settings carried over.
            EXPECT_TRUE(SameBits(GaussIntegral(100, SourceFunc, 4, 7), clean));
            EXPECT_TRUE(SameBits(GaussIntegral(100, SourceFuncKernels, 4, 7), clean));
        }
}

}  // namespace
