// The precise evaluation of a formula: its precise program (Program.h) on a
// stack of kPreciseBits values, each step correctly rounded by MPFR.
#include <vector>

#include "function/Formula.h"
#include "function/Program.h"

using formula::Op;
using formula::PreciseStep;

namespace {

// 2^16384 is past the largest extended.
constexpr mpfr_exp_t kExtendedMaxExponent = 16384;

// top := op(top).
void Unary(Op op, mpfr_ptr v) {
    switch (op) {
    case Op::Neg: mpfr_neg(v, v, MPFR_RNDN); break;
    case Op::Exp: mpfr_exp(v, v, MPFR_RNDN); break;
    case Op::Ln: mpfr_log(v, v, MPFR_RNDN); break;
    case Op::Lg: mpfr_log10(v, v, MPFR_RNDN); break;
    case Op::Sqrt: mpfr_sqrt(v, v, MPFR_RNDN); break;
    case Op::Abs: mpfr_abs(v, v, MPFR_RNDN); break;
    case Op::Sin: mpfr_sin(v, v, MPFR_RNDN); break;
    case Op::Cos: mpfr_cos(v, v, MPFR_RNDN); break;
    case Op::Tan: mpfr_tan(v, v, MPFR_RNDN); break;
    default: mpfr_atan(v, v, MPFR_RNDN); break;
    }
}

// a := a op b.
void Binary(Op op, mpfr_ptr a, mpfr_srcptr b) {
    switch (op) {
    case Op::Add: mpfr_add(a, a, b, MPFR_RNDN); break;
    case Op::Sub: mpfr_sub(a, a, b, MPFR_RNDN); break;
    case Op::Mul: mpfr_mul(a, a, b, MPFR_RNDN); break;
    case Op::Div: mpfr_div(a, a, b, MPFR_RNDN); break;
    default:
        // a^b = e^(b ln a), as the extended steps take it: no value for a <= 0.
        mpfr_log(a, a, MPFR_RNDN);
        mpfr_mul(a, a, b, MPFR_RNDN);
        mpfr_exp(a, a, MPFR_RNDN);
        break;
    }
}

}  // namespace

void Formula::EvaluatePrecise(Precise& y, const Precise& x) const {
    // Kept from one call to the next on each thread: no allocation per point.
    thread_local std::vector<Precise> stack;
    if (stack.size() < std::size_t(depth_)) stack.resize(std::size_t(depth_));
    std::size_t top = 0;
    for (const PreciseStep& step : precise_) {
        mpfr_ptr result;
        switch (step.op) {
        case Op::LoadX:
            result = stack[top++].get();
            mpfr_set(result, x.get(), MPFR_RNDN);
            break;
        case Op::LoadC:
            result = stack[top++].get();
            mpfr_set(result, constants_[std::size_t(step.arg)].get(), MPFR_RNDN);
            break;
        case Op::PowI:
            result = stack[--top - 1].get();
            mpfr_pow_si(result, result, long(step.arg), MPFR_RNDN);
            break;
        case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Pow:
            --top;
            result = stack[top - 1].get();
            Binary(step.op, result, stack[top].get());
            break;
        default:
            result = stack[top - 1].get();
            Unary(step.op, result);
            break;
        }
        // Past the extended range the steps overflow; that far, a sine
        // would also cost a reduction by pi in millions of bits.
        if (!mpfr_number_p(result) || (!mpfr_zero_p(result) && mpfr_get_exp(result) > kExtendedMaxExponent)) {
            mpfr_set_nan(y.get());
            return;
        }
    }
    mpfr_set(y.get(), stack[0].get(), MPFR_RNDN);
}
