#pragma once
// The x87 steps of e^x and the sine as asm text, so that the routines that
// take them inline (Exp and Sin, and f's kernels) run the same instructions.
// Stack comments list st(0) first.

// y on top becomes 2^y = 2^r * 2^k, with k = round(y) and r = y - k.
#define X87_POW2_OF_TOP                    \
    "fld %%st(0)\n\t"                      \
    "frndint\n\t"             /* k y */    \
    "fxch\n\t"                /* y k */    \
    "fsub %%st(1), %%st\n\t"  /* r k, |r| <= 1/2 */ \
    "f2xm1\n\t"                            \
    "fld1\n\t"                             \
    "faddp\n\t"               /* 2^r k */  \
    "fscale\n\t"              /* 2^y k */  \
    "fstp %%st(1)\n\t"

// After fsin: when |x| >= 2^63 fsin sets C2 and leaves x; the sine is then 0.
// Uses ax and the local label 1.
#define X87_SIN_WIDE_TO_ZERO \
    "fnstsw %%ax\n\t"        \
    "testb $4, %%ah\n\t"     \
    "jz 1f\n\t"              \
    "fstp %%st(0)\n\t"       \
    "fldz\n"                 \
    "1:\n\t"
