#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Faults.h"
#include "reference/Literal.h"
#include "function/SourceFunc.h"

namespace {

TEST(SourceFunc, MatchesTheStepsBitForBit) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-60, 60);
    for (int i = 0; i < 20000; ++i) {
        Extended x = mantissa(rng) * powl(10, exponent(rng)) * ((i & 1) ? -1 : 1);
        if (x > 11000) continue;
        EXPECT_TRUE(SameBits(SourceFunc(x), literal::SourceFunc(x))) << static_cast<double>(x);
    }
    for (Extended x : {4.0L, 4.6L, 7.0L, -1.0L, 0.03L, 1e-100L, -1e100L, -0x1p63L, 1e4L, -1e1000L})
        EXPECT_TRUE(SameBits(SourceFunc(x), literal::SourceFunc(x))) << static_cast<double>(x);
}

TEST(SourceFunc, KnownValues) {
    // e^4/64 - sin^3(4)
    EXPECT_NEAR(static_cast<double>(SourceFunc(4)), 0.8530960942678787 + 0.4334586419808374, 1e-15);
    // Tiny x: far beyond the double range, finite in extended.
    const Extended tiny = SourceFunc(1e-200L);
    EXPECT_NEAR(static_cast<double>(log10l(tiny)), 600.0, 1e-9);
    // x <= -2^63: e^x is 0, the quotient -0, the sine term 0: a negative zero.
    for (Extended x : {-0x1p63L, -1e30L, -1e1400L}) {
        const Extended r = SourceFunc(x);
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(std::signbit(r)) << static_cast<double>(x);
    }
}

struct FaultCase {
    const char* name;
    Extended x;
    Fault fault;
};

const FaultCase kFaultCases[] = {
    {"x = 0", 0, Fault::ZeroDivide},
    {"x = -0", -0.0L, Fault::ZeroDivide},
    {"cube underflows to 0", 1e-2000L, Fault::ZeroDivide},
    {"e^x overflows", 11357, Fault::Overflow},
    {"x^3 overflows", -2e1644L, Fault::Overflow},
    // e^x and x^3 both overflow, so e/c is inf/inf: the first fault counts.
    {"overflow before inf/inf", 1e1700L, Fault::Overflow},
    {"x log2 e overflows", LDBL_MAX, Fault::Overflow},
};

TEST(SourceFunc, FaultsByTheFirstStepThatFaults) {
    for (const auto& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FaultOf([&] { SourceFunc(c.x); }), c.fault);
        // The next evaluation starts clean.
        EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
        EXPECT_TRUE(SameBits(SourceFunc(4), literal::SourceFunc(4)));
    }
}

}  // namespace
