// Reading a formula: operator precedence on explicit stacks, so that no
// input makes the reader recurse; each operation's steps are written as soon
// as its operands are complete, which is evaluation order.
#include <cmath>
#include <optional>

#include "function/Formula.h"
#include "function/Lexer.h"
#include "function/Program.h"

using formula::Form;
using formula::Instr;
using formula::Op;
using formula::Token;

namespace {

// pi as the unit loads it (fldpi), the value UnitPi() gives.
Extended UnitPiValue() {
    Extended pi;
    asm volatile("fldpi" : "=t"(pi));
    return pi;
}

// The extended value nearest e.
constexpr Extended kE = 2.718281828459045235360287471352662497757247093699959574966967627724L;

std::optional<Op> FunctionOf(const std::string& name) {
    static const struct {
        const char* name;
        Op op;
    } kFunctions[] = {{"exp", Op::Exp},   {"ln", Op::Ln},     {"lg", Op::Lg},   {"sqrt", Op::Sqrt},
                      {"abs", Op::Abs},   {"sin", Op::Sin},   {"cos", Op::Cos}, {"tan", Op::Tan},
                      {"tg", Op::Tan},    {"atan", Op::Atan}, {"arctg", Op::Atan}};
    for (const auto& f : kFunctions)
        if (name == f.name) return f.op;
    return std::nullopt;
}

// An operand waiting on the stack: x or a number not yet loaded, or a value
// already computed, on the x87 stack or parked in a slot.
struct Value {
    enum class Where { X, Const, Register, Slot } where;
    Extended c = 0;
    int slot = 0;
    bool Leaf() const { return where == Where::X || where == Where::Const; }
};

// An operation waiting for its operands, or an open parenthesis.
struct Pending {
    enum class Kind { Binary, Negate, Open } kind;
    Op op = Op::Add;        // Binary: the operation; Open: the function, or Store for none
    int precedence = 0;
    int position = 0;       // Open: of the '('
};

constexpr int kNegatePrecedence = 3;  // below ^: -x^2 is -(x^2)
constexpr int kPowerPrecedence = 4;

}  // namespace

// Writes the steps of the operations as the reader completes them.
class FormulaBuilder {
public:
    std::vector<Value> values;

    // An operand as the reader meets it: x, a number with its digits as
    // typed (with a point), or e or pi.
    void X() {
        values.push_back({Value::Where::X});
        Write({Op::LoadX}, +1);
    }
    void Number(Extended value, const std::string& digits) {
        values.push_back({Value::Where::Const, value});
        Precise c;
        mpfr_strtofr(c.get(), digits.c_str(), nullptr, 10, MPFR_RNDN);
        Constant(std::move(c));
    }
    void Named(bool e, Extended value) {
        values.push_back({Value::Where::Const, value});
        Precise c;
        if (e) {
            mpfr_set_ui(c.get(), 1, MPFR_RNDN);
            mpfr_exp(c.get(), c.get(), MPFR_RNDN);
        } else {
            mpfr_const_pi(c.get(), MPFR_RNDN);
        }
        Constant(std::move(c));
    }

    void Unary(Op op) {
        Write({op}, 0);
        Value v = values.back();
        values.pop_back();
        if (op == Op::Neg && v.where == Value::Where::Const) {
            values.push_back({Value::Where::Const, -v.c});
            return;
        }
        Load(v);
        Emit({op});
        values.push_back({Value::Where::Register});
    }

    void Binary(Op op) {
        const Value b = values.back();
        values.pop_back();
        const Value a = values.back();
        values.pop_back();
        if (op == Op::Pow && b.where == Value::Where::Const && std::floor(b.c) == b.c &&
            std::fabs(b.c) <= formula::kMaxRepeatedPower) {
            Write({Op::PowI, static_cast<int>(b.c)}, -1);
            return IntegerPower(a, static_cast<int>(b.c));
        }
        Write({op}, -1);
        if (a.where == Value::Where::Const && b.where == Value::Where::Const && op != Op::Pow) {
            // Numbers only: one rounding, as the step would give; left to the
            // evaluation where it would fault.
            const Extended r = op == Op::Add ? a.c + b.c : op == Op::Sub ? a.c - b.c : op == Op::Mul ? a.c * b.c : a.c / b.c;
            if (std::isfinite(r)) return values.push_back({Value::Where::Const, r});
        }
        Instr in{op};
        if (b.Leaf()) {
            Load(a);
            in.form = b.where == Value::Where::X ? Form::RightX : Form::RightC;
            in.c = b.c;
        } else if (a.Leaf()) {
            in.form = a.where == Value::Where::X ? Form::LeftX : Form::LeftC;
            in.c = a.c;
        } else if (a.where == Value::Where::Slot) {
            in.form = Form::Slot;
            in.arg = a.slot;
            --slots_;
        } else {
            --registers_;
        }
        Emit(in);
        values.push_back({Value::Where::Register});
    }

