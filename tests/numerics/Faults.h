/*
 * Turns the way a computation ends into a value that tests can compare, and reads the x87 status
 * and control words so they can check for leftover flags and a changed policy.
 */
#pragma once
// What a computation ended with: a value or one of the three faults.
#include <functional>
#include <string>

#include "numerics/Extended.h"

enum class Fault { None, InvalidOp, ZeroDivide, Overflow };

inline const char* FaultName(Fault f) {
    switch (f) {
        case Fault::None: return "none";
        case Fault::InvalidOp: return "EInvalidOp";
        case Fault::ZeroDivide: return "EZeroDivide";
        case Fault::Overflow: return "EOverflow";
    }
    return "?";
}

// The value is lost unless run stores it through a capture. Exceptions of other types pass through
// to the caller.
inline Fault FaultOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const EInvalidOp&) {
        return Fault::InvalidOp;
    } catch (const EZeroDivide&) {
        return Fault::ZeroDivide;
    } catch (const EOverflow&) {
        return Fault::Overflow;
    }
    return Fault::None;
}

inline uint16_t StatusWord() {
    uint16_t sw;
    asm volatile("fnstsw %0" : "=m"(sw)::"memory");
    return sw;
}

inline uint16_t ControlWord() {
    uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw)::"memory");
    return cw;
}

// Same bits, so +0 and -0 differ and NaNs compare by pattern.
inline bool SameBits(Extended a, Extended b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    // An x87 value occupies 10 bytes; the rest of its storage is padding with unspecified content.
    for (int i = 0; i < 10; ++i)
        if (pa[i] != pb[i]) return false;
    return true;
}
