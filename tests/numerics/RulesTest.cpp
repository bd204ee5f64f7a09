// The composite rules beside the program's: each against its step-by-step
// form in reference/, the same bits and the same fault at the same place on
// every number of threads and with both kinds of kernels; where each
// evaluates; the orders they show.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "Faults.h"
#include "function/Formula.h"
#include "function/SourceFunc.h"
#include "function/StudiedFunction.h"
#include "numerics/ConvergenceTable.h"
#include "numerics/Gauss_Krist_3.h"
#include "numerics/Parallel.h"
#include "numerics/Rules.h"
#include "reference/Literal.h"
#include "reference/Rules.h"

namespace {

struct RuleCase {
    const char* name;
    const QuadratureRule& rule;
    Extended (*reference)(int, RealFunction, Extended, Extended);
};
const RuleCase kRules[] = {
    {"midpoint", kMidpointRule, literal::MidpointIntegral},
    {"trapezoid", kTrapezoidRule, literal::TrapezoidIntegral},
    {"Simpson", kSimpsonRule, literal::SimpsonIntegral},
    {"two-point Gauss", kGauss2Rule, literal::Gauss2Integral},
};

Formula Parsed(const std::string& text) {
    auto result = Formula::Parse(text, false);
    if (std::holds_alternative<FormulaError>(result)) ADD_FAILURE() << "\"" << text << "\" rejected";
    return std::get<Formula>(std::move(result));
}

class WorkersKept {
public:
    ~WorkersKept() { SetWorkerCount(count_); }

private:
    const int count_ = WorkerCount();
};

constexpr int kThreadCounts[] = {1, 2, 3, 8};

// 2^-13 wide subintervals over 16 units: A chosen so that the midpoint, or
// the left end, of subinterval k is exactly 0.
constexpr Extended kStep = 0x1p-13L;
constexpr Extended MidpointAt(int k) { return -(k + 0.5L) * kStep; }
constexpr Extended EndAt(int k) { return -k * kStep; }

constexpr Fault N = Fault::None, Z = Fault::ZeroDivide, O = Fault::Overflow, I = Fault::InvalidOp;

struct Case {
    const char* name;
    int n;
    Extended A, B;
    // For f, by rule as in kRules, then the program's rule.
    Fault faults[5] = {N, N, N, N, N};
};

const Case kCases[] = {
    {"defaults", 100, 4, 7},
    {"many blocks", 100000, 4, 7},
    {"one subinterval", 1, 4, 7},
    {"reversed", 50001, 7, 4},
    {"across 0, no node on it", 7001, -1, 2.5L},
    {"empty interval", 10, 3, 3},
    {"tiny values", 5000, 1e-30L, 2e-30L},
    {"negative values across 2^62", 100000, -0x1p64L, -0x1p60L},
    // The pole at an end: the rules that take F(A) or F(B) fault there.
    {"A = 0", 10, 0, 1, {N, Z, Z, N, N}},
    {"B = 0", 3000, -1, 0, {N, Z, Z, N, N}},
    // An inner end on 0: the trapezoid and Simpson's rule meet it.
    {"inner end on 0", 2, -1, 1, {N, Z, Z, N, N}},
    {"inner end on 0 in a middle block", 131072, EndAt(40000), EndAt(40000) + 16, {N, Z, Z, N, N}},
    {"inner end on 0 in the last pass", 131072, EndAt(131071), EndAt(131071) + 16, {N, Z, Z, N, N}},
    // A midpoint on 0: the midpoint rule, Simpson's and the program's.
    {"midpoint on 0", 1, -1, 1, {Z, N, Z, N, Z}},
    {"midpoint on 0 in a middle block", 131072, MidpointAt(40000), MidpointAt(40000) + 16, {Z, N, Z, N, Z}},
    {"midpoint on 0 in the last subinterval", 131072, MidpointAt(131071), MidpointAt(131071) + 16, {Z, N, Z, N, Z}},
    {"e^x overflows late", 100000, 11000, 11400, {O, O, O, O, O}},
    {"e^x overflows at B only", 10, 11350, 11356.55L, {N, O, O, N, N}},
    {"no subintervals", 0, 4, 7, {Z, Z, Z, Z, Z}},
    {"no subintervals, empty interval", 0, 4, 4, {I, I, I, I, I}},
    {"negative count", -5, 4, 7},
};

// The integral or the fault, and the fault's name for the messages.
struct Outcome {
    Extended value = 0;
    Fault fault = Fault::None;
};
template <class Run>
Outcome Of(const Run& run) {
    Outcome o;
    o.fault = FaultOf([&] { o.value = run(); });
    return o;
}
void ExpectSame(const Outcome& got, const Outcome& want) {
    EXPECT_EQ(FaultName(got.fault), std::string(FaultName(want.fault)));
    EXPECT_TRUE(SameBits(got.value, want.value))
        << static_cast<double>(got.value) << " vs " << static_cast<double>(want.value);
}

// Each rule for f, plain and with its kernels on each number of threads,
// and for a formula, against the rule done step by step; the faults where
// each rule evaluates at the pole. A test per case, so that they run side
// by side.
class RuleSteps : public testing::TestWithParam<Case> {};

TEST_P(RuleSteps, EqualTheirStepsBitForBit) {
    const WorkersKept kept;
    const StudiedFunction formula = FormulaFunction(Parsed("exp(x)/x^3-sin(x)^3"));
    const StudiedFunction runge = FormulaFunction(Parsed("1/(1+25*x^2) + 1/x"));
    const Case& c = GetParam();
    {
        for (std::size_t r = 0; r < std::size(kRules); ++r) {
            const RuleCase& rule = kRules[r];
            SCOPED_TRACE(rule.name);
            const Outcome want = Of([&] { return rule.reference(c.n, literal::SourceFunc, c.A, c.B); });
            EXPECT_EQ(FaultName(want.fault), std::string(FaultName(c.faults[r])));
            ExpectSame(Of([&] { return RuleIntegral(rule.rule, c.n, SourceFunc, c.A, c.B); }), want);
            // A formula with the same pole, typed: the same steps.
            const Outcome typed = Of([&] { return rule.reference(c.n, runge, c.A, c.B); });
            for (const int threads : kThreadCounts) {
                SCOPED_TRACE(testing::Message() << threads << " threads");
                SetWorkerCount(threads);
                ExpectSame(Of([&] { return RuleIntegral(rule.rule, c.n, SourceFuncKernels, c.A, c.B); }), want);
                ExpectSame(Of([&] { return RuleIntegral(rule.rule, c.n, formula.Kernels(), c.A, c.B); }), want);
                ExpectSame(Of([&] { return RuleIntegral(rule.rule, c.n, runge.Kernels(), c.A, c.B); }), typed);
            }
            EXPECT_EQ(StatusWord() & fpu::kFaults, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleSteps, testing::ValuesIn(kCases), [](const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// The program's rule as data, run by the same machinery as the others, is
// GaussIntegral bit for bit and fault for fault; the rule value runs
// GaussIntegral itself.
TEST(Rules, TheProgramsRuleAsData) {
    const WorkersKept kept;
    QuadratureRule steps = kGauss3Rule;
    steps.own = nullptr;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Outcome want = Of([&] { return literal::GaussIntegral(c.n, literal::SourceFunc, c.A, c.B); });
        EXPECT_EQ(FaultName(want.fault), std::string(FaultName(c.faults[4])));
        ExpectSame(Of([&] { return RuleIntegral(steps, c.n, SourceFunc, c.A, c.B); }), want);
        for (const int threads : {1, 8}) {
            SetWorkerCount(threads);
            ExpectSame(Of([&] { return RuleIntegral(steps, c.n, SourceFuncKernels, c.A, c.B); }), want);
            ExpectSame(Of([&] { return RuleIntegral(kGauss3Rule, c.n, SourceFuncKernels, c.A, c.B); }), want);
        }
    }
}

std::vector<Extended> g_calls;
Extended Recorded(Extended x) {
    g_calls.push_back(x);
    return 1;
}

// F is called where and in the order the steps say, as many times as the
// rule counts; the ends exactly by the rules that take them, every other
// point inside.
TEST(Rules, EvaluateInTheirStepOrder) {
    const Extended A = 0.1L, B = 2.3L;
    for (const RuleCase& rule : kRules)
        for (const int n : {1, 2, 7}) {
            SCOPED_TRACE(rule.name);
            SCOPED_TRACE(n);
            g_calls.clear();
            rule.reference(n, Recorded, A, B);
            const std::vector<Extended> steps = g_calls;
            g_calls.clear();
            RuleIntegral(rule.rule, n, Recorded, A, B);
            ASSERT_EQ(g_calls.size(), steps.size());
            EXPECT_EQ(int64_t(g_calls.size()), RuleEvaluations(rule.rule, n));
            for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_TRUE(SameBits(g_calls[i], steps[i])) << i;
            const bool ends = rule.rule.ends != 0;
            std::size_t i = 0;
            if (ends) {
                EXPECT_TRUE(SameBits(g_calls[0], A) && SameBits(g_calls[1], B));
                i = 2;
            }
            for (; i < g_calls.size(); ++i) EXPECT_TRUE(g_calls[i] > A && g_calls[i] < B) << i;
        }
    // Integrand 1: each rule gives B - A.
    for (const RuleCase& rule : kRules)
        EXPECT_NEAR(static_cast<double>(RuleIntegral(rule.rule, 9, Recorded, A, B)), 2.2, 1e-15) << rule.name;
}

// The observed order on [4, 7], log2 of the ratio of successive differences
// as the convergence table forms it: 2, 2, 4, 4 and 6 for the program's
// rule, before rounding or its ten-digit node take over.
TEST(Rules, ObservedOrdersOnTheDefaultInterval) {
    const std::vector<std::pair<const QuadratureRule*, std::vector<int>>> cases = {
        {&kMidpointRule, {16, 32, 64, 128, 256, 512}},
        {&kTrapezoidRule, {16, 32, 64, 128, 256, 512}},
        {&kSimpsonRule, {16, 32, 64, 128, 256}},
        {&kGauss2Rule, {16, 32, 64, 128, 256}},
        {&kGauss3Rule, {4, 8, 16}},
    };
    for (const auto& [rule, steps] : cases) {
        std::vector<ConvergenceRow> rows;
        for (const int M : steps)
            rows.push_back(MakeRow(rows, M, RuleIntegral(*rule, M, SourceFuncKernels, 4, 7), {}, std::nullopt,
                                   rule->order));
        for (std::size_t k = 2; k < rows.size(); ++k) {
            ASSERT_TRUE(rows[k].order);
            EXPECT_EQ(std::lround(static_cast<double>(*rows[k].order)), rule->order)
                << "order " << rule->order << ", M = " << rows[k].M << ": " << static_cast<double>(*rows[k].order);
        }
        // Runge's estimate divides by 2^order - 1.
        ASSERT_TRUE(rows[1].runge);
        EXPECT_TRUE(SameBits(*rows[1].runge, *rows[1].difference / Extended((1 << rule->order) - 1)));
    }
}

}  // namespace
