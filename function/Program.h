#pragma once
// A formula as its program: the steps in evaluation order on a stack of
// values. Operations take their operands from the top of the stack, or one
// of them from a constant, from x or from a parked value (a slot) named in
// the step, so that a number or x is never pushed only to be used at once.
// The fast program holds at most kRegisters values in the x87 registers and
// parks the rest in memory (Save); the checked one runs the same steps on
// stored values (Checked.cpp).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "numerics/Extended.h"

namespace formula {

// Values held in the x87 registers at once; an operation needs two more at
// most (exp's steps), so eight are enough.
constexpr int kRegisters = 6;
// Values parked at once: no more than the operands waiting.
constexpr int kMaxSlots = 256;
// Powers with an integer exponent up to this are repeated multiplication.
constexpr int kMaxRepeatedPower = 1024;

enum class Op : uint8_t {
    LoadX,  // push x
    LoadC,  // push c
    Save,   // pop into slot `arg`
    Store,  // the top is the result
    // Binary: a op b.
    Add, Sub, Mul, Div,
    Pow,    // exp(b ln a)
    // Unary, on the top.
    PowI,   // top^arg by arg - 1 multiplications from the left, arg >= 2
    Recip,  // 1 / top
    One,    // 1 in place of the top
    Neg, Exp, Ln, Lg, Sqrt, Abs, Sin, Cos, Tan, Atan,
};

// Where a binary operation finds a and b.
enum class Form : uint8_t {
    Stack,   // a below the top, b on top
    Slot,    // a in slot `arg`, b on top
    RightC,  // a on top, b = c
    RightX,  // a on top, b = x
    LeftC,   // a = c, b on top
    LeftX,   // a = x, b on top
};

struct Instr {
    Op op;
    Form form = Form::Stack;
    Extended c = 0;
    int64_t arg = 0;
};

inline bool IsBinary(Op op) { return op >= Op::Add && op <= Op::Pow; }

// A step of the fast program: where its handler is in the interpreter
// (Fast.cpp) and its operand. The interpreter reads the fields at these
// offsets.
struct alignas(16) Step {
    Extended c;           // the constant, 80 bits
    const void* handler;
    int64_t arg;          // a slot's byte offset, a repeat count, or a constant that is a double
};
static_assert(sizeof(Step) == 32 && offsetof(Step, handler) == 16 && offsetof(Step, arg) == 24);

// A step of the precise program (Precise.cpp): the same operations in
// evaluation order on a stack of kPreciseBits values, with numbers as typed
// and e and pi as they are, not rounded to extended, and nothing folded.
// LoadC pushes constant `arg`; PowI pops the exponent, whole and given as
// `arg` (of either sign), and raises the top to it. No Save, Recip or One.
struct PreciseStep {
    Op op;
    int64_t arg = 0;
};

// The fast program of `code` into `steps`.
void Translate(const std::vector<Instr>& code, std::vector<Step>& steps);

}  // namespace formula
