#pragma once
// The number model: 80-bit extended reals on the x87 unit, and the three
// floating-point faults that stop a command.
//
// The x87 unit runs with every exception masked; faults are found from the
// sticky status flags. A fast computation reads the flags before and after;
// only when a fault flag rose in it is it run again one step at a time (the
// checked operations below), so the first step that faults decides the class
// (fpu::FastOrChecked).

#include <cfloat>
#include <cstdint>
#include <exception>
#include <string>

#include "numerics/Exceptions.h"

using Extended = long double;
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && sizeof(Extended) >= 10,
              "Extended must be the x87 80-bit format");

using TRealFunc = Extended (*)(Extended);

// Rounding to nearest, 64-bit significand, exceptions masked, flags clear.
// Call once per thread before any arithmetic of the program.
void SetFloatingPointPolicy();

// e^x as 2^r * 2^k with k = round(x log2 e); overflow is a fault.
Extended Exp(Extended x);
// Exp's steps at full speed, for a block whose flags the caller reads
// (fpu::FastOrChecked): the same bits, a fault only left in the flags.
Extended FastExp(Extended x);
// sin x; 0 when |x| >= 2^63.
Extended Sin(Extended x);

namespace fpu {

// Status word bits of the three faults.
constexpr uint16_t kInvalid = 0x01;
constexpr uint16_t kZeroDivide = 0x04;
constexpr uint16_t kOverflow = 0x08;
constexpr uint16_t kFaults = kInvalid | kZeroDivide | kOverflow;

// The status word once `value` has been computed and every value stored to
// memory so far: the compiler cannot move those computations past this read.
template <class T>
inline uint16_t StatusAfter(const T& value) {
    uint16_t sw;
    asm volatile("fnstsw %0" : "=m"(sw) : "m"(value) : "memory");
    return sw;
}

// The status word once every value stored to memory so far is computed.
inline uint16_t StatusAfterMemory() {
    uint16_t sw;
    asm volatile("fnstsw %0" : "=m"(sw) : : "memory");
    return sw;
}

// Makes the compiler take `value` as changed here, so that no arithmetic on
// it starts before this point.
template <class T>
inline void Pin(T& value) {
    asm volatile("" : "+m"(value));
}

// The status word before any arithmetic on `values` or on memory.
template <class... T>
inline uint16_t StatusBefore(T&... values) {
    const uint16_t sw = StatusAfterMemory();
    (Pin(values), ...);
    return sw;
}

// Clears the flags and restores the policy, then throws the fault that `sw`
// shows (invalid operation before division by zero before overflow).
[[noreturn]] void Raise(uint16_t sw);

// Throws when a fault flag is up once `value` is computed.
inline void Check(const Extended& value) {
    const uint16_t sw = StatusAfter(value);
    if (sw & kFaults) Raise(sw);
}

// One arithmetic step each, checked at once. Slow: for reruns and for the
// handful of steps a command does outside the hot loops.
Extended Add(Extended a, Extended b);
Extended Sub(Extended a, Extended b);
Extended Mul(Extended a, Extended b);
Extended Div(Extended a, Extended b);

// Clears the status flags (the exception flags only; the policy stays).
inline void ClearFlags() { asm volatile("fnclex" ::: "memory"); }

// Raises in this thread's status word the fault flags of `sw`, read on
// another thread that did part of this thread's computation.
void JoinFlags(uint16_t sw);

// Whether a fault flag rose between the status words `before` and `after`.
// A flag already up before belongs to the caller: its own steps, run
// checked, find that fault where it arose.
inline bool FaultRose(uint16_t before, uint16_t after) { return (after & kFaults) && !(before & kFaults); }

// The fault protocol of every fast path. `fast` runs at full speed between
// two reads of the status word. If a fault flag rose in it, the flags are
// cleared and `checked` runs from the same saved state one checked step at a
// time: it throws at the first step that faults, or, where that is the
// answer, says how far the computation was clean. `inputs` are what `fast`
// computes from, so that none of its arithmetic starts before the first read.
template <class Fast, class Checked, class... Inputs>
[[gnu::always_inline]] inline auto FastOrChecked(const Fast& fast, const Checked& checked, Inputs&... inputs)
    -> decltype(fast()) {
    const uint16_t before = StatusBefore(inputs...);
    const auto result = fast();
    if (!FaultRose(before, StatusAfter(result))) return result;
    ClearFlags();
    return checked();
}

}  // namespace fpu

// The value handed to a 64-bit double consumer; beyond the double range it
// is an overflow fault.
double ToDouble(Extended x);
