#pragma once
// A function of one extended real, held by reference: a plain TRealFunc, or
// any callable (a formula, say) that outlives every use of the reference.
#include <type_traits>

#include "numerics/Extended.h"

class RealFunction {
public:
    constexpr RealFunction(TRealFunc f) : plain_(f) {}  // NOLINT: a plain function is one
    template <class F>
        requires(!std::is_same_v<F, RealFunction> && std::is_invocable_r_v<Extended, const F&, Extended>)
    constexpr RealFunction(const F& f) {  // NOLINT: so is any callable
        if constexpr (std::is_convertible_v<const F&, TRealFunc>) {
            plain_ = f;  // a lambda that captures nothing
        } else {
            object_ = &f;
            call_ = [](const void* o, Extended x) -> Extended { return (*static_cast<const F*>(o))(x); };
        }
    }

    Extended operator()(Extended x) const { return plain_ ? plain_(x) : call_(object_, x); }

private:
    TRealFunc plain_ = nullptr;
    const void* object_ = nullptr;
    Extended (*call_)(const void*, Extended) = nullptr;
};
