#!/usr/bin/env python3
"""Writes TrueDigitsCells.inc: the true digits of divided differences of
f(x) = e^x/x^3 - sin^3(x) on [4, 7] with 50 nodes, computed apart from the
program with mpmath.

The extended computation is done again at 64 bits, every step rounded to
nearest as the x87 unit rounds it: the nodes, f's steps with e^x formed as
the program forms it (2^(x log2 e), the product rounded), the differences;
the exact table at 400 bits from the same 64-bit abscissas. A cell's count
is the whole part of -lg |v - w| / |w|. The unit's 2^r - 1 and sine may
differ from these in their last bit, which moves a count a little: the test
allows one digit.

Run: python3 tests/numerics/true_digits.py > tests/numerics/TrueDigitsCells.inc
"""
import mpmath
from mpmath import mp, mpf

A, B, N = 4, 7, 50
ORDERS = [0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20, 22, 25, 30, 35, 40, 45, 49]


def extended():
    mp.prec = 64
    h = (mpf(B) - mpf(A)) / (N - 1)
    X = [mpf(i) * h + A for i in range(N)]
    Y = []
    with mp.workprec(200):
        log2e = 1 / mpmath.log(2)
    log2e = +log2e  # fldl2e: rounded to 64 bits
    for x in X:
        y = x * log2e
        k = mpmath.nint(y)
        r = y - k
        with mp.workprec(200):
            t = mpf(2) ** r - 1
        e = mpmath.ldexp(+t + 1, int(k))  # f2xm1, fld1, faddp, fscale
        c = (x * x) * x
        q = e / c
        s = mpmath.sin(x)
        p = s * s
        p = s * p
        Y.append(q - p)
    return X, Y


def differences(X, Y):
    D = list(Y)
    columns = [list(D)]
    for j in range(1, N):
        for i in range(N - j):
            D[i] = (D[i] - D[i + 1]) / (X[i] - X[i + j])
        columns.append(D[:N - j])
    return columns


def main():
    X, Y = extended()
    approx = differences(X, Y)
    mp.prec = 400
    Xe = [mpf(x) for x in X]
    exact = differences(Xe, [mpmath.exp(x) / x**3 - mpmath.sin(x)**3 for x in Xe])
    print("// Made by tests/numerics/true_digits.py: {order, index, true digits}.")
    for k in ORDERS:
        last = N - 1 - k
        for i in sorted({0, last // 2, last}):
            v, w = approx[k][i], exact[k][i]
            error = abs((v - w) / w)
            digits = 100 if error == 0 else max(0, min(100, int(mpmath.floor(-mpmath.log10(error)))))
            print("{%d, %d, %d}," % (k, i, digits))


main()
