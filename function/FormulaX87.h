#pragma once
// The x87 steps of a formula's functions as asm text, shared by the checked
// steps (Checked.cpp) and the fast program (Fast.cpp), so that both run the
// same instructions. Each takes its argument on top and leaves the result
// there; stack comments list st(0) first.
#include "numerics/X87.h"

// e^x as Exp computes it: y = x log2 e, then 2^y.
#define FORMULA_X87_EXP "fldl2e\n\tfmulp\n\t" X87_POW2_OF_TOP

// ln x and lg x: ln 2 log2 x and lg 2 log2 x.
#define FORMULA_X87_LN "fldln2\n\tfxch\n\tfyl2x\n\t"
#define FORMULA_X87_LG "fldlg2\n\tfxch\n\tfyl2x\n\t"

// As for the sine (X87_SIN_WIDE_TO_ZERO), an argument with |x| >= 2^63 is
// one the unit cannot reduce: it sets C2 and leaves x. cos then counts as 1
// and tan as 0, the values at 0, as sin counts as 0. Use ax and the local
// label 1.
#define FORMULA_X87_COS      \
    "fcos\n\t"               \
    "fnstsw %%ax\n\t"        \
    "testb $4, %%ah\n\t"     \
    "jz 1f\n\t"              \
    "fstp %%st(0)\n\t"       \
    "fld1\n"                 \
    "1:\n\t"

// fptan leaves 1 above tan x; for a wide x nothing is pushed.
#define FORMULA_X87_TAN      \
    "fptan\n\t"              \
    "fnstsw %%ax\n\t"        \
    "testb $4, %%ah\n\t"     \
    "jz 1f\n\t"              \
    "fstp %%st(0)\n\t"       \
    "fldz\n\t"               \
    "fld1\n"                 \
    "1:\n\t"                 \
    "fstp %%st(0)\n\t"

// atan(x / 1).
#define FORMULA_X87_ATAN "fld1\n\tfpatan\n\t"
