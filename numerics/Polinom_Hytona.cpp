#include "numerics/Polinom_Hytona.h"

#include "numerics/Arith.h"

namespace {

// N(t) = sum_j f[x_0..x_j] * prod_{k<j} (t - x_k), the divided differences
// formed in place: D[i] := (D[i] - D[i+1]) / (X[i] - X[i+j]).
template <class Ops>
Extended Newton(const TNodeArray& X, const TNodeArray& Y, int n, Extended t) {
    TNodeArray D;
    for (int i = 0; i < n; ++i) D[i] = Y[i];
    Extended S = Y[0];
    Extended P = 1;
    for (int j = 1; j <= n - 1; ++j) {
        for (int i = 0; i <= n - 1 - j; ++i) D[i] = DividedDifferenceStep<Ops>(D[i], D[i + 1], X[i], X[i + j]);
        P = Ops::Mul(Ops::Sub(t, X[j - 1]), P);
        S = Ops::Add(Ops::Mul(P, D[0]), S);
    }
    return S;
}

}  // namespace

Extended NewtonPolynomial(TNodeArray X, TNodeArray Y, int n, Extended t) {
    return fpu::FastOrChecked([&] { return Newton<FastOps>(X, Y, n, t); },
                              [&] { return Newton<CheckedOps>(X, Y, n, t); }, t, X, Y);
}

DividedDifferenceTable DividedDifferences(const TNodeArray& X, const TNodeArray& Y, int n) {
    DividedDifferenceTable table;
    if (n <= 0) return table;
    TNodeArray D;
    for (int i = 0; i < n; ++i) D[i] = Y[i];
    table.columns.emplace_back(D.begin(), D.begin() + n);
    // Checked one step at a time: a few hundred steps, and the one that
    // faults is the note's place.
    for (int j = 1; j <= n - 1; ++j) {
        std::vector<Extended>& column = table.columns.emplace_back();
        for (int i = 0; i <= n - 1 - j; ++i) {
            try {
                D[i] = DividedDifferenceStep<CheckedOps>(D[i], D[i + 1], X[i], X[i + j]);
            } catch (const EMathError& e) {
                table.fault = DividedDifferenceTable::Fault{i, j, e.what()};
                return table;
            }
            column.push_back(D[i]);
        }
    }
    return table;
}
