#pragma once
// The x87 machinery of the fast kernels as asm text: the steps Exp and Sin
// run, the points the rules form, the Newton polynomial's passes. A
// function's own steps come from its caller (FunctionKernels); the test
// function's are in function/SourceFuncX87.h. Stack comments list st(0) first.
//
// Why a kernel's register arithmetic gives the bits of the steps written out:
// - The x87 registers hold the 80-bit extended format itself, with its own
//   15-bit exponent. With precision control at 64 bits and rounding to
//   nearest (SetFloatingPointPolicy), an instruction rounds its result to
//   that format exactly as the stored step rounds it, overflow (to infinity)
//   and underflow (to a subnormal or zero) included, and fstpt stores a
//   register without rounding. So keeping a step's result in a register
//   instead of storing and loading it changes no bit and no flag.
// - A value handed over as a double (fstl, fstpl) is rounded once from the
//   register, as static_cast<double> rounds the stored value; a value beyond
//   the double range leaves the overflow flag, which ToDouble's check turns
//   into its fault on the rerun.
// - A kernel raises a fault flag exactly when a step written out would, since
//   it runs the same instructions; the checked rerun then finds which.
//
// The kernels' domain: fsin leaves a finite x with |x| >= 2^63 as it is and
// sets C2; the sine then counts as 0 (X87_SIN_WIDE_TO_ZERO). A narrow kernel
// may leave that step out; it needs |x| < 2^63 for every argument.
#include "numerics/Extended.h"

namespace x87 {

// Whether the points a kernel forms from `bound` (|m| + |d| for the Gauss
// rule's points m - d, m + d, m; |A| + |B - A| for the Approximate command's
// t) are all within the narrow kernels' domain. The factor two below 2^63
// leaves room for the rounding of the bound and of the points.
inline bool Narrow(Extended bound) { return bound < 0x1p62L; }

}  // namespace x87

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

// The clobbers of a kernel: the whole stack, and ax and the flags for the
// wide-sine step.
#define X87_CLOBBERS "ax", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"

// r := the asm text `steps` applied to x on top, stored and checked at once
// (needs numerics/Extended.h for fpu::Raise).
#define FPU_CHECKED_OF_TOP(r, x, steps)                                            \
    do {                                                                          \
        uint16_t sw;                                                              \
        asm volatile("fldt %[in]\n\t" steps "fstpt %[out]\n\t"                     \
                     "fnstsw %[sw]"                                               \
                     : [out] "=m"(r), [sw] "=m"(sw)                               \
                     : [in] "m"(x)                                                \
                     : X87_CLOBBERS);                                             \
        if (sw & fpu::kFaults) fpu::Raise(sw);                                    \
    } while (0)

// The Newton polynomial's running products and sums for two samples side by
// side, pass after pass: P := (t - x) P; S := P c + S. Operands: %[nodes]
// points at X[0], %[c] at the coefficient of order 1, %[passes] holds
// n - 1 >= 1; all three are used up. Stack: P0 P1 S0 S1 t0 t1 before and
// after.
#define X87_NEWTON_PASSES_OF_PAIR                                      \
    "1:\n\t"                                                           \
    "fldt (%[nodes])\n\t"       /* x P0 P1 S0 S1 t0 t1 */              \
    "fld %%st(5)\n\t"                                                  \
    "fsub %%st(1), %%st\n\t"    /* t0-x x ... */                       \
    "fmulp %%st, %%st(2)\n\t"   /* P0 := (t0-x) P0 */                  \
    "fsubr %%st(6), %%st\n\t"   /* t1-x P0 P1 ... */                   \
    "fmulp %%st, %%st(2)\n\t"   /* P1 := (t1-x) P1; P0 P1 S0 S1 t0 t1 */ \
    "fldt (%[c])\n\t"           /* c P0 P1 S0 S1 t0 t1 */              \
    "fld %%st(1)\n\t"                                                  \
    "fmul %%st(1), %%st\n\t"    /* P0 c */                             \
    "faddp %%st, %%st(4)\n\t"   /* S0 := P0 c + S0 */                  \
    "fmul %%st(2), %%st\n\t"    /* P1 c */                             \
    "faddp %%st, %%st(4)\n\t"   /* S1 := P1 c + S1 */                  \
    "add $16, %[nodes]\n\t"                                            \
    "add $16, %[c]\n\t"                                                \
    "dec %[passes]\n\t"                                                \
    "jnz 1b\n\t"

// The Gauss rule's three points of the midpoint %[m] with the offset %[d],
// formed in registers as GaussSubinterval forms them, F (asm text taking x on
// top to F(x)) applied to each: F(m - d), F(m + d) and F(m) into %[r0], %[r1]
// and %[r2]. The stack is empty before and after.
#define X87_GAUSS_TRIPLE(F)                  \
    "fldt %[m]\n\t"                          \
    "fldt %[d]\n\t"                          \
    "fld %%st(1)\n\t"                        \
    "fsub %%st(1), %%st\n\t" /* m-d d m */   \
    F "fstpt %[r0]\n\t"                      \
    "fld %%st(1)\n\t"                        \
    "fadd %%st(1), %%st\n\t" /* m+d d m */   \
    F "fstpt %[r1]\n\t"                      \
    "fstp %%st(0)\n\t"       /* m */         \
    F "fstpt %[r2]"

// t = (s (B - A)) / M + A on top for the sample s in the operand S, the steps
// of SamplePoint; the operands %[bma], %[m] and %[a] hold a SampleGrid's BmA,
// M and A. The division takes M as the integer it is, which is exact.
#define X87_SAMPLE_POINT(S)  \
    "fildll " S "\n\t"       \
    "fldt %[bma]\n\t"        \
    "fmulp\n\t"              \
    "fidivl %[m]\n\t"        \
    "fldt %[a]\n\t"          \
    "faddp\n\t"
