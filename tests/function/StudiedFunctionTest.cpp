// The function as one value: the program's own f as the commands take it.
#include <gtest/gtest.h>
#include <cstring>

#include "function/SourceFunc.h"
#include "function/StudiedFunction.h"

namespace {

TEST(ProgramFunction, IsTheProgramsFWithItsKernelsAndItsPoleAtZero) {
    const StudiedFunction& f = ProgramFunction();
    EXPECT_EQ(f.Text(), "e^x/x^3-sin^3(x)");
    EXPECT_EQ(f.Kernels().gaussTriples, SourceFuncKernels.gaussTriples);
    EXPECT_EQ(f.Kernels().samplePoints, SourceFuncKernels.samplePoints);
    // The cube of 1e-200 is 1e-600, which an extended holds but a double would flush to zero.
    for (const Extended x : {4.0L, -2.5L, 1e-200L}) {
        const Extended a = f(x), b = SourceFunc(x);
        // Ten bytes are the whole extended value; the rest of the object is padding whose content
        // may differ between equal numbers.
        EXPECT_EQ(0, memcmp(&a, &b, 10)) << double(x);
    }
    EXPECT_THROW(f(0), EZeroDivide);
    EXPECT_TRUE(ProgramFunction() == f);
}

TEST(ProgramFunction, PoleWhereTheIntervalHoldsZero) {
    struct Case {
        Extended A, B;
        bool pole;
    };
    // Ends may come in either order, and an end at zero, even minus zero, counts as inside.
    // 1e-4000 does not, though as a double it would be zero.
    for (const Case& c : {Case{-1, 1, true}, Case{1, -1, true}, Case{0, 2, true}, Case{2, 0, true},
                          Case{0, 0, true}, Case{-0.0L, 3, true}, Case{4, 7, false}, Case{-7, -4, false},
                          Case{1e-4000L, 1, false}, Case{5, 5, false}}) {
        // Null means no pole in the interval.
        const Extended* pole = ProgramFunction().PoleIn(c.A, c.B);
        EXPECT_EQ(pole != nullptr, c.pole) << double(c.A) << " " << double(c.B);
        if (pole) {
            EXPECT_EQ(*pole, 0);
        }
    }
}

}  // namespace
