// The fast evaluation: an interpreter in one asm block that runs the whole
// program for one point after another with every value in the x87
// registers, so that a step costs its instruction and a jump, and no 80-bit
// store and load between steps. By numerics/X87.h's reasoning the registers
// give the bits of the checked steps, which store each result: the same
// instructions, each rounded once to the same format. Parked values (Save)
// are stored whole and loaded back, which changes nothing either.
#include <cstring>

#include "function/Formula.h"
#include "function/FormulaX87.h"
#include "function/Program.h"

using formula::Form;
using formula::Instr;
using formula::Op;
using formula::Step;

namespace {

// The handlers, in the order of the interpreter's table. S: the left operand
// from a slot; C: the constant as 80 bits; CD: the constant as the double it
// equals; X: x; R: the constant or x is the left operand.
#define FORMULA_HANDLERS(H)                                                                            \
    H(LoadX) H(LoadC) H(LoadCD) H(Save) H(Store)                                                       \
    H(Add) H(Sub) H(Mul) H(Div) H(Pow)                                                                 \
    H(AddS) H(SubS) H(MulS) H(DivS) H(PowS)                                                            \
    H(AddC) H(SubC) H(MulC) H(DivC) H(PowC)                                                            \
    H(AddCD) H(SubCD) H(MulCD) H(DivCD) H(PowCD)                                                       \
    H(AddX) H(SubX) H(MulX) H(DivX) H(PowX)                                                            \
    H(RSubC) H(RDivC) H(RPowC) H(RSubCD) H(RDivCD) H(RPowCD) H(RSubX) H(RDivX) H(RPowX)                \
    H(One) H(Square) H(Cube) H(PowI) H(Recip)                                                          \
    H(Neg) H(Exp) H(Ln) H(Lg) H(Sqrt) H(Abs) H(Sin) H(Cos) H(Tan) H(Atan)                            \
    H(SquareX) H(CubeX) H(ExpX) H(SinX)

enum class H {
#define FORMULA_ENUM(name) name,
    FORMULA_HANDLERS(FORMULA_ENUM)
#undef FORMULA_ENUM
};

// Registers of the interpreter: %[step] the step running, %[x] and %[y] the
// point's argument and result, %[n] the points left, %[s] the slots, %[t]
// a slot's offset or a count.
// The jumps are marked notrack: where indirect branch tracking is in force,
// the handlers need no landing instruction, which would cost a slot each.
#define NEXT "add $32, %[step]\n\tnotrack jmp *16(%[step])\n"
#define HANDLER(name, body) ".Lnf_" #name "%=:\n\t" body NEXT
#define TABLE_ENTRY(name) ".quad .Lnf_" #name "%=\n\t"

#define LOAD_C "fldt (%[step])\n\t"
#define LOAD_X "fldt (%[x])\n\t"
#define LOAD_SLOT "mov 24(%[step]), %[t]\n\tfldt (%[s],%[t])\n\t"
#define CD "24(%[step])"
// st(1) - st(0), st(1) / st(0); st(0) - st(1), st(0) / st(1); popping one.
#define SUB_BELOW "fsubr %%st(1), %%st\n\tfstp %%st(1)\n\t"
#define DIV_BELOW "fdivr %%st(1), %%st\n\tfstp %%st(1)\n\t"
#define SUB_ABOVE "fsub %%st(1), %%st\n\tfstp %%st(1)\n\t"
#define DIV_ABOVE "fdiv %%st(1), %%st\n\tfstp %%st(1)\n\t"
// The power a^b from a on top and b below: e^(b ln a).
#define POWER FORMULA_X87_LN "fmulp\n\t" FORMULA_X87_EXP

// One copy of the interpreter only: the table points into it, so it must be
// neither inlined nor cloned (GCC clones a function for constant arguments).
#if defined(__clang__)
#define FORMULA_ONE_COPY [[gnu::noinline]]
#else
#define FORMULA_ONE_COPY [[gnu::noipa]]
#endif

// Runs `program` for the `n` points of x into y and returns the table of
// handlers (n = 0 only returns it).
FORMULA_ONE_COPY const void* const* Run(const Step* program, const Extended* x, Extended* y, std::size_t n,
                                         Extended* slots) {
    const void* const* table;
    const Step* step;
    int64_t t;
    asm volatile(
        "lea .Lnf_table%=(%%rip), %[table]\n\t"
        "test %[n], %[n]\n\t"
        "jz .Lnf_end%=\n\t"
        "mov %[program], %[step]\n\t"
        "notrack jmp *16(%[step])\n"
        HANDLER(LoadX, LOAD_X)
        HANDLER(LoadC, LOAD_C)
        HANDLER(LoadCD, "fldl " CD "\n\t")
        HANDLER(Save, "mov 24(%[step]), %[t]\n\tfstpt (%[s],%[t])\n\t")
        // The next point starts with its first step's jump, not a jump to
        // the start: a taken branch less per point.
        ".Lnf_Store%=:\n\t"
        "fstpt (%[y])\n\t"
        "add $16, %[x]\n\t"
        "add $16, %[y]\n\t"
        "mov %[program], %[step]\n\t"
        "dec %[n]\n\t"
        "jz .Lnf_end%=\n\t"
        "notrack jmp *16(%[step])\n"
        HANDLER(Add, "faddp\n\t")
        HANDLER(Sub, SUB_BELOW)
        HANDLER(Mul, "fmulp\n\t")
        HANDLER(Div, DIV_BELOW)
        HANDLER(Pow, "fxch\n\t" POWER)
        HANDLER(AddS, LOAD_SLOT "faddp\n\t")
        HANDLER(SubS, LOAD_SLOT SUB_ABOVE)
        HANDLER(MulS, LOAD_SLOT "fmulp\n\t")
        HANDLER(DivS, LOAD_SLOT DIV_ABOVE)
        HANDLER(PowS, LOAD_SLOT POWER)
        HANDLER(AddC, LOAD_C "faddp\n\t")
        HANDLER(SubC, LOAD_C SUB_BELOW)
        HANDLER(MulC, LOAD_C "fmulp\n\t")
        HANDLER(DivC, LOAD_C DIV_BELOW)
        HANDLER(PowC, FORMULA_X87_LN LOAD_C "fmulp\n\t" FORMULA_X87_EXP)
        HANDLER(AddCD, "faddl " CD "\n\t")
        HANDLER(SubCD, "fsubl " CD "\n\t")
        HANDLER(MulCD, "fmull " CD "\n\t")
        HANDLER(DivCD, "fdivl " CD "\n\t")
        HANDLER(PowCD, FORMULA_X87_LN "fmull " CD "\n\t" FORMULA_X87_EXP)
        HANDLER(AddX, LOAD_X "faddp\n\t")
        HANDLER(SubX, LOAD_X SUB_BELOW)
        HANDLER(MulX, LOAD_X "fmulp\n\t")
        HANDLER(DivX, LOAD_X DIV_BELOW)
        HANDLER(PowX, FORMULA_X87_LN LOAD_X "fmulp\n\t" FORMULA_X87_EXP)
        HANDLER(RSubC, LOAD_C SUB_ABOVE)
        HANDLER(RDivC, LOAD_C DIV_ABOVE)
        HANDLER(RPowC, LOAD_C POWER)
        HANDLER(RSubCD, "fsubrl " CD "\n\t")
        HANDLER(RDivCD, "fdivrl " CD "\n\t")
        HANDLER(RPowCD, "fldl " CD "\n\t" POWER)
        HANDLER(RSubX, LOAD_X SUB_ABOVE)
        HANDLER(RDivX, LOAD_X DIV_ABOVE)
        HANDLER(RPowX, LOAD_X POWER)
        HANDLER(One, "fstp %%st(0)\n\tfld1\n\t")
        HANDLER(Square, "fmul %%st(0), %%st\n\t")
        HANDLER(Cube, "fld %%st(0)\n\tfmul %%st(1), %%st\n\tfmulp\n\t")
        HANDLER(PowI, "mov 24(%[step]), %[t]\n\t"
                      "fld %%st(0)\n"
                      "2:\n\t"
                      "fmul %%st(1), %%st\n\t"
                      "dec %[t]\n\t"
                      "jnz 2b\n\t"
                      "fstp %%st(1)\n\t")
        HANDLER(Recip, "fld1\n\t" DIV_ABOVE)
        HANDLER(Neg, "fchs\n\t")
        HANDLER(Exp, FORMULA_X87_EXP)
        HANDLER(Ln, FORMULA_X87_LN)
        HANDLER(Lg, FORMULA_X87_LG)
        HANDLER(Sqrt, "fsqrt\n\t")
        HANDLER(Abs, "fabs\n\t")
        HANDLER(Sin, "fsin\n\t" X87_SIN_WIDE_TO_ZERO)
        HANDLER(Cos, FORMULA_X87_COS)
        HANDLER(Tan, FORMULA_X87_TAN)
        HANDLER(Atan, FORMULA_X87_ATAN)
        HANDLER(SquareX, LOAD_X "fmul %%st(0), %%st\n\t")
        HANDLER(CubeX, LOAD_X "fld %%st(0)\n\tfmul %%st(1), %%st\n\tfmulp\n\t")
        HANDLER(ExpX, LOAD_X FORMULA_X87_EXP)
        HANDLER(SinX, LOAD_X "fsin\n\t" X87_SIN_WIDE_TO_ZERO)
        ".pushsection .data.rel.ro,\"aw\",@progbits\n\t"
        ".balign 8\n"
        ".Lnf_table%=:\n\t"
        FORMULA_HANDLERS(TABLE_ENTRY)
        "\n\t.popsection\n"
        ".Lnf_end%=:"
        : [table] "=&r"(table), [step] "=&r"(step), [t] "=&r"(t), [x] "+r"(x), [y] "+r"(y), [n] "+r"(n)
        : [program] "r"(program), [s] "r"(slots)
        : "memory", X87_CLOBBERS);
    return table;
}

#undef FORMULA_ONE_COPY
#undef POWER
#undef DIV_ABOVE
#undef SUB_ABOVE
#undef DIV_BELOW
#undef SUB_BELOW
#undef CD
#undef LOAD_SLOT
#undef LOAD_X
#undef LOAD_C
#undef TABLE_ENTRY
#undef HANDLER
#undef NEXT

bool IsDouble(Extended c) { return static_cast<Extended>(static_cast<double>(c)) == c; }

// The handler of a binary step: its operation's row in the table, then the
// column of its form.
H BinaryHandler(const Instr& in, bool asDouble) {
    const int row = static_cast<int>(in.op) - static_cast<int>(Op::Add);  // Add Sub Mul Div Pow
    const auto at = [row](H first) { return static_cast<H>(static_cast<int>(first) + row); };
    const bool commutes = in.op == Op::Add || in.op == Op::Mul;
    // The reversed handlers are for Sub, Div and Pow only.
    const auto reversed = [&in](H first) {
        return static_cast<H>(static_cast<int>(first) + (in.op == Op::Sub ? 0 : in.op == Op::Div ? 1 : 2));
    };
    switch (in.form) {
    case Form::Stack: return at(H::Add);
    case Form::Slot: return at(H::AddS);
    case Form::RightC: return at(asDouble ? H::AddCD : H::AddC);
    case Form::RightX: return at(H::AddX);
    // c + b is b + c: one rounding of the same sum.
    case Form::LeftC:
        if (commutes) return at(asDouble ? H::AddCD : H::AddC);
        return reversed(asDouble ? H::RSubCD : H::RSubC);
    case Form::LeftX:
        if (commutes) return at(H::AddX);
        return reversed(H::RSubX);
    }
    return H::Add;
}

}  // namespace

