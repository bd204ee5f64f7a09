// What a formula computes, and how it faults: against the same steps
// written in C++, the program's Exp and Sin, and the unit's constants.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "Faults.h"
#include "function/Formula.h"
#include "numerics/Chebyshev.h"

namespace {

// 21 significant digits tell any two extended values apart, so a mismatch in the last bit still
// shows as two different numbers.
std::string Show(Extended x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", x);
    return buf;
}

Formula Parsed(const std::string& text, bool decimalComma = false) {
    auto result = Formula::Parse(text, decimalComma);
    if (auto* e = std::get_if<FormulaError>(&result))
        ADD_FAILURE() << "\"" << text << "\" rejected: kind " << static_cast<int>(e->kind) << " at " << e->position;
    // ADD_FAILURE only records the rejection and goes on. For a rejected text std::get then
    // throws, which ends the test instead of handing back a formula that does not exist.
    return std::get<Formula>(std::move(result));
}

// A formula and the same computation in C++. The lambda must keep the order and grouping of the
// operations, since the results are compared bit for bit and another grouping may round
// differently.
struct ValueCase {
    const char* name;
    const char* text;
    std::function<Extended(Extended)> expected;  // the same steps in C++
    bool decimalComma = false;
};

class FormulaComputes : public ::testing::TestWithParam<ValueCase> {
protected:
    // Precision and rounding come from the control word, so the policy must be in place before
    // either side computes anything.
    void SetUp() override { SetFloatingPointPolicy(); }
};

TEST_P(FormulaComputes, TheStepsAsWritten) {
    const ValueCase& c = GetParam();
    const Formula f = Parsed(c.text, c.decimalComma);
    // The samples are all positive, and the table relies on it: the Abs row expects x itself, and
    // GeneralPower takes the logarithm of x. A negative or zero sample would break those rows.
    for (Extended x : {0.75L, 1.5L, 2.0L, 3.1L, 0.3L}) {
        const Extended want = c.expected(x);
        EXPECT_TRUE(SameBits(f(x), want)) << c.text << " at " << Show(x) << ": " << Show(f(x)) << ", expected " << Show(want);
    }
    // Flags are sticky, so one look after the loop covers all five samples.
    EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
}

// ln x as the unit computes it: ln 2 log2 x.
Extended UnitLn(Extended x) {
    Extended l;
    // fyl2x computes st(1) * log2(st) and pops. After the two loads ln 2 is on top, so fxch is
    // needed to bring x there; without it the result would be x * log2(ln 2). The final fstpt
    // empties the stack again, and the clobbers tell the compiler that two registers were used.
    asm("fldt %1\n\tfldln2\n\tfxch\n\tfyl2x\n\tfstpt %0" : "=m"(l) : "m"(x) : "st", "st(1)");
    return l;
}

// More digits than a 64-bit significand holds, so e is rounded once, by the conversion. A literal
// without the L suffix would already have been cut to double.
const Extended kE = strtold("2.71828182845904523536028747135266249775724709", nullptr);

// The rows fix how a value is reached as well as what it is. Whole powers are products taken from
// the left: x^7 is six multiplications, as squaring could round differently. A negative one is a
// single reciprocal at the end, and other exponents go through Exp and the logarithm. Powers group
// from the right, so 2^3^2 is 2^9 = 512, not 64. Constants need the L suffix, since 0.1 as a
// double differs from 0.1L.
const ValueCase kValues[] = {
    {"Cube", "x^3", [](Extended x) { return (x * x) * x; }},
    {"CubeAsProducts", "x*x*x", [](Extended x) { return (x * x) * x; }},
    {"Seventh", "x^7", [](Extended x) { return (((((x * x) * x) * x) * x) * x) * x; }},
    {"NegativePower", "x^-2", [](Extended x) { return 1 / (x * x); }},
    {"NegativePowerInParentheses", "x^(-3)", [](Extended x) { return 1 / ((x * x) * x); }},
    {"ReciprocalPower", "x^-1", [](Extended x) { return 1 / x; }},
    {"ZeroPower", "x^0", [](Extended) { return Extended(1); }},
    {"FirstPower", "x^1", [](Extended x) { return x; }},
    {"ConstantIntegerExponent", "x^(1+1)", [](Extended x) { return x * x; }},
    {"GeneralPower", "x^2.5", [](Extended x) { return Exp(2.5L * UnitLn(x)); }},
    {"MinusBeforePower", "-x^2", [](Extended x) { return -(x * x); }},
    {"PowerFromTheRight", "2^3^2", [](Extended) { return Extended(512); }},
    {"PowerOfMinus", "(-x)^2", [](Extended x) { return (-x) * (-x); }},
    {"Runge", "1/(1+25*x^2)", [](Extended x) { return 1 / (1 + 25 * (x * x)); }},
    {"LeftToRight", "x-1-x/3", [](Extended x) { return (x - 1) - x / 3; }},
    {"Precedence", "1+x*2-x/4", [](Extended x) { return (1 + x * 2) - x / 4; }},
    {"ConstantOnTheLeft", "0.1-x*x", [](Extended x) { return 0.1L - x * x; }},
    {"ConstantDivided", "0.1/(x+1)", [](Extended x) { return 0.1L / (x + 1); }},
    {"DoubleConstantDivided", "0.5/(x+1)", [](Extended x) { return 0.5L / (x + 1); }},
    {"XOnTheLeft", "x-(x*3)", [](Extended x) { return x - x * 3; }},
    {"XDividedBy", "x/(x+0.1)", [](Extended x) { return x / (x + 0.1L); }},
    {"DividedByX", "(x+1)/x", [](Extended x) { return (x + 1) / x; }},
    {"MinusX", "(x*x)-x", [](Extended x) { return x * x - x; }},
    {"UnaryPlus", "+x-+1", [](Extended x) { return x - 1; }},
    {"DoubleMinus", "2--x", [](Extended x) { return 2 - -x; }},
    {"NumbersFolded", "x*(2/3)", [](Extended x) { return x * (2.0L / 3.0L); }},
    {"DecimalComma", "2,5e3*x+,5", [](Extended x) { return 2500 * x + 0.5L; }, true},
    {"PointWithDecimalComma", "1.5*x", [](Extended x) { return 1.5L * x; }, true},
    {"Exponents", "1e-3*x+2E+2", [](Extended x) { return 1e-3L * x + 200; }},
    {"Underflow", "x+1e-5000", [](Extended x) { return x + 0; }},
    {"Subnormal", "1e-4940*x", [](Extended x) { return 1e-4940L * x; }},
    {"Pi", "pi*x", [](Extended x) { return UnitPi() * x; }},
    {"PiLetter", "\xCF\x80*x", [](Extended x) { return UnitPi() * x; }},
    {"E", "e+x", [](Extended x) { return kE + x; }},
    {"EPower", "e^x", [](Extended x) { return Exp(x * UnitLn(kE)); }},
    {"Exp", "exp(x)", [](Extended x) { return Exp(x); }},
    {"Sin", "sin(x)", [](Extended x) { return Sin(x); }},
    {"SinCubed", "sin(x)^3", [](Extended x) { return (Sin(x) * Sin(x)) * Sin(x); }},
    {"Sqrt", "sqrt(x+1)", [](Extended x) { return sqrtl(x + 1); }},
    {"Abs", "abs(-x)", [](Extended x) { return x; }},
    {"CaseInsensitive", "SIN(X)+Exp(x)*PI", [](Extended x) { return Sin(x) + Exp(x) * UnitPi(); }},
    {"UnicodeOperators", "2\xC2\xB7x\xE2\x88\x92x\xC3\x97x\xC3\xB7" "3", [](Extended x) { return 2 * x - (x * x) / 3; }},
    {"CyrillicX", "\xD1\x85+\xD0\xA5", [](Extended x) { return x + x; }},
    {"Spaces", " ( x + 1 ) * \t2 ", [](Extended x) { return (x + 1) * 2; }},
    // More operands waiting than there are registers: the fast program parks
    // some in memory; each left operand is still the left one.
    {"DeepDifferences", "(x+1)-((x+2)-((x+3)-((x+4)-((x+5)-((x+6)-((x+7)-((x+8)-(x+9))))))))", [](Extended x) {
         // Eight left operands wait while x+9 is computed, nine values for eight registers. The
         // signs alternate, so the result is x + 5 but for rounding, 7 at x = 2; an operand
         // swapped on its way through memory would change it.
         return (x + 1) - ((x + 2) - ((x + 3) - ((x + 4) - ((x + 5) - ((x + 6) - ((x + 7) - ((x + 8) - (x + 9))))))));
     }},
    {"DeepQuotients", "(x+1)/((x+2)/((x+3)/((x+4)/((x+5)/((x+6)/((x+7)/((x+8)/(x+9))))))))", [](Extended x) {
         // The same nesting with division, where a swapped pair gives the reciprocal of that
         // quotient.
         return (x + 1) / ((x + 2) / ((x + 3) / ((x + 4) / ((x + 5) / ((x + 6) / ((x + 7) / ((x + 8) / (x + 9))))))));
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, FormulaComputes, ::testing::ValuesIn(kValues),
                         [](const auto& info) { return std::string(info.param.name); });

// ln, lg, cos, tan and atan are the unit's instructions; their values near
// those of the C library's.
TEST(FormulaFunctions, NearTheLibrary) {
    SetFloatingPointPolicy();
    const struct {
        const char* text;
        // The x^0.5 row is set against sqrtl although it goes through the logarithm and Exp, which
        // is why it belongs among the near values and not the exact ones.
        Extended (*library)(Extended);
    } functions[] = {{"ln(x)", logl}, {"lg(x)", log10l}, {"cos(x)", cosl}, {"tan(x)", tanl},
                     {"tg(x)", tanl}, {"atan(x)", atanl}, {"arctg(x)", atanl}, {"x^0.5", sqrtl}};
    for (const auto& fn : functions) {
        const Formula f = Parsed(fn.text);
        for (Extended x : {0.1L, 0.75L, 1.0L, 2.5L, 10.0L}) {
            const Extended want = fn.library(x);
            // The first term allows a relative error of four epsilons. It vanishes where the true
            // value is 0, as for ln 1, and LDBL_MIN keeps the bound above zero there.
            EXPECT_LE(fabsl(f(x) - want), 4 * LDBL_EPSILON * fabsl(want) + LDBL_MIN) << fn.text << " at " << Show(x);
        }
    }
}

// Where the unit cannot reduce the argument (|x| >= 2^63) sin, cos and tan
// give their values at 0.
TEST(FormulaFunctions, WideArgumentsGiveTheValuesAtZero) {
    SetFloatingPointPolicy();
    for (Extended x : {0x1p63L, -0x1p63L, 1e30L, -1e4000L}) {
        // Zero compares equal to minus zero, so the sign of the result is left open.
        EXPECT_EQ(Parsed("sin(x)")(x), 0);
        EXPECT_EQ(Parsed("cos(x)")(x), 1);
        EXPECT_EQ(Parsed("tan(x)")(x), 0);
    }
}

// A formula, one argument and the fault that evaluation must end in; Fault::None marks a value
// without a fault.
struct FaultCase {
    const char* name;
    const char* text;
    Extended x;
    Fault fault;
};

class FormulaFaults : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override { SetFloatingPointPolicy(); }
};

TEST_P(FormulaFaults, AtTheFirstStepThatFaults) {
    const FaultCase& c = GetParam();
    const Formula f = Parsed(c.text);
    // Calling the formula reports the first fault in the order of evaluation, so the kind is
    // compared, not just the presence of one.
    EXPECT_EQ(FaultOf([&] { f(c.x); }), c.fault) << c.text;
    // As fpu::Raise leaves the unit: flags clear, the policy in place.
    EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
    // The mask picks the exception masks, precision control and rounding control. 0x033F means all
    // six exceptions masked, 64-bit precision and rounding to nearest.
    EXPECT_EQ(ControlWord() & 0x0F3F, 0x033F);
    // The fast program raises a fault flag exactly then.
    Extended y;
    // Needed because the flags are sticky: one left from before would pass for a fault of this
    // evaluation.
    fpu::ClearFlags();
    f.Evaluate(&c.x, &y, 1);
    // Only whether some flag is up is compared. Flags gather over all steps, so they cannot tell
    // which fault came first.
    EXPECT_EQ((StatusWord() & fpu::kFaults) != 0, c.fault != Fault::None) << c.text;
    fpu::ClearFlags();
}

// Several rows exist for the order of steps. sqrt(-1)+ln(x) at 0 must be an invalid operation and
// the swapped sum a division by zero, so folding constants may not move a fault. The base of
// (1/x)^0 is still evaluated. Whole exponents are products up to 1024; x^1025 takes the logarithm,
// so -1 is invalid there although products would give -1.
const FaultCase kFaults[] = {
    {"DivisionByZero", "1/x", 0, Fault::ZeroDivide},
    {"LnOfZero", "ln(x)", 0, Fault::ZeroDivide},
    {"LgOfZero", "lg(x)", 0, Fault::ZeroDivide},
    {"LnOfNegative", "ln(x)", -1, Fault::InvalidOp},
    {"SqrtOfNegative", "sqrt(x)", -1, Fault::InvalidOp},
    {"ZeroByZero", "x/x", 0, Fault::InvalidOp},
    {"ConstantZeroByZero", "0/0", 1, Fault::InvalidOp},
    {"ConstantDivisionByZero", "1/0+x", 1, Fault::ZeroDivide},
    {"ExpOverflow", "exp(x)", 20000, Fault::Overflow},
    {"ProductOverflow", "x*x", 1e3000L, Fault::Overflow},
    {"ConstantOverflow", "10^5000", 1, Fault::Overflow},
    {"LnBeforeSqrt", "ln(x)+sqrt(-1)", 0, Fault::ZeroDivide},
    {"SqrtBeforeLn", "sqrt(-1)+ln(x)", 0, Fault::InvalidOp},
    {"LeftOperandFirst", "1/x+0/x", 0, Fault::ZeroDivide},
    {"ExponentBeforePower", "x^(1/x)", 0, Fault::ZeroDivide},
    {"CubeRootOfNegative", "x^(1/3)", -8, Fault::InvalidOp},
    {"FractionalPowerOfZero", "x^0.5", 0, Fault::ZeroDivide},
    {"NegativePowerOfZero", "x^-2", 0, Fault::ZeroDivide},
    {"ZeroToTheZero", "x^0", 0, Fault::None},
    {"BaseFaultsBeforeZeroPower", "(1/x)^0", 0, Fault::ZeroDivide},
    {"PowerOverflow", "x^1024", 1e10L, Fault::Overflow},
    {"LargeIntegerPowerIsGeneral", "x^1025", -1, Fault::InvalidOp},
    {"F_AtZero", "exp(x)/x^3-sin(x)^3", 0, Fault::ZeroDivide},
    {"F_ExpOverflow", "exp(x)/x^3-sin(x)^3", 12000, Fault::Overflow},
    {"F_CubeOverflow", "exp(x)/x^3-sin(x)^3", -1e2000L, Fault::Overflow},
    {"F_Clean", "exp(x)/x^3-sin(x)^3", 4, Fault::None},
};

INSTANTIATE_TEST_SUITE_P(Table, FormulaFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading leaves the caller's flags and control word as they were, though
// reading and folding numbers may raise flags.
TEST(FormulaReader, LeavesTheUnitAsItWas) {
    SetFloatingPointPolicy();
    // Each of these texts strains reading or folding: overflow, underflow, division by zero, 0/0
    // and a negative power. A constant that faults is no reading error; the fault belongs to
    // evaluation.
    for (const char* text : {"10^5000+x", "1e-5000*x", "1/0", "0/0", "x^-1"}) {
        fpu::ClearFlags();
        Formula::Parse(text, false);
        EXPECT_EQ(StatusWord() & fpu::kFaults, 0) << text;
    }
    // The other direction: a flag the caller already had must survive, and the overflow from
    // folding 10^5000 must not join it.
    fpu::JoinFlags(fpu::kInvalid);
    Formula::Parse("10^5000", false);
    EXPECT_EQ(StatusWord() & fpu::kFaults, fpu::kInvalid);
    fpu::ClearFlags();
    EXPECT_EQ(ControlWord() & 0x0F3F, 0x033F);
}

}  // namespace
