/*
 * Keeps one command's inputs and makes their Chebyshev nodes at most once, on demand, until the
 * next command replaces both.
 */
#include "ui/LastApproximation.h"

#include "numerics/Chebyshev.h"

void LastApproximation::CommandStarts(const ApproximationInputs& inputs,
                                      const std::optional<ChebyshevNodes>& chebyshev) {
    inputs_ = inputs;
    // Assigned even when empty, which drops the previous command's nodes.
    chebyshev_ = chebyshev;
}

const ChebyshevNodes& LastApproximation::MakeChebyshevNodes() {
    if (!chebyshev_) {
        const ApproximationInputs& in = *inputs_;
        ChebyshevNodes nodes{};
        ::MakeChebyshevNodes(in.f, in.A, in.B, in.n, nodes.X, nodes.Y);
        // Stored only when complete: a throw above leaves chebyshev_ empty, and the next call
        // computes again.
        chebyshev_ = nodes;
    }
    return *chebyshev_;
}