namespace formula {

void Translate(const std::vector<Instr>& code, std::vector<Step>& steps) {
    static const void* const* const table = Run(nullptr, nullptr, nullptr, 0, nullptr);
    steps.clear();
    for (const Instr& in : code) {
        Step s{in.c, nullptr, 0};
        const bool asDouble = (in.form == Form::RightC || in.form == Form::LeftC || in.op == Op::LoadC) && IsDouble(in.c);
        if (asDouble) {
            const double d = static_cast<double>(in.c);
            std::memcpy(&s.arg, &d, sizeof d);
        }
        H h;
        switch (in.op) {
        case Op::LoadX: h = H::LoadX; break;
        case Op::LoadC: h = asDouble ? H::LoadCD : H::LoadC; break;
        case Op::Save: h = H::Save, s.arg = in.arg * int64_t(sizeof(Extended)); break;
        case Op::Store: h = H::Store; break;
        case Op::PowI:
            h = in.arg == 2 ? H::Square : in.arg == 3 ? H::Cube : H::PowI;
            s.arg = in.arg - 1;
            break;
        case Op::Recip: h = H::Recip; break;
        case Op::One: h = H::One; break;
        case Op::Neg: h = H::Neg; break;
        case Op::Exp: h = H::Exp; break;
        case Op::Ln: h = H::Ln; break;
        case Op::Lg: h = H::Lg; break;
        case Op::Sqrt: h = H::Sqrt; break;
        case Op::Abs: h = H::Abs; break;
        case Op::Sin: h = H::Sin; break;
        case Op::Cos: h = H::Cos; break;
        case Op::Tan: h = H::Tan; break;
        case Op::Atan: h = H::Atan; break;
        default:
            h = BinaryHandler(in, asDouble);
            if (in.form == Form::Slot) s.arg = in.arg * int64_t(sizeof(Extended));
            break;
        }
        // x loaded for a square, a cube, exp or sin: one step for both.
        if (!steps.empty() && steps.back().handler == table[static_cast<int>(H::LoadX)]) {
            const H fused = h == H::Square ? H::SquareX : h == H::Cube ? H::CubeX : h == H::Exp ? H::ExpX
                            : h == H::Sin  ? H::SinX    : h;
            if (fused != h) {
                steps.back().handler = table[static_cast<int>(fused)];
                continue;
            }
        }
        s.handler = table[static_cast<int>(h)];
        steps.push_back(s);
    }
}

}  // namespace formula

void Formula::Evaluate(const Extended* x, Extended* y, std::size_t count) const {
    if (count == 0) return;
    alignas(16) Extended slots[formula::kMaxSlots];
    Run(fast_.data(), x, y, count, slots);
}
