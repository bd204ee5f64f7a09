#pragma once
// A function of x typed as a formula: read once into a flat program, then
// evaluated one checked step at a time or at full speed over many points,
// with the bits and faults of the number model (numerics/Extended.h). The
// language is described in the README ("Formulas").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "numerics/Extended.h"
#include "numerics/Precise.h"

struct FormulaError {
    enum class Kind {
        Empty,                      // nothing but spaces
        UnexpectedCharacter,        // a character outside the language (also a byte that is not UTF-8)
        UnknownName,                // a name that is neither x, a constant nor a function
        MissingOperand,             // an operator or the end where an operand should be
        MissingOpenParenthesis,     // a ')' with no '('
        MissingCloseParenthesis,    // a '(' never closed; the position is that of the '('
        MissingFunctionParenthesis, // a function name not followed by '('; `token` is the name
        ImplicitProduct,            // "2x", "x(", ")(": two operands with no operator; the second one's position
        NumberOutOfRange,           // a number beyond the extended range
        TooLong,                    // more than Formula::kMaxLength characters
        TooDeep,                    // parentheses nested deeper than Formula::kMaxDepth
        TooManyPending,             // more than Formula::kMaxDepth operations waiting for their operands at once
    };
    Kind kind;
    int position;       // 1-based, in characters (Unicode code points) of the text
    std::string token;     // the offending name, number or character, UTF-8 (may be empty)
    std::string previous;  // ImplicitProduct: the token before `token`, the end of the first operand
};

namespace formula {
// One step of the checked program; Program.h.
struct Instr;
// One step of the fast program; Program.h, Fast.cpp.
struct Step;
// One step of the precise program; Program.h, Precise.cpp.
struct PreciseStep;
}  // namespace formula

class Formula {
public:
    static constexpr int kMaxLength = 10000;  // characters
    static constexpr int kMaxDepth = 200;     // nested parentheses, or operations waiting at once

    // `text` UTF-8. `decimalComma`: the user's decimal separator is the
    // comma, so "1,5" is 1.5 (the point is always accepted too).
    static std::variant<Formula, FormulaError> Parse(std::string_view text, bool decimalComma);

    // One checked extended step after another in evaluation order (operands
    // before their operation, left before right); throws EInvalidOp,
    // EZeroDivide or EOverflow at the first step that faults, through
    // fpu::Raise.
    Extended operator()(Extended x) const;

    // y[i] = f(x[i]) for i < count, unchecked: the same bits as operator()
    // wherever that does not fault. No status reads, no flag clearing: the
    // caller reads the flags around the call (fpu::FastOrChecked) and reruns
    // checked where a fault flag rose. No allocation; any count; y may be
    // x; safe to call from several threads at once on the same Formula.
    // Needs the policy in force on the calling thread (SetFloatingPointPolicy).
    void Evaluate(const Extended* x, Extended* y, std::size_t count) const;

    // y := f(x) in kPreciseBits, the numbers as typed, e and pi as they are;
    // NaN from the first step without a finite value or past the extended
    // range, where the checked steps would fault. Safe to call from several
    // threads at once.
    void EvaluatePrecise(Precise& y, const Precise& x) const;

    // As typed.
    const std::string& Text() const { return text_; }

    Formula(const Formula&);
    Formula(Formula&&) noexcept;
    Formula& operator=(const Formula&);
    Formula& operator=(Formula&&) noexcept;
    ~Formula();

private:
    Formula();
    friend class FormulaBuilder;

    std::string text_;
    std::vector<formula::Instr> code_;  // for operator()
    std::vector<formula::Step> fast_;   // for Evaluate, the same steps
    int slots_ = 0;                     // values the programs park in memory at once
    std::vector<formula::PreciseStep> precise_;  // for EvaluatePrecise
    std::vector<Precise> constants_;             // its numbers, e and pi
    int depth_ = 0;                              // its values at once
};
