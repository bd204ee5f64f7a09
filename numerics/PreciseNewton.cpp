/*
 * Recomputes the divided differences in kPreciseBits and measures the model's rounding and the
 * polynomials' own error against them. TrueDigits rebuilds the whole triangle and compares it cell
 * by cell with a table already formed. PreciseSampleErrors works in two rounds on the pool: the
 * first builds one polynomial for each n, the second evaluates f and those polynomials at the
 * shared samples. Workers draw their work from atomic counters and write to places of their own,
 * and the calling thread merges the results once a round has ended. Missing values travel as NaN
 * or infinity, and faults of the extended steps end as empty results.
 */
#include "numerics/PreciseNewton.h"

#include <algorithm>
#include <atomic>

#include "numerics/Job.h"
#include "numerics/Parallel.h"

namespace {

// The divided differences of (X[i], f(X[i])), i < n, in place as
// DividedDifferences forms them: columns[k][i] = f[x_i..x_{i+k}].
std::vector<std::vector<Precise>> PreciseDifferences(PreciseFunction f, const TNodeArray& X, int n) {
    std::vector<std::vector<Precise>> columns(1, std::vector<Precise>(std::size_t(n)));
    std::vector<Precise> x;
    for (int i = 0; i < n; ++i) {
        x.emplace_back(X[std::size_t(i)]);
        f(columns[0][std::size_t(i)], x.back());
    }
    // D is overwritten pass by pass while columns[0] keeps the values. Rising i is essential: D[i
    // + 1] must still hold the previous order when D[i] is formed. With n = 3, pass 1 leaves
    // f[x_0,x_1] and f[x_1,x_2], and pass 2 divides their difference by x_0 - x_2.
    std::vector<Precise> D = columns[0];
    Precise denominator;
    for (int j = 1; j < n; ++j) {
        std::vector<Precise>& column = columns.emplace_back(std::size_t(n - j));
        for (int i = 0; i + j < n; ++i) {
            mpfr_sub(D[i].get(), D[i].get(), D[i + 1].get(), MPFR_RNDN);
            mpfr_sub(denominator.get(), x[i].get(), x[i + j].get(), MPFR_RNDN);
            mpfr_div(D[i].get(), D[i].get(), denominator.get(), MPFR_RNDN);
            column[std::size_t(i)] = D[i];
        }
    }
    return columns;
}

// One n's polynomial: its abscissas and its coefficients f[x_0..x_j].
struct Polynomial {
    std::vector<Precise> x, c;
};

// The abscissas of MakeNodes, each step checked.
bool Abscissas(Extended A, Extended B, int n, TNodeArray& X) {
    try {
        // The n nodes bound n - 1 steps: A = 0, B = 1, n = 5 gives h = 0.25 and the nodes 0, 0.25,
        // 0.5, 0.75, 1. With n = 1 the divisor is zero.
        const Extended h = fpu::Div(fpu::Sub(B, A), n - 1);
        for (int i = 1; i <= n; ++i) X[std::size_t(i - 1)] = fpu::Add(fpu::Mul(i - 1, h), A);
        return true;
    } catch (const EMathError&) {
        return false;
    }
}

// The samples taken at once by a worker, between two looks at the cancel.
constexpr uint64_t kPiece = 16;

// The value -1 marks that no sample has been seen; errors are absolute values, so even an error of
// 0 replaces it.
struct Best {
    double value = -1;
    uint64_t s = 0;
};

}  // namespace

TrueDigitsTable TrueDigits(PreciseFunction f, const TNodeArray& X, const DividedDifferenceTable& table) {
    TrueDigitsTable digits;
    if (table.columns.empty()) return digits;
    const int n = int(table.columns[0].size());
    const std::vector<std::vector<Precise>> exact = PreciseDifferences(f, X, n);
    // The loops follow the table's shape, not the exact triangle's, because a faulted table stops
    // early. With n = 4 and a fault at row 1 of order 2, its columns have 4, 3 and 1 cells, and so
    // do the digits.
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
        std::vector<int>& column = digits.columns.emplace_back();
        for (std::size_t i = 0; i < table.columns[k].size(); ++i)
            column.push_back(AgreeingDigits(table.columns[k][i], exact[k][i]));
    }
    return digits;
}