    void Finish(Formula& f) {
        Load(values.back());
        Emit({Op::Store});
        f.code_ = std::move(code_);
        f.slots_ = maxSlots_;
        formula::Translate(f.code_, f.fast_);
        f.precise_ = std::move(precise_);
        f.constants_ = std::move(constants_);
        f.depth_ = maxDepth_;
    }

private:
    // a^k: k - 1 multiplications from the left, then 1 / that for k < 0.
    void IntegerPower(Value a, int k) {
        if (a.where == Value::Where::Const) {
            // Folded only where no step would fault: every product finite,
            // and for k < 0 a power that is not 0 and a finite reciprocal.
            Extended r = 1;
            bool clean = true;
            if (k != 0) {
                r = a.c;
                for (int i = 1; i < std::abs(k) && clean; ++i) clean = std::isfinite(r = r * a.c);
                if (clean && k < 0) clean = r != 0 && std::isfinite(r = 1 / r);
            }
            if (clean) return values.push_back({Value::Where::Const, r});
        }
        if (k == 1) return values.push_back(a);
        Load(a);
        if (k == 0) {
            Emit({Op::One});
        } else {
            if (std::abs(k) >= 2) Emit({Op::PowI, Form::Stack, 0, std::abs(k)});
            if (k < 0) Emit({Op::Recip});
        }
        values.push_back({Value::Where::Register});
    }

    // Puts x or a number on the x87 stack, parking the topmost value there
    // first when the registers are full.
    void Load(const Value& v) {
        if (!v.Leaf()) return;
        if (registers_ == formula::kRegisters) {
            for (auto it = values.rbegin(); it != values.rend(); ++it)
                if (it->where == Value::Where::Register) {
                    it->where = Value::Where::Slot;
                    it->slot = slots_++;
                    maxSlots_ = std::max(maxSlots_, slots_);
                    code_.push_back({Op::Save, Form::Stack, 0, it->slot});
                    --registers_;
                    break;
                }
        }
        code_.push_back(v.where == Value::Where::X ? Instr{Op::LoadX} : Instr{Op::LoadC, Form::Stack, v.c});
        ++registers_;
    }

    void Emit(Instr in) { code_.push_back(in); }

    // The precise program is written as the reader goes, whatever the
    // extended one folds; `depth` is what the step does to its stack.
    void Write(formula::PreciseStep step, int depth) {
        precise_.push_back(step);
        depth_ += depth;
        maxDepth_ = std::max(maxDepth_, depth_);
    }
    void Constant(Precise c) {
        Write({Op::LoadC, int64_t(constants_.size())}, +1);
        constants_.push_back(std::move(c));
    }
    std::vector<formula::PreciseStep> precise_;
    std::vector<Precise> constants_;
    int depth_ = 0, maxDepth_ = 0;

    std::vector<Instr> code_;
    int registers_ = 0;
    int slots_ = 0;
    int maxSlots_ = 0;
};

