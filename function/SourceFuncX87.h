#pragma once
// f's x87 steps as asm text, for f's kernels (SourceFunc's fast path, the
// Gauss rule's triples and the samples' points): each runs the instructions
// of Exp and Sin, so numerics/X87.h's reasoning gives it the bits of the
// steps written out (SourceFuncSteps). Besides:
// - fsin gives the same value every time for the same x, so one fsin stands
//   for the three Sin(x) of the formula, and s * (s * s) rounds as
//   s3 * (s2 * s1) does: the products commute and each is rounded once.
#include "numerics/X87.h"

// f's steps up to the sine: x on top becomes s q, with e = 2^(x log2 e),
// c = (x x) x, q = e / c and s = fsin x.
#define X87_F_QUOTIENT_AND_SINE             \
    "fld %%st(0)\n\t"                       \
    "fldl2e\n\t"                            \
    "fmulp\n\t"               /* y = x log2 e, x */ \
    X87_POW2_OF_TOP           /* e x */     \
    "fld %%st(1)\n\t"                       \
    "fld %%st(0)\n\t"                       \
    "fmul %%st(1), %%st\n\t"  /* x*x x e x */ \
    "fmulp\n\t"               /* c e x */   \
    "fdivr %%st(1), %%st\n\t" /* e/c e x */ \
    "fstp %%st(1)\n\t"        /* q x */     \
    "fxch\n\t"                /* x q */     \
    "fsin\n\t"                /* s q */

// The rest: s q becomes q - s (s s).
#define X87_F_FROM_SINE                     \
    "fld %%st(0)\n\t"         /* s s q */   \
    "fmul %%st(1), %%st\n\t"  /* s*s s q */ \
    "fmulp\n\t"               /* p q */     \
    "fsubr %%st(1), %%st\n\t" /* q-p q */   \
    "fstp %%st(1)\n\t"        /* f */

// x on top becomes f(x): for any x, and for |x| < 2^63 only (x87::Narrow).
#define X87_F X87_F_QUOTIENT_AND_SINE X87_SIN_WIDE_TO_ZERO X87_F_FROM_SINE
#define X87_F_NARROW X87_F_QUOTIENT_AND_SINE X87_F_FROM_SINE
