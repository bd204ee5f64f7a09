#pragma once
// What the last Approximate command computed its lines from: the function,
// the fields, the equally spaced nodes and, once made, the Chebyshev nodes.
// The lines a menu item computes afterwards (the error, the Chebyshev line)
// and the divided differences read it from here.
#include <optional>

#include "function/StudiedFunction.h"
#include "numerics/Polinom_Hytona.h"

struct ApproximationInputs {
    StudiedFunction f;
    Extended A, B;
    int n, M;
    TNodeArray X, Y;  // the equally spaced nodes and f's values at them
};

struct ChebyshevNodes {
    TNodeArray X, Y;
};

class LastApproximation {
public:
    // A command starts from `inputs`, with the Chebyshev nodes where it made them.
    void CommandStarts(const ApproximationInputs& inputs, const std::optional<ChebyshevNodes>& chebyshev);

    // None before the first command.
    const ApproximationInputs* Inputs() const { return inputs_ ? &*inputs_ : nullptr; }
    // The Chebyshev nodes of the inputs, made now where they were not; a
    // fault in them throws. Only after a command.
    const ChebyshevNodes& MakeChebyshevNodes();
    // The Chebyshev nodes, where made.
    const ChebyshevNodes* Chebyshev() const { return chebyshev_ ? &*chebyshev_ : nullptr; }

private:
    std::optional<ApproximationInputs> inputs_;
    std::optional<ChebyshevNodes> chebyshev_;
};
