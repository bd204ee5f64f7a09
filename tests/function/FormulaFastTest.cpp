// The fast program against the checked steps, and the program's f typed as a
// formula against f itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Faults.h"
#include "function/Formula.h"
#include "function/SourceFunc.h"

namespace {

std::string Show(Extended x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", x);
    return buf;
}

Formula Parsed(const std::string& text) {
    auto result = Formula::Parse(text, false);
    if (std::holds_alternative<FormulaError>(result)) ADD_FAILURE() << "\"" << text << "\" rejected";
    return std::get<Formula>(std::move(result));
}

std::vector<Extended> Sweep(Extended a, Extended b, int n) {
    std::vector<Extended> x(n);
    for (int i = 0; i < n; ++i) x[i] = a + (b - a) * i / (n - 1);
    return x;
}

// Evaluate over `x` in blocks as a caller does: where no fault flag rose in
// a block, every value has the bits of the checked steps; where one rose,
// the block's points are rerun one by one and the checked steps fault at
// exactly those where the fast one raised a flag. Returns the points that
// fault.
int FastMatchesChecked(const Formula& f, const std::vector<Extended>& x, const char* what) {
    constexpr size_t kBlock = 256;
    std::vector<Extended> y(kBlock);
    int faults = 0;
    for (size_t start = 0; start < x.size(); start += kBlock) {
        const size_t count = std::min(kBlock, x.size() - start);
        fpu::ClearFlags();
        f.Evaluate(&x[start], y.data(), count);
        const bool rose = StatusWord() & fpu::kFaults;
        fpu::ClearFlags();
        for (size_t i = 0; i < count; ++i) {
            const Extended xi = x[start + i];
            Extended one = 0;
            bool flagged = rose;
            if (rose) {
                f.Evaluate(&xi, &one, 1);
                flagged = StatusWord() & fpu::kFaults;
                fpu::ClearFlags();
            }
            Extended checked = 0;
            const Fault fault = FaultOf([&] { checked = f(xi); });
            faults += fault != Fault::None;
            EXPECT_EQ(fault != Fault::None, flagged) << what << " at " << Show(xi);
            if (fault == Fault::None) {
                EXPECT_TRUE(SameBits(rose ? one : y[i], checked)) << what << " at " << Show(xi);
            }
        }
    }
    return faults;
}

TEST(TheProgramsFunction, BitForBitAndFaultForFault) {
    SetFloatingPointPolicy();
    const Formula f = Parsed("exp(x)/x^3-sin(x)^3");
    std::vector<Extended> x = Sweep(4, 7, 100000);
    for (Extended v : Sweep(-10, 10, 20001)) x.push_back(v);
    for (int e = -4950; e <= 4932; e += 7) {
        x.push_back(powl(10, e));
        x.push_back(-powl(10, e));
    }
    for (Extended v : {0.0L, -0.0L, 1e-200L, -1e-200L, 0x1p63L, -0x1p63L, 0x1p63L - 1024, -0x1p63L + 1024,
                       0x1p64L, -0x1p64L, 11356.0L, 11357.0L, 12000.0L, -1e2000L, -2e1644L, 1e1700L, LDBL_MAX,
                       -LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN})
        x.push_back(v);
    for (Extended xi : x) {
        Extended want = 0, got = 0;
        const Fault expected = FaultOf([&] { want = SourceFunc(xi); });
        ASSERT_EQ(FaultOf([&] { got = f(xi); }), expected) << Show(xi);
        if (expected == Fault::None) {
            ASSERT_TRUE(SameBits(got, want)) << Show(xi) << ": " << Show(got) << " vs " << Show(want);
        }
    }
    EXPECT_GT(FastMatchesChecked(f, x, "f"), 0);
}

// Every kind of step, with its operands from the stack, a slot, a constant
// (80-bit and one that is a double), x, on either side.
const char* const kFormulas[] = {
    "x+1", "x-1", "1-x", "x*3", "3/x", "x/3", "x^x", "2^x", "x^2.5", "x^-3", "x^7", "x^0", "x^2", "x^-1",
    "(x+1)^(x-1)", "1.1^(x+1)", "(x+1)^0.1", "(x+1)^0.5", "0.5^(x+1)", "0.1^(x+1)", "x^(x*2)",
    "(x+1)+0.5", "(x+1)+0.1", "(x+1)-0.5", "(x+1)-0.1", "(x+1)*0.5", "(x+1)*0.1", "(x+1)/0.5", "(x+1)/0.1",
    "0.5-(x+1)", "0.1-(x+1)", "0.5/(x+1)", "0.1/(x+1)", "0.5*(x+1)", "0.1+(x+1)",
    "x-(x*2)", "x/(x*2)", "x+(x*2)", "x*(x+1)", "(x*2)-x", "(x*2)/x", "(x+1)^x",
    "0.5", "0.1", "x", "-x", "pi", "e*x",
    "exp(x)", "ln(x)", "lg(x)", "sqrt(x)", "abs(x)", "sin(x)", "cos(x)", "tan(x)", "atan(x)",
    "exp(x)/x^3-sin(x)^3", "1/(1+25*x^2)",
    // Deeper than the registers: parked values on the left of -, / and ^,
    // and exp's and tan's extra registers with six values held.
    "(x+1)-((x+2)-((x+3)-((x+4)-((x+5)-((x+6)-((x+7)-((x+8)-(x+9))))))))",
    "(x+1)/((x+2)/((x+3)/((x+4)/((x+5)/((x+6)/((x+7)/((x+8)/(x+9))))))))",
    "(x+1)^((0.5*x)^((0.25*x)^((0.125*x)^((x*0.1)^((x*0.05)^((x*0.02)^(x*0.01)))))))",
    "sin(x)*(cos(x)*(tan(x)*(exp(x)*(ln(x)*(sqrt(x)*(atan(x)*(abs(x)*(lg(x)*(x^(x+1))))))))))",
    "(x+1)-((x+2)-((x+3)-((x+4)-((x+5)-exp(x*(tan(x)-x^(x+0.5)))))))",
};

TEST(FormulaFastProgram, MatchesTheCheckedSteps) {
    SetFloatingPointPolicy();
    std::vector<Extended> x = Sweep(-20, 20, 4001);
    for (Extended v : {0.0L, -0.0L, 1e-300L, 1e300L, -1e300L, 1e4000L, 0x1p63L, -0x1p64L, 11400.0L})
        x.push_back(v);
    for (const char* text : kFormulas) FastMatchesChecked(Parsed(text), x, text);
}

// A block of any size, the same values point by point.
TEST(FormulaFastProgram, AnyCount) {
    SetFloatingPointPolicy();
    const Formula f = Parsed("sin(x)/(x+0.5)");
    const std::vector<Extended> x = Sweep(1, 2, 1000);
    std::vector<Extended> y(x.size());
    f.Evaluate(x.data(), y.data(), x.size());
    f.Evaluate(x.data(), nullptr, 0);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_TRUE(SameBits(y[i], f(x[i])));
    // In place: each point's x is read before its result is written.
    std::vector<Extended> z = x;
    f.Evaluate(z.data(), z.data(), z.size());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_TRUE(SameBits(z[i], y[i]));
}

TEST(FormulaFastProgram, SeveralThreadsOnOneFormula) {
    const Formula f = Parsed("exp(x)/x^3-sin(x)^3+(x+1)/((x+2)/((x+3)/((x+4)/((x+5)/((x+6)/((x+7)/(x+8)))))))");
    const std::vector<Extended> x = Sweep(1, 3, 5000);
    std::vector<std::vector<Extended>> y(4, std::vector<Extended>(x.size()));
    std::vector<std::thread> threads;
    for (auto& out : y)
        threads.emplace_back([&] {
            SetFloatingPointPolicy();
            for (int round = 0; round < 4; ++round) f.Evaluate(x.data(), out.data(), x.size());
        });
    for (auto& t : threads) t.join();
    SetFloatingPointPolicy();
    for (size_t i = 0; i < x.size(); ++i)
        for (const auto& out : y) ASSERT_TRUE(SameBits(out[i], f(x[i]))) << Show(x[i]);
}

}  // namespace
