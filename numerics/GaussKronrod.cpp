#include "numerics/GaussKronrod.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "numerics/Arith.h"
#include "numerics/Job.h"

// To 33 significant digits; the literals round to extended.
const Extended kKronrodNodes[8] = {
    0.991455371120812639206854697526329L, 0.949107912342758524526189684047851L,
    0.864864423359769072789712788640926L, 0.741531185599394439863864773280788L,
    0.586087235467691130294144845693013L, 0.405845151377397166906606412076961L,
    0.207784955007898467600689403773245L, 0.0L,
};
const Extended kKronrodWeights[8] = {
    0.022935322010529224963732008058970L, 0.063092092629978553290700663189204L,
    0.104790010322250183839876322541518L, 0.140653259715525918745189590510238L,
    0.169004726639267902826583426598550L, 0.190350578064785409913256402421014L,
    0.204432940075298892414161999234649L, 0.209482141084727828012999174891714L,
};
const Extended kKronrodGaussWeights[4] = {
    0.129484966168869693270611432679082L, 0.279705391489276667901467771423780L,
    0.381830050505118944950369775488975L, 0.417959183673469387755102040816327L,
};

namespace {

constexpr Extended kEpsilon = LDBL_EPSILON;  // 2^-63

struct Piece {
    Extended a, b, value, error;
    bool rounding;  // the estimate is the rounding floor: halving cannot help
};

// K and G on [a, b], and the floor that rounding sets to their difference.
template <class Ops>
Piece Rule(RealFunction F, Extended a, Extended b) {
    auto f = [F](Extended x) {
        const Extended y = F(x);
        if constexpr (std::is_same_v<Ops, CheckedOps>) fpu::Check(y);
        return y;
    };
    const Extended c = Ops::Add(a, Ops::Div(Ops::Sub(b, a), 2));
    const Extended r = Ops::Div(Ops::Sub(b, a), 2);
    const Extended y0 = f(c);
    Extended left[7], right[7];
    Extended kronrod = Ops::Mul(kKronrodWeights[7], y0);
    Extended gauss = Ops::Mul(kKronrodGaussWeights[3], y0);
    Extended magnitude = fabsl(kronrod);
    for (int i = 0; i < 7; ++i) {
        const Extended d = Ops::Mul(r, kKronrodNodes[i]);
        left[i] = f(Ops::Sub(c, d));
        right[i] = f(Ops::Add(c, d));
        const Extended pair = Ops::Add(left[i], right[i]);
        const Extended term = Ops::Mul(kKronrodWeights[i], pair);
        kronrod = Ops::Add(kronrod, term);
        magnitude = Ops::Add(magnitude, fabsl(term));
        if (i % 2 == 1) gauss = Ops::Add(gauss, Ops::Mul(kKronrodGaussWeights[i / 2], pair));
    }
    // How far f moves across the interval, node to node: a node rounded to
    // its neighbour in the format, up to |x| * epsilon away, moves the sum
    // by about that much times it. Far from 0 that outweighs the rounding
    // of the values themselves.
    Extended moves = Ops::Add(fabsl(Ops::Sub(y0, left[6])), fabsl(Ops::Sub(right[6], y0)));
    for (int i = 0; i < 6; ++i)
        moves = Ops::Add(moves, Ops::Add(fabsl(Ops::Sub(left[i + 1], left[i])), fabsl(Ops::Sub(right[i], right[i + 1]))));
    const Extended value = Ops::Mul(r, kronrod);
    const Extended spread = fabsl(Ops::Mul(r, Ops::Sub(kronrod, gauss)));
    const Extended floor = Ops::Add(Ops::Mul(Ops::Mul(20 * kEpsilon, fabsl(r)), magnitude),
                                    Ops::Mul(Ops::Mul(4 * kEpsilon, std::max(fabsl(a), fabsl(b))), moves));
    return {a, b, value, std::max(spread, floor), spread <= floor};
}

Piece Checked(RealFunction F, Extended a, Extended b) {
    return fpu::FastOrChecked([&] { return Rule<FastOps>(F, a, b); }, [&] { return Rule<CheckedOps>(F, a, b); }, a,
                              b);
}

// The sum of the intervals' values, compensated: a few thousand terms keep
// the rounding of the total near one unit in the last place.
Extended Total(const std::vector<Piece>& pieces, Extended& error) {
    Extended sum = 0, carry = 0;
    error = 0;
    for (const Piece& p : pieces) {
        const Extended t = fpu::Add(sum, p.value);
        carry += fabsl(sum) >= fabsl(p.value) ? (sum - t) + p.value : (p.value - t) + sum;
        sum = t;
        error = fpu::Add(error, p.error);
    }
    return fpu::Add(sum, carry);
}

}  // namespace

KronrodResult GaussKronrod(RealFunction F, Extended a, Extended b, Extended tolerance, int maxIntervals) {
    std::vector<Piece> pieces{Checked(F, a, b)};
    // The largest estimate that halving can still lower comes first: one at
    // the rounding floor stays what it is in two halves.
    auto byError = [](const Piece& x, const Piece& y) {
        return x.rounding != y.rounding ? x.rounding : x.error < y.error;
    };
    // Running sums tell when the tolerance may be reached; the compensated
    // totals decide. Summing all intervals at every halving would make the
    // work grow with the square of their number, so the totals are taken
    // only then, or once the intervals have grown by an eighth: the running
    // sums keep the rounding of estimates long since halved away.
    Extended value = pieces[0].value, error = pieces[0].error;
    size_t open = pieces[0].rounding ? 0 : 1;  // intervals above the rounding floor
    size_t nextTotal = 1;
    KronrodResult result;
    auto take = [&] {
        result.value = Total(pieces, result.error);
        result.intervals = int(pieces.size());
        // An integral of 0, or one that rounding limits, ends at the floor.
        result.converged = open == 0 || result.error <= tolerance * fabsl(result.value);
        value = result.value;
        error = result.error;
        nextTotal = pieces.size() + pieces.size() / 8 + 1;
    };
    for (;;) {
        ThrowIfCancelled();
        const bool capped = pieces.size() >= size_t(maxIntervals);
        if (capped || pieces.size() >= nextTotal || open == 0 || error <= tolerance * fabsl(value)) {
            take();
            if (result.converged || capped) return result;
        }
        std::pop_heap(pieces.begin(), pieces.end(), byError);
        const Piece worst = pieces.back();
        const Extended mid = worst.a + (worst.b - worst.a) / 2;
        // Nothing left to halve in this format.
        if (mid == worst.a || mid == worst.b) {
            take();
            return result;
        }
        const Piece left = Checked(F, worst.a, mid), right = Checked(F, mid, worst.b);
        value = fpu::Add(fpu::Sub(value, worst.value), fpu::Add(left.value, right.value));
        error = fpu::Add(fpu::Sub(error, worst.error), fpu::Add(left.error, right.error));
        open += size_t(!left.rounding) + size_t(!right.rounding) - size_t(!worst.rounding);
        pieces.back() = left;
        std::push_heap(pieces.begin(), pieces.end(), byError);
        pieces.push_back(right);
        std::push_heap(pieces.begin(), pieces.end(), byError);
    }
}