namespace {

FormulaError Error(FormulaError::Kind kind, int position, std::string token = {}, std::string previous = {}) {
    return FormulaError{kind, position, std::move(token), std::move(previous)};
}

// The reader proper.
std::variant<Formula, FormulaError> Read(std::string_view text, bool decimalComma, Formula& f) {
    using K = Token::Kind;
    using E = FormulaError::Kind;
    formula::Lexer lexer(text, decimalComma);
    FormulaBuilder build;
    std::vector<Pending> pending;
    int open = 0, operations = 0;
    bool operand = true;  // an operand is expected next
    bool any = false;
    std::string last;  // the text of the token before

    // Completes the waiting operations of precedence `above` or more.
    const auto reduce = [&](int above) {
        while (!pending.empty() && pending.back().kind != Pending::Kind::Open && pending.back().precedence >= above) {
            const Pending p = pending.back();
            pending.pop_back();
            --operations;
            if (p.kind == Pending::Kind::Negate)
                build.Unary(Op::Neg);
            else
                build.Binary(p.op);
        }
    };
    const auto wait = [&](Pending p, int position) -> std::optional<FormulaError> {
        if (p.kind == Pending::Kind::Open ? ++open > Formula::kMaxDepth : ++operations > Formula::kMaxDepth)
            return Error(p.kind == Pending::Kind::Open ? E::TooDeep : E::TooManyPending, position);
        pending.push_back(p);
        return std::nullopt;
    };

    for (;;) {
        Token t = lexer.Next();
        if (t.kind == K::End) break;
        any = true;
        if (t.kind == K::Bad)
            return Error(t.outOfRange ? E::NumberOutOfRange : E::UnexpectedCharacter, t.position, t.text);
        std::optional<Op> function;
        if (t.kind == K::Name && t.name != "x" && t.name != "e" && t.name != "pi") {
            function = FunctionOf(t.name);
            if (!function) return Error(E::UnknownName, t.position, t.text);
        }
        const bool startsOperand = t.kind == K::Number || t.kind == K::Name || t.kind == K::Open;
        if (!operand && startsOperand) return Error(E::ImplicitProduct, t.position, t.text, last);
        last = t.text;

        if (operand) {
            if (t.kind == K::Minus || t.kind == K::Plus) {
                if (t.kind == K::Minus)
                    if (auto e = wait({Pending::Kind::Negate, Op::Neg, kNegatePrecedence}, t.position)) return *e;
                continue;
            }
            if (!startsOperand) return Error(E::MissingOperand, t.position, t.text);
            if (t.kind == K::Open) {
                if (auto e = wait({Pending::Kind::Open, Op::Store, 0, t.position}, t.position)) return *e;
                continue;
            }
            if (function) {
                const Token paren = lexer.Next();
                if (paren.kind != K::Open)
                    return Error(E::MissingFunctionParenthesis, paren.position, t.text);
                last = paren.text;
                if (auto e = wait({Pending::Kind::Open, *function, 0, paren.position}, paren.position)) return *e;
                continue;
            }
            if (t.kind == K::Number)
                build.Number(t.value, t.digits);
            else if (t.name == "x")
                build.X();
            else
                build.Named(t.name == "e", t.name == "e" ? kE : UnitPiValue());
            operand = false;
            continue;
        }

        // An operand is complete: an operator or a ')' follows.
        if (t.kind == K::Close) {
            reduce(0);
            if (pending.empty()) return Error(E::MissingOpenParenthesis, t.position, t.text);
            const Op function = pending.back().op;
            pending.pop_back();
            --open;
            if (function != Op::Store) build.Unary(function);
            continue;
        }
        Op op;
        int precedence;
        switch (t.kind) {
        case K::Plus: op = Op::Add, precedence = 1; break;
        case K::Minus: op = Op::Sub, precedence = 1; break;
        case K::Times: op = Op::Mul, precedence = 2; break;
        case K::Divide: op = Op::Div, precedence = 2; break;
        default: op = Op::Pow, precedence = kPowerPrecedence; break;
        }
        // ^ groups from the right, the others from the left.
        reduce(op == Op::Pow ? precedence + 1 : precedence);
        if (auto e = wait({Pending::Kind::Binary, op, precedence}, t.position)) return *e;
        operand = true;
    }
    const int end = static_cast<int>(formula::CharacterCount(text)) + 1;
    if (!any) return Error(E::Empty, 1);
    if (operand) return Error(E::MissingOperand, end);
    reduce(0);
    if (!pending.empty()) return Error(E::MissingCloseParenthesis, pending.back().position, "(");
    build.Finish(f);
    return std::move(f);
}

}  // namespace

std::variant<Formula, FormulaError> Formula::Parse(std::string_view text, bool decimalComma) {
    if (text.size() > 4u * kMaxLength || formula::CharacterCount(text) > size_t(kMaxLength))
        return FormulaError{FormulaError::Kind::TooLong, kMaxLength + 1, {}, {}};
    // Numbers are read and folded under the policy whatever the caller's
    // control word, and the reading leaves the caller's flags as they were.
    struct Unit {
        uint16_t cw, before;
        Unit() {
            const uint16_t policy = 0x037F;
            asm volatile("fnstcw %0" : "=m"(cw));
            before = fpu::StatusAfterMemory();
            asm volatile("fldcw %0" : : "m"(policy) : "memory");
        }
        ~Unit() {
            if ((fpu::StatusAfterMemory() & ~before) & fpu::kFaults) {
                fpu::ClearFlags();
                fpu::JoinFlags(before);
            }
            asm volatile("fldcw %0" : : "m"(cw) : "memory");
        }
    } unit;
    Formula f;
    f.text_ = std::string(text);
    auto result = Read(text, decimalComma, f);
    return result;
}
