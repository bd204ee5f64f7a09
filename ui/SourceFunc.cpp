#include "SourceFunc.h"

#include <cstring>

#include "Batch.h"
#include "X87.h"

namespace {

// The function step by step, each step checked: run only to find which step
// faulted first.
Extended SourceFuncChecked(Extended x) {
    const Extended e = Exp(x);
    const Extended c = fpu::Mul(fpu::Mul(x, x), x);
    const Extended q = fpu::Div(e, c);
    const Extended s1 = Sin(x);
    const Extended s2 = Sin(x);
    Extended p = fpu::Mul(s2, s1);
    const Extended s3 = Sin(x);
    p = fpu::Mul(s3, p);
    return fpu::Sub(q, p);
}

// The steps as x87 instructions with the sine taken once (it is the same
// value three times). Stack comments list st(0) first.
#define SOURCE_EXP_AND_QUOTIENT "fldt %[x]\n\t" SOURCE_EXP_AND_QUOTIENT_OF_TOP

// The same with x already on top of the stack.
#define SOURCE_EXP_AND_QUOTIENT_OF_TOP      \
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
    "fsin\n\t"

#define SOURCE_CUBE_AND_RESULT SOURCE_CUBE_AND_STORE("%[r]")

#define SOURCE_CUBE_AND_STORE(R) SOURCE_CUBE "fstpt " R "\n\t"

#define SOURCE_CUBE                         \
    "fld %%st(0)\n\t"         /* s s q */   \
    "fmul %%st(1), %%st\n\t"  /* s*s s q */ \
    "fmulp\n\t"               /* p q */     \
    "fsubr %%st(1), %%st\n\t" /* q-p q */   \
    "fstp %%st(1)\n\t"

#define SOURCE_CLOBBERS "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"

// Any x; `before` and `after` are the status word around the steps.
inline Extended Kernel(Extended x, uint16_t& before, uint16_t& after) {
    Extended r;
    asm volatile("fnstsw %[before]\n\t"
                 SOURCE_EXP_AND_QUOTIENT
                 X87_SIN_WIDE_TO_ZERO
                 SOURCE_CUBE_AND_RESULT
                 "fnstsw %[after]"
                 : [r] "=m"(r), [before] "=m"(before), [after] "=m"(after)
                 : [x] "m"(x)
                 : "ax", "cc", SOURCE_CLOBBERS);
    return r;
}

// |x| < 2^63 only, and nothing but the arithmetic: the batch kernel's body.
inline Extended NarrowKernel(Extended x) {
    Extended r;
    asm volatile(SOURCE_EXP_AND_QUOTIENT SOURCE_CUBE_AND_RESULT : [r] "=m"(r) : [x] "m"(x) : SOURCE_CLOBBERS);
    return r;
}

// |x| >= 2^63 (or not a number) from the exponent bits, without touching the x87 unit.
inline bool Wide(const Extended& x) {
    uint16_t top;
    std::memcpy(&top, reinterpret_cast<const char*>(&x) + 8, sizeof top);
    return (top & 0x7FFF) >= 0x3FFF + 63;
}

}  // namespace

Extended SourceFunc(Extended x) {
    uint16_t before, after;
    const Extended r = Kernel(x, before, after);
    // A flag already up on entry belongs to the caller, which finds its own
    // earlier fault when it reruns checked.
    if ((after & fpu::kFaults) && !(before & fpu::kFaults)) {
        fpu::ClearFlags();
        return SourceFuncChecked(x);
    }
    return r;
}

void SourceFuncBatch(const Extended* x, Extended* y, std::size_t count) {
    uint16_t before, after;
    for (std::size_t i = 0; i < count; ++i) y[i] = Wide(x[i]) ? Kernel(x[i], before, after) : NarrowKernel(x[i]);
}

namespace {

// f at m - d, m + d and m, the points never stored: an 80-bit store and load
// cost about as much as a tenth of f.
void SourceFuncTriples(const Extended* m, Extended d, Extended* y, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, y += 3)
        asm volatile("fldt %[m]\n\t"
                     "fldt %[d]\n\t"
                     "fld %%st(1)\n\t"
                     "fsub %%st(1), %%st\n\t"  // m-d d m
                     SOURCE_EXP_AND_QUOTIENT_OF_TOP SOURCE_CUBE_AND_STORE("%[r0]")
                     "fld %%st(1)\n\t"
                     "fadd %%st(1), %%st\n\t"  // m+d d m
                     SOURCE_EXP_AND_QUOTIENT_OF_TOP SOURCE_CUBE_AND_STORE("%[r1]")
                     "fstp %%st(0)\n\t"        // m
                     SOURCE_EXP_AND_QUOTIENT_OF_TOP SOURCE_CUBE_AND_STORE("%[r2]")
                     : [r0] "=m"(y[0]), [r1] "=m"(y[1]), [r2] "=m"(y[2])
                     : [m] "m"(m[i]), [d] "m"(d)
                     : SOURCE_CLOBBERS);
}

// The Approximate command's points (t, f(t)), t never stored in 80 bits.
void SourceFuncSamples(int64_t first, std::size_t count, const Extended& BmA, const int32_t& M, const Extended& A,
                       Point* points) {
    for (std::size_t i = 0; i < count; ++i) {
        const int64_t s = first + int64_t(i);
        asm volatile("fildll %[s]\n\t"
                     "fldt %[bma]\n\t"
                     "fmulp\n\t"               // s (B - A)
                     "fidivl %[m]\n\t"         // / M, exact as an integer
                     "fldt %[a]\n\t"
                     "faddp\n\t"               // t
                     "fstl %[x]\n\t"
                     SOURCE_EXP_AND_QUOTIENT_OF_TOP SOURCE_CUBE
                     "fstpl %[y]"
                     : [x] "=m"(points[i].x), [y] "=m"(points[i].y)
                     : [s] "m"(s), [bma] "m"(BmA), [m] "m"(M), [a] "m"(A)
                     : SOURCE_CLOBBERS);
    }
}

[[maybe_unused]] const bool kRegistered =
    RegisterBatch(SourceFunc, SourceFuncBatch, SourceFuncTriples, SourceFuncSamples);

}  // namespace
