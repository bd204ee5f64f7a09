#pragma once
// The Approximate command's nodes, and its sample points computed in bulk.
//
// Sample s is t = (s (B - A)) / M + A, f(t) and the Newton polynomial at t,
// each handed over as a double. The divided differences do not depend on t,
// so they are formed once here instead of once per sample; the polynomial's
// running product and sum are then the same steps as a full evaluation, and
// every value is bit for bit the one the step-by-step command computes.
#include <cstddef>
#include <cstdint>

#include "Point.h"
#include "Polinom_Hytona.h"

// The nodes of F over [A, B]: h := (B - A) / (n - 1), then for i = 1, ..., n
// X[i-1] := (i - 1) h + A and Y[i-1] := F(X[i-1]), every step checked.
void MakeNodes(TRealFunc F, Extended A, Extended B, int n, TNodeArray& X, TNodeArray& Y);

class SamplePlan {
public:
    SamplePlan(TRealFunc F, Extended A, Extended B, int n, int M, const TNodeArray& X, const TNodeArray& Y);

    // M + 1.
    uint64_t Count() const { return count_; }

    // Samples [first, first + count) as the points (x, f) and (x, p). Returns
    // how many leading samples were computed without a fault flag; the sample
    // after them must be done step by step, which reports its fault where it
    // arises. For a function other than SourceFunc that is every sample.
    std::size_t Compute(uint64_t first, std::size_t count, Point* function, Point* polynomial) const;

private:
    std::size_t ComputeRange(uint64_t first, std::size_t count, Point* function, Point* polynomial) const;
    std::size_t Clean(uint64_t first, std::size_t count, Point* function, Point* polynomial) const;
    void Samples(uint64_t first, std::size_t count, Point* function, Point* polynomial) const;
    Extended T(uint64_t s) const;
    Extended Polynomial(Extended t) const;
    void PolynomialPair(uint64_t s, Point* polynomial) const;
    template <bool kWide>
    void FunctionPoints(uint64_t first, std::size_t count, Point* function) const;

    Extended A_, BmA_ = 0, M_;
    int32_t m_;  // M as the integer it is
    int n_;
    uint64_t count_;
    TNodeArray X_{}, Y_{}, coefficient_{};
    bool usable_ = false;  // false: every sample goes step by step
    bool narrow_ = false;  // every t within the narrow kernels' domain
};