// Needs 1 <= firstN and lastN <= MaxNodes, since every n reads D[0] and fills the first n places
// of a TNodeArray. A range with lastN < firstN gives an empty result.
std::vector<std::optional<LargestError>> PreciseSampleErrors(PreciseFunction f, Extended A, Extended B, int firstN,
                                                             int lastN, int M) {
    std::vector<std::optional<LargestError>> errors(std::size_t(std::max(0, lastN - firstN + 1)));
    // Each n's polynomial, the n taken in turn on the pool.
    std::vector<std::optional<Polynomial>> polynomials(errors.size());
    std::atomic<int> nextN{firstN};
    RunOnWorkers([&](int) {
        // Each n is claimed by one worker and has its own slot, so the writes need no lock.
        // Claiming one at a time evens out the work, which grows as n squared.
        for (int n; (n = nextN.fetch_add(1)) <= lastN;) {
            TNodeArray X{};
            if (!Abscissas(A, B, n, X)) continue;
            Polynomial p;
            for (int i = 0; i < n; ++i) p.x.emplace_back(X[std::size_t(i)]);
            // The differences in place; c[j] is D[0] after pass j.
            std::vector<Precise> D(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) f(D[std::size_t(i)], p.x[std::size_t(i)]);
            p.c.push_back(D[0]);
            Precise denominator;
            for (int j = 1; j < n; ++j) {
                for (int i = 0; i + j < n; ++i) {
                    mpfr_sub(D[i].get(), D[i].get(), D[i + 1].get(), MPFR_RNDN);
                    mpfr_sub(denominator.get(), p.x[i].get(), p.x[i + j].get(), MPFR_RNDN);
                    mpfr_div(D[i].get(), D[i].get(), denominator.get(), MPFR_RNDN);
                }
                p.c.push_back(D[0]);
            }
            // The last coefficient depends on all n values, so a NaN at any node reaches it and
            // drops this n; the other n go on.
            if (std::all_of(p.c.begin(), p.c.end(), [](const Precise& c) { return c.Finite(); }))
                polynomials[std::size_t(n - firstN)] = std::move(p);
        }
    });
    ThrowIfCancelled();
    Extended BmA;
    try {
        BmA = fpu::Sub(B, A);
    } catch (const EMathError&) {
        return errors;
    }
    // Widened before the 1 is added, so the largest int M does not overflow. M = 100 gives the
    // samples 0 to 100.
    const uint64_t count = uint64_t(uint32_t(M)) + 1;
    // Sample s, checked; false where it faults.
    auto sample = [&](uint64_t s, Extended& t) {
        try {
            t = SamplePointFrom<CheckedOps>(A, BmA, M, Extended(s));
            return true;
        } catch (const EMathError&) {
            return false;
        }
    };
    Job* const job = CurrentJob();
    std::atomic<uint64_t> next{0}, done{0};
    // Both a cancel and a missing value set stop; valueless tells the two apart after the run.
    std::atomic<bool> stop{false}, valueless{false};
    std::vector<std::vector<Best>> bests(static_cast<std::size_t>(WorkerCount()));
    RunOnWorkers([&](int part) {
        JobScope scope(job);
        std::vector<Best>& best = bests[std::size_t(part)];
        best.assign(polynomials.size(), Best{});
        Precise t, y, d, P, S;
        for (uint64_t from; !stop.load(std::memory_order_relaxed) && (from = next.fetch_add(kPiece)) < count;) {
            const uint64_t to = std::min(count, from + kPiece);
            for (uint64_t s = from; s < to; ++s) {
                Extended te;
                if (!sample(s, te)) {
                    // The samples are common to all n, so one without a value voids every result.
                    valueless = stop = true;
                    break;
                }
                t = Precise(te);
                f(y, t);
                if (!y.Finite()) {
                    valueless = stop = true;
                    break;
                }
                for (std::size_t k = 0; k < polynomials.size(); ++k) {
                    if (!polynomials[k]) continue;
                    const Polynomial& p = *polynomials[k];
                    // S := sum_j f[x_0..x_j] prod_{i<j} (t - x_i), as NewtonPolynomial sums it.
                    mpfr_set(S.get(), p.c[0].get(), MPFR_RNDN);
                    mpfr_set_ui(P.get(), 1, MPFR_RNDN);
                    for (std::size_t j = 1; j < p.c.size(); ++j) {
                        // P takes its new factor before c[j] is added. For t^2 on the nodes 0, 1,
                        // 2 the coefficients are 0, 1, 1; at t = 3, P goes 3, 6 and S goes 0, 3,
                        // 9.
                        mpfr_sub(d.get(), t.get(), p.x[j - 1].get(), MPFR_RNDN);
                        mpfr_mul(P.get(), d.get(), P.get(), MPFR_RNDN);
                        mpfr_fma(S.get(), P.get(), p.c[j].get(), S.get(), MPFR_RNDN);
                    }
                    // Subtracted in full precision and narrowed to double afterwards; narrowing y
                    // and S first would lose small errors.
                    mpfr_sub(d.get(), y.get(), S.get(), MPFR_RNDN);
                    const double error = std::abs(d.ToDouble());
                    if (error > best[k].value || (error == best[k].value && s < best[k].s)) best[k] = {error, s};
                }
            }
            const uint64_t now = done.fetch_add(to - from) + (to - from);
            try {
                // One part tells the progress; every part sees a cancel.
                if (part == WorkerCount() - 1)
                    ReportProgress(now);
                else
                    ThrowIfCancelled();
            } catch (const ECancelled&) {
                // The cancel is kept inside the worker and becomes a stop for all; the calling
                // thread throws it after the run.
                stop = true;
            }
        }
    });
    // Must come before the merge, as a cancel leaves samples untaken.
    ThrowIfCancelled();
    if (valueless) return errors;
    for (std::size_t k = 0; k < polynomials.size(); ++k) {
        if (!polynomials[k]) continue;
        Best best;
        // Equal errors go to the smaller s, so the answer does not depend on which worker took
        // which piece: {0.5, 40} and {0.5, 8} give sample 8.
        for (const std::vector<Best>& part : bests)
            if (part[k].value > best.value || (part[k].value == best.value && part[k].s < best.s)) best = part[k];
        Extended t = 0;
        if (best.value >= 0 && sample(best.s, t)) errors[k] = LargestError{best.value, static_cast<double>(t)};
    }
    return errors;
}
