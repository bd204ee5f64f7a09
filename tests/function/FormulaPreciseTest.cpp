// A formula in many more bits: every operation against the checked extended
// evaluation, numbers as typed and e and pi as they are, the places where
// the extended steps fault left without a value, and the function values
// the windows hand on.
#include <gtest/gtest.h>

#include <string>

#include "function/Formula.h"
#include "function/SourceFunc.h"
#include "function/StudiedFunction.h"

namespace {

Formula Parsed(const std::string& text, bool decimalComma = false) {
    auto result = Formula::Parse(text, decimalComma);
    if (std::get_if<FormulaError>(&result)) ADD_FAILURE() << "\"" << text << "\" rejected";
    return std::get<Formula>(std::move(result));
}

Precise At(const Formula& f, Extended x) {
    Precise y;
    f.EvaluatePrecise(y, Precise(x));
    return y;
}

Precise Of(const char* text) {
    Precise p;
    mpfr_set_str(p.get(), text, 10, MPFR_RNDN);
    return p;
}

}  // namespace

// Each operation and function is the one the extended steps take: they
// agree to all but the model's last digits.
TEST(FormulaPrecise, AgreesWithTheExtendedSteps) {
    SetFloatingPointPolicy();
    for (const char* text : {"x+3", "x-3", "3*x", "x/3", "3/x", "-x", "x^2.5", "2^x", "x^3", "x^-2", "x^0",
                             "exp(x)", "ln(x)", "lg(x)", "sqrt(x)", "abs(-x)", "sin(x)", "cos(x)", "tan(x)",
                             "atan(x)", "arctg(x)", "tg(x)", "e^x/x^3-sin(x)^3", "(x+1)*(x-1)/(x*x+2)",
                             "((((((((x+1)*2)+3)*4)+5)*6)+7)*8)"})
        for (Extended x : {0.7L, 3.3L}) {
            const Formula f = Parsed(text);
            EXPECT_GE(AgreeingDigits(f(x), At(f, x)), 17) << text << " at " << double(x);
        }
}

// A number is the number typed, not its nearest extended; e and pi are
// theirs; the decimal comma reads as the point does.
TEST(FormulaPrecise, NumbersAsTyped) {
    EXPECT_EQ(mpfr_cmp(At(Parsed("0.1"), 5).get(), Of("0.1").get()), 0);
    EXPECT_EQ(mpfr_cmp(At(Parsed("0,1*x", true), 1).get(), Of("0.1").get()), 0);
    EXPECT_EQ(mpfr_cmp(At(Parsed("1e-3+0*x"), 2).get(), Of("0.001").get()), 0);
    Precise pi;
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    EXPECT_EQ(mpfr_cmp(At(Parsed("pi"), 0).get(), pi.get()), 0);
    EXPECT_EQ(mpfr_cmp(At(Parsed("π*1"), 0).get(), pi.get()), 0);
    Precise e;
    mpfr_set_ui(e.get(), 1, MPFR_RNDN);
    mpfr_exp(e.get(), e.get(), MPFR_RNDN);
    EXPECT_EQ(mpfr_cmp(At(Parsed("e"), 0).get(), e.get()), 0);
    // sin(pi) is tiny, not the extended pi's 1e-20.
    EXPECT_LT(std::abs(At(Parsed("sin(pi)"), 0).ToDouble()), 1e-70);
    // A whole exponent is a power, also of a negative base.
    EXPECT_EQ(At(Parsed("x^2"), -3).ToDouble(), 9);
    EXPECT_EQ(At(Parsed("x^-1"), -4).ToDouble(), -0.25);
}

// Where the extended steps fault there is no value.
TEST(FormulaPrecise, NoValueWhereTheStepsFault) {
    const struct {
        const char* text;
        Extended x;
    } cases[] = {{"1/x", 0}, {"ln(x)", 0}, {"ln(x)", -1}, {"sqrt(x)", -1}, {"x^0.5", -4},
                 {"x^-2", 0}, {"atan(1/x)", 0}, {"exp(-1/x)", 0}, {"0/x", 0},
                 // Past the extended range, where the steps overflow.
                 {"x^1024", 1e20L}, {"sin(x^1024)", 1e10L}, {"exp(x)", 12000}};
    for (const auto& c : cases) EXPECT_FALSE(At(Parsed(c.text), c.x).Finite()) << c.text;
    EXPECT_TRUE(At(Parsed("x^0"), 0).Finite());
}

// The function values: the program's f and a formula carry their precise
// evaluation, and they agree.
TEST(FormulaPrecise, StudiedFunctions) {
    const StudiedFunction formula = FormulaFunction(Parsed("e^x/x^3-sin(x)^3"));
    for (Extended x : {4.0L, 5.5L, -2.0L}) {
        Precise a, b;
        ProgramFunction().PreciseEvaluation()(a, Precise(x));
        formula.PreciseEvaluation()(b, Precise(x));
        mpfr_sub(b.get(), b.get(), a.get(), MPFR_RNDN);
        mpfr_div(b.get(), b.get(), a.get(), MPFR_RNDN);
        EXPECT_LT(std::abs(b.ToDouble()), 1e-70) << double(x);
    }
    Precise y;
    ProgramFunction().PreciseEvaluation()(y, Precise(0.0L));
    EXPECT_FALSE(y.Finite());
}
