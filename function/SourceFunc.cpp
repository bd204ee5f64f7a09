/*
 * Computes e^x / x^3 - sin^3 x in extended and in MPFR precision. The extended path hands
 * fpu::FastOrChecked a register kernel and the same steps in checked arithmetic. The MPFR path
 * shares no steps with them.
 */
#include "function/SourceFunc.h"

#include "numerics/Arith.h"
#include "function/SourceFuncX87.h"

template <class Ops>
Extended SourceFuncSteps(Extended x) {
    const Extended e = Ops::Exp(x);
    const Extended c = Ops::Mul(Ops::Mul(x, x), x);
    const Extended q = Ops::Div(e, c);
    const Extended s1 = Sin(x);
    const Extended s2 = Sin(x);
    Extended p = Ops::Mul(s2, s1);
    const Extended s3 = Sin(x);
    p = Ops::Mul(s3, p);
    return Ops::Sub(q, p);
}

// The template's body is visible only here, so other files can link only to the Ops instantiated
// below.
template Extended SourceFuncSteps<FastOps>(Extended);
template Extended SourceFuncSteps<CheckedOps>(Extended);

Extended SourceFunc(Extended x) {
    // The kernel runs these steps in registers with the sine taken once;
    // SourceFuncX87.h says why that gives the same bits.
    auto kernel = [&x] {
        Extended r;
        asm volatile("fldt %[x]\n\t" X87_F "fstpt %[r]" : [r] "=m"(r) : [x] "m"(x) : X87_CLOBBERS);
        return r;
    };
    return fpu::FastOrChecked(kernel, [&] { return SourceFuncSteps<CheckedOps>(x); }, x);
}

void SourceFuncPrecise(Precise& y, const Precise& x) {
    Precise c, s;
    // y is overwritten while x is still needed, so the two must be different objects.
    mpfr_exp(y.get(), x.get(), MPFR_RNDN);
    mpfr_pow_ui(c.get(), x.get(), 3, MPFR_RNDN);
    mpfr_div(y.get(), y.get(), c.get(), MPFR_RNDN);
    mpfr_sin(s.get(), x.get(), MPFR_RNDN);
    mpfr_pow_ui(s.get(), s.get(), 3, MPFR_RNDN);
    mpfr_sub(y.get(), y.get(), s.get(), MPFR_RNDN);
    // x = 0: the pole.
    if (!y.Finite()) mpfr_set_nan(y.get());
}
