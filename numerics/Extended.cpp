#include "numerics/Extended.h"

#include <cmath>
#include <cstring>

#include "numerics/X87.h"

namespace {

// Round to nearest, 64-bit precision, all six exceptions masked.
constexpr uint16_t kControlWord = 0x037F;

}  // namespace

void SetFloatingPointPolicy() {
    uint16_t cw = kControlWord;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(cw) : "memory");
}

namespace fpu {

void Raise(uint16_t sw) {
    SetFloatingPointPolicy();
    if (sw & kInvalid) throw EInvalidOp();
    if (sw & kZeroDivide) throw EZeroDivide();
    throw EOverflow();
}

void JoinFlags(uint16_t sw) {
    if (!(sw & kFaults)) return;
    // The environment's image holds the status word at byte 4.
    unsigned char env[28];
    uint16_t status;
    asm volatile("fnstenv %0" : "=m"(env));
    std::memcpy(&status, env + 4, sizeof status);
    status |= sw & kFaults;
    std::memcpy(env + 4, &status, sizeof status);
    asm volatile("fldenv %0" : : "m"(env) : "memory");
}

// Each step loads its operands, operates, stores and reads the status word
// in one asm block, so nothing can be scheduled between the step and its check.
#define FPU_CHECKED_STEP(name, insn)                                              \
    Extended name(Extended a, Extended b) {                                       \
        Extended r;                                                               \
        uint16_t sw;                                                              \
        asm volatile("fldt %[a]\n\t"                                              \
                     "fldt %[b]\n\t" insn                                         \
                     "\n\t"                                                       \
                     "fstpt %[r]\n\t"                                             \
                     "fnstsw %[sw]"                                               \
                     : [r] "=m"(r), [sw] "=m"(sw)                                 \
                     : [a] "m"(a), [b] "m"(b)                                     \
                     : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"); \
        if (sw & kFaults) Raise(sw);                                              \
        return r;                                                                 \
    }

// Stack: st(0) = b, st(1) = a; the result is left in st(0).
FPU_CHECKED_STEP(Add, "faddp")
FPU_CHECKED_STEP(Mul, "fmulp")
FPU_CHECKED_STEP(Sub, "fsubr %%st(1), %%st\n\tfstp %%st(1)")  // a - b
FPU_CHECKED_STEP(Div, "fdivr %%st(1), %%st\n\tfstp %%st(1)")  // a / b

#undef FPU_CHECKED_STEP

}  // namespace fpu


Extended Exp(Extended x) {
    // y = x * log2 e is a step of its own: its overflow must not turn into
    // the invalid operation that inf - round(inf) would give.
    Extended y, e;
    FPU_CHECKED_OF_TOP(y, x, "fldl2e\n\tfmulp\n\t");
    FPU_CHECKED_OF_TOP(e, y, X87_POW2_OF_TOP);
    return e;
}


Extended FastExp(Extended x) {
    Extended e;
    asm volatile("fldt %[x]\n\t"
                 "fldl2e\n\t"
                 "fmulp\n\t" X87_POW2_OF_TOP "fstpt %[e]"
                 : [e] "=m"(e)
                 : [x] "m"(x)
                 : X87_CLOBBERS);
    return e;
}

Extended Sin(Extended x) {
    Extended s;
    asm volatile("fldt %[x]\n\t"
                 "fsin\n\t"
                 X87_SIN_WIDE_TO_ZERO
                 "fstpt %[s]"
                 : [s] "=m"(s)
                 : [x] "m"(x)
                 : X87_CLOBBERS);
    return s;
}

double ToDouble(Extended x) {
    double d = static_cast<double>(x);
    if (std::isinf(d) && !std::isinf(x)) fpu::Raise(fpu::kOverflow);
    return d;
}
