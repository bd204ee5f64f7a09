// The checked evaluation: each step of the program one extended operation,
// its result stored and the status word read at once (as fpu::Add does), so
// that the first step that faults throws.
#include <utility>

#include "function/Formula.h"
#include "function/FormulaX87.h"
#include "function/Program.h"
#include "numerics/X87.h"

using formula::Form;
using formula::Instr;
using formula::Op;

namespace {

// name(x): the asm text `steps` applied to x, stored and checked at once.
#define CHECKED_OF_TOP(name, steps)        \
    Extended name(Extended x) {            \
        Extended r;                        \
        FPU_CHECKED_OF_TOP(r, x, steps);   \
        return r;                          \
    }

CHECKED_OF_TOP(Negate, "fchs\n\t")
CHECKED_OF_TOP(Ln, FORMULA_X87_LN)
CHECKED_OF_TOP(Lg, FORMULA_X87_LG)
CHECKED_OF_TOP(Sqrt, "fsqrt\n\t")
CHECKED_OF_TOP(Abs, "fabs\n\t")
CHECKED_OF_TOP(Cos, FORMULA_X87_COS)
CHECKED_OF_TOP(Tan, FORMULA_X87_TAN)
CHECKED_OF_TOP(Atan, FORMULA_X87_ATAN)

#undef CHECKED_OF_TOP

Extended CheckedSin(Extended x) {
    const Extended s = Sin(x);
    fpu::Check(s);
    return s;
}

// a^b = e^(b ln a): ln a, then b times it, then the program's Exp.
Extended Power(Extended a, Extended b) { return Exp(fpu::Mul(b, Ln(a))); }

Extended Binary(Op op, Extended a, Extended b) {
    switch (op) {
    case Op::Add: return fpu::Add(a, b);
    case Op::Sub: return fpu::Sub(a, b);
    case Op::Mul: return fpu::Mul(a, b);
    case Op::Div: return fpu::Div(a, b);
    default: return Power(a, b);
    }
}

Extended Unary(const Instr& in, Extended v) {
    switch (in.op) {
    case Op::PowI: {
        // (v v) v ...: each product rounded, from the left.
        Extended r = v;
        for (int64_t i = 1; i < in.arg; ++i) r = fpu::Mul(r, v);
        return r;
    }
    case Op::Recip: return fpu::Div(1, v);
    case Op::One: return 1;
    case Op::Neg: return Negate(v);
    case Op::Exp: return Exp(v);
    case Op::Ln: return Ln(v);
    case Op::Lg: return Lg(v);
    case Op::Sqrt: return Sqrt(v);
    case Op::Abs: return Abs(v);
    case Op::Sin: return CheckedSin(v);
    case Op::Cos: return Cos(v);
    case Op::Tan: return Tan(v);
    default: return Atan(v);
    }
}

}  // namespace

Extended Formula::operator()(Extended x) const {
    // The x87 stack of the fast program, and its parked values.
    Extended stack[formula::kRegisters + 1];
    Extended slots[formula::kMaxSlots];
    int top = 0;
    for (const Instr& in : code_) {
        switch (in.op) {
        case Op::LoadX: stack[top++] = x; break;
        case Op::LoadC: stack[top++] = in.c; break;
        case Op::Save: slots[in.arg] = stack[--top]; break;
        case Op::Store: return stack[0];
        case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Pow: {
            Extended a = 0, b = 0;
            switch (in.form) {
            case Form::Stack: b = stack[--top], a = stack[top - 1]; break;
            case Form::Slot: a = slots[in.arg], b = stack[top - 1]; break;
            case Form::RightC: a = stack[top - 1], b = in.c; break;
            case Form::RightX: a = stack[top - 1], b = x; break;
            case Form::LeftC: a = in.c, b = stack[top - 1]; break;
            case Form::LeftX: a = x, b = stack[top - 1]; break;
            }
            stack[top - 1] = Binary(in.op, a, b);
            break;
        }
        default: stack[top - 1] = Unary(in, stack[top - 1]); break;
        }
    }
    return stack[0];
}

Formula::Formula() = default;
Formula::Formula(const Formula&) = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(const Formula&) = default;
Formula& Formula::operator=(Formula&&) noexcept = default;
Formula::~Formula() = default;
