// Chebyshev nodes against the steps as written, one extended operation
// each, and the place a fault ends them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "Faults.h"
#include "numerics/Chebyshev.h"
#include "function/SourceFunc.h"

namespace {

// pi rounded to 64 bits, to nearest.
constexpr Extended kPi = 3.14159265358979323846264338327950288L;

// k := (2i + 1) pi, k / (2n), fcos, h2 := (B - A) / 2, c := (A + B) / 2,
// x := h2 t + c, every step stored before the next.
Extended NodeStepByStep(Extended A, Extended B, int n, int i) {
    volatile Extended pi;
    asm volatile("fldpi" : "=t"(pi));
    volatile Extended k = Extended(2 * i + 1) * pi;
    volatile Extended q = k / Extended(2 * n);
    Extended t = q;
    asm volatile("fcos" : "+t"(t));
    volatile Extended stored = t;
    volatile Extended h2 = (B - A) / 2;
    volatile Extended c = (A + B) / 2;
    volatile Extended product = h2 * stored;
    volatile Extended x = product + c;
    return x;
}

TEST(Chebyshev, TheUnitsPiIsPiToNearest) { EXPECT_TRUE(SameBits(UnitPi(), kPi)); }

TEST(Chebyshev, NodesAreTheStepByStepOnes) {
    struct Case {
        Extended A, B;
        int n;
    };
    const Case cases[] = {{4, 7, 2}, {4, 7, 6}, {4, 7, 25}, {4, 7, 50}, {-1, 1, 7}, {-3, -0.5L, 50}, {7, 4, 13},
                          {1e-300L, 3e-300L, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << double(c.A) << " " << double(c.B) << " n=" << c.n);
        TNodeArray X{}, Y{};
        MakeChebyshevNodes(SourceFunc, c.A, c.B, c.n, X, Y);
        for (int i = 0; i < c.n; ++i) {
            EXPECT_TRUE(SameBits(X[size_t(i)], NodeStepByStep(c.A, c.B, c.n, i))) << i;
            EXPECT_TRUE(SameBits(Y[size_t(i)], SourceFunc(X[size_t(i)]))) << i;
            // Within the interval, from its right end to its left.
            EXPECT_LE(X[size_t(i)], std::max(c.A, c.B));
            EXPECT_GE(X[size_t(i)], std::min(c.A, c.B));
            if (i > 0 && c.A < c.B) {
                EXPECT_LT(X[size_t(i)], X[size_t(i - 1)]);
            }
        }
        // Beyond n nothing is written.
        for (int i = c.n; i < MaxNodes; ++i) EXPECT_EQ(X[size_t(i)], 0);
        EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
    }
}

// The cosines themselves: cos((2i + 1) pi / (2n)), to a few units in the
// last place away from the zero at pi / 2.
TEST(Chebyshev, CosinesAreThoseOfTheFormula) {
    for (int n : {2, 9, 50})
        for (int i = 0; i < n; ++i) {
            const Extended t = UnitCos(Extended(2 * i + 1) * kPi / Extended(2 * n));
            EXPECT_NEAR(double(t), std::cos((2 * i + 1) * M_PI / (2 * n)), 1e-15) << n << " " << i;
        }
}

// Divides by zero beyond 5.
Extended Faulting(Extended x) { return x > 5 ? fpu::Div(1, 0) : x; }

TEST(Chebyshev, AFaultInANodeOrASampleEndsThere) {
    struct Case {
        const char* name;
        TRealFunc F;
        Extended A, B;
        Fault fault;
    };
    const Case cases[] = {
        {"B - A beyond range", SourceFunc, -LDBL_MAX, LDBL_MAX, Fault::Overflow},
        {"A + B beyond range", SourceFunc, LDBL_MAX, LDBL_MAX, Fault::Overflow},
        {"e^x beyond range at the first node", SourceFunc, 11350, 11400, Fault::Overflow},
        {"a sample faults", Faulting, 0, 5.5L, Fault::ZeroDivide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNodeArray X{}, Y{};
        X[1] = Y[1] = 42;
        EXPECT_EQ(FaultOf([&] { MakeChebyshevNodes(c.F, c.A, c.B, 6, X, Y); }), c.fault);
        EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
        // The first node faulted: nothing after it was written.
        EXPECT_EQ(X[1], 42);
        EXPECT_EQ(Y[1], 42);
    }
    // Within [1, 5] every sample passes.
    TNodeArray X{}, Y{};
    MakeChebyshevNodes(Faulting, 1, 5, 6, X, Y);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(SameBits(Y[size_t(i)], X[size_t(i)]));
}

}  // namespace
