#include <gtest/gtest.h>

#include <cmath>

#include "Faults.h"

namespace {

class Environment : public ::testing::Environment {
    void SetUp() override { SetFloatingPointPolicy(); }
};
// The initialiser registers the environment before main runs. googletest then owns the object, so
// nothing here deletes it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new Environment);

TEST(FaultMessages, AreTheProgramsTexts) {
    EXPECT_STREQ(EInvalidOp().what(), "Invalid floating point operation");
    EXPECT_STREQ(EZeroDivide().what(), "Floating point division by zero");
    EXPECT_STREQ(EOverflow().what(), "Floating point overflow");
    // One base for the error box to show them by.
    const Exception& e = EZeroDivide();
    EXPECT_NE(dynamic_cast<const EMathError*>(&e), nullptr);
}

struct StepCase {
    const char* name;
    Extended (*step)(Extended, Extended);
    Extended a, b;
    Fault fault;
    // Compared only when fault is None; the 0 in a faulting row is filler.
    Extended expected;
};

const StepCase kSteps[] = {
    {"5 - 3", fpu::Sub, 5, 3, Fault::None, 2},
    {"1 / 4", fpu::Div, 1, 4, Fault::None, 0.25L},
    {"1 + 2", fpu::Add, 1, 2, Fault::None, 3},
    {"3 * 7", fpu::Mul, 3, 7, Fault::None, 21},
    {"1 / 0", fpu::Div, 1, 0, Fault::ZeroDivide, 0},
    {"-1 / 0", fpu::Div, -1, 0, Fault::ZeroDivide, 0},
    {"0 / 0", fpu::Div, 0, 0, Fault::InvalidOp, 0},
    {"max + max", fpu::Add, LDBL_MAX, LDBL_MAX, Fault::Overflow, 0},
    {"-max - max", fpu::Sub, -LDBL_MAX, LDBL_MAX, Fault::Overflow, 0},
    {"1e3000 * 1e3000", fpu::Mul, 1e3000L, 1e3000L, Fault::Overflow, 0},
    {"1e4000 / 1e-4000", fpu::Div, 1e4000L, 1e-4000L, Fault::Overflow, 0},
    {"underflow is silent", fpu::Mul, 1e-3000L, 1e-3000L, Fault::None, 0},
    {"subnormal result", fpu::Div, LDBL_MIN, 4, Fault::None, LDBL_MIN / 4},
};

TEST(CheckedSteps, ComputeOrFaultAndLeaveTheEnvironmentClean) {
    for (const auto& c : kSteps) {
        SCOPED_TRACE(c.name);
        Extended r = 0;
        EXPECT_EQ(FaultOf([&] { r = c.step(c.a, c.b); }), c.fault) ;
        if (c.fault == Fault::None) {
            // Bits rather than ==, so 1e-3000 * 1e-3000 has to underflow to +0, not -0.
            EXPECT_TRUE(SameBits(r, c.expected));
        }
        EXPECT_EQ(StatusWord() & fpu::kFaults, 0) << "a fault flag stayed up";
        // The mask picks the exception masks, precision and rounding fields. 0x033F there means
        // all six exceptions masked, a 64-bit significand and rounding to nearest.
        EXPECT_EQ(ControlWord() & 0x0F3F, 0x033F) << "policy not in force";
    }
}

// Leaves the overflow flag up, as a fast step beyond the range does.
void OverflowQuietly() {
    // volatile keeps the compiler from folding the product, which would raise no flag at run time.
    volatile Extended big = LDBL_MAX;
    Extended r = big * 2;
    // Without this use of r the multiplication could be dropped as dead code.
    asm volatile("" : "+m"(r));
}

struct ProtocolCase {
    const char* name;
    bool flagOnEntry, fastOverflows, checkedFaults;
    Extended expected;  // 1: the fast result, 2: the checked one
    Fault fault;
};

TEST(FaultProtocol, RerunsCheckedOnlyWhenAFlagRoseInTheFastPart) {
    const ProtocolCase cases[] = {
        {"clean", false, false, false, 1, Fault::None},
        {"a fault in the fast part: checked", false, true, false, 2, Fault::None},
        {"the checked rerun raises", false, true, true, 0, Fault::Overflow},
        {"a flag on entry is the caller's", true, true, true, 1, Fault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.flagOnEntry) OverflowQuietly();
        Extended r = 0;
        const Fault fault = FaultOf([&] {
            // The result tells which part ran: 1 the fast one, 2 the rerun. In the last row the
            // flag is already up, so the fast part's overflow is not new and 1 comes back; a rerun
            // would have thrown.
            r = fpu::FastOrChecked(
                [&] {
                    if (c.fastOverflows) OverflowQuietly();
                    return Extended(1);
                },
                [&] { return c.checkedFaults ? fpu::Mul(LDBL_MAX, 2) : Extended(2); });
        });
        EXPECT_EQ(fault, c.fault);
        if (c.fault == Fault::None) {
            EXPECT_EQ(r, c.expected);
        }
        // A row that starts with a flag up may end with it up, and the next row or test must not
        // inherit it.
        fpu::ClearFlags();
    }
}

TEST(FaultProtocol, FlagsJoinedFromAnotherThreadCount) {
    for (uint16_t flag : {fpu::kInvalid, fpu::kZeroDivide, fpu::kOverflow}) {
        const Extended r = fpu::FastOrChecked(
            [&] {
                // Status flags belong to a thread, so a worker's fault is not seen in the caller's
                // status word. No arithmetic faults here, yet the joined flag alone must discard
                // the 1.
                fpu::JoinFlags(flag);
                return Extended(1);
            },
            [] { return Extended(2); });
        EXPECT_EQ(r, 2) << flag;
        EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
        EXPECT_EQ(ControlWord() & 0x0F3F, 0x033F);
    }
}

TEST(Exp, AgreesWithTheLibraryUpToTheRoundingOfXLog2E) {
    // y = x log2 e is rounded once, so the error grows with |y|.
    for (Extended x : {-11000.0L, -100.0L, -1.0L, -1e-10L, 0.0L, 1e-30L, 0.5L, 1.0L, 4.0L, 7.0L, 700.0L, 11350.0L}) {
        const Extended e = Exp(x), ref = expl(x);
        // For x = 700 the bound is 702 * LDBL_EPSILON, about 7.6e-17; the + 2 leaves room for
        // rounding near x = 0.
        EXPECT_LE(fabsl(e - ref) / ref, (fabsl(x) + 2) * LDBL_EPSILON) << static_cast<double>(x);
    }
    EXPECT_TRUE(SameBits(Exp(0), 1));
    EXPECT_TRUE(SameBits(Exp(1), expl(1)));
}

TEST(Exp, OverflowFaultsAndUnderflowIsZero) {
    // The largest finite value is about e^11356.5, so 11357 is just beyond it, while 11350 in the
    // test above must still compute.
    EXPECT_EQ(FaultOf([] { Exp(11357); }), Fault::Overflow);
    EXPECT_EQ(FaultOf([] { Exp(1e4000L); }), Fault::Overflow);
    // x log2 e itself overflows: an overflow, not the invalid inf - round(inf).
    EXPECT_EQ(FaultOf([] { Exp(LDBL_MAX); }), Fault::Overflow);
    // e^-12000 is about 2^-17312, below the smallest subnormal 2^-16445.
    EXPECT_EQ(Exp(-12000), 0);
    EXPECT_EQ(Exp(-1e4000L), 0);
}

TEST(Sin, IsZeroFromTwoToTheSixtyThreeOn) {
    const Extended big = 0x1p63L;
    EXPECT_TRUE(SameBits(Sin(big), 0.0L));
    EXPECT_TRUE(SameBits(Sin(-big), 0.0L));
    EXPECT_TRUE(SameBits(Sin(1e4000L), 0.0L));
    // The neighbour below 2^63 is 2^63 - 0.5, which must still get a real sine.
    EXPECT_NE(Sin(nextafterl(big, 0)), 0);
    EXPECT_TRUE(SameBits(Sin(0), 0));
    EXPECT_NEAR(static_cast<double>(Sin(1)), 0.8414709848078965, 1e-16);
    EXPECT_NEAR(static_cast<double>(Sin(-4)), 0.7568024953079282, 1e-16);
}

TEST(ToDouble, OverflowsOnlyBeyondTheDoubleRange) {
    EXPECT_EQ(ToDouble(1.5L), 1.5);
    EXPECT_EQ(ToDouble(DBL_MAX), DBL_MAX);
    EXPECT_EQ(ToDouble(-1e-400L), -0.0);
    // -0.0 == 0.0, so the comparison above passes for either sign; this one shows that underflow
    // keeps it.
    EXPECT_TRUE(std::signbit(ToDouble(-1e-400L)));
    EXPECT_EQ(FaultOf([] { ToDouble(1e309L); }), Fault::Overflow);
    EXPECT_EQ(FaultOf([] { ToDouble(-1e600L); }), Fault::Overflow);
    EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
}

}  // namespace
