/*
 * Checks three ways of writing an extended value: with all the digits it needs, rounded to a
 * number of significant digits, and as a user would type it. The first and the last are read back
 * with StrToFloat under the same separator and compared bit by bit. The x87 status word is then
 * read, as a conversion must not leave a fault flag for later computations to find.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <string>

#include "tests/SeparatorGuard.h"
#include "platform/TextConvert.h"
#include "platform/NumberText.h"

namespace {

// An extended value fills 10 bytes and the rest of its storage is padding with no fixed content,
// so only 10 are compared. Unlike ==, this tells -0 from 0.
bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

uint16_t StatusWord() {
    uint16_t sw;
    // This form of the instruction does not wait for pending exceptions and leaves the flags as
    // they are.
    asm volatile("fnstsw %0" : "=m"(sw)::"memory");
    return sw;
}

// The full digits read back to the same extended value under either
// separator, and the conversion leaves no flag behind.
TEST(ShortestText, ReadsBackExactly) {
    for (char separator : {'.', ','}) {
        SeparatorGuard guard(separator);
        for (Extended v : {6.118445892627767669621678589712450917850L, 1.25e-15L, -3.2713e-14L, 0.1L, -0.0L, 51200.0L,
                           LDBL_MAX, std::numeric_limits<Extended>::denorm_min(), LDBL_MIN}) {
            const std::string text = ShortestText(v);
            EXPECT_TRUE(SameBits(StrToFloat(text), v)) << text;
            EXPECT_EQ(text.find(separator == '.' ? ',' : '.'), std::string::npos) << text;
        }
        // The mask takes the invalid, divide-by-zero and overflow flags. They stay set until
        // cleared, so one check after the loop covers all its values. The inexact flag is left
        // out, as rounding raises it in ordinary work.
        EXPECT_EQ(StatusWord() & 0x0D, 0);
    }
    SeparatorGuard comma(',');
    EXPECT_EQ(ShortestText(0.5L), "0,5");
    EXPECT_EQ(ShortestText(100), "100");
}

TEST(RoundedText, SignificantDigitsWithTheSeparator) {
    SeparatorGuard comma(',');
    EXPECT_EQ(RoundedText(5.3840537L, 3), "5,38");
    // The exponent letter is small here, while PlainText writes a capital one.
    EXPECT_EQ(RoundedText(-1.2345e-15L, 3), "-1,23e-15");
    EXPECT_EQ(RoundedText(0, 3), "0");
    EXPECT_EQ(RoundedText(11.5L, 3), "11,5");
}

// The interval's ends in a header: as typed, the regional separator, an
// exponent only where the digits would not fit, and the digits read back.
struct PlainCase {
    Extended value;
    const char* comma;  // under the decimal comma
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.comma; }

class PlainTextCase : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainTextCase, WritesTheValueAsTyped) {
    const PlainCase& c = GetParam();
    SeparatorGuard comma(',');
    const std::string text = PlainText(c.value);
    EXPECT_EQ(text, c.comma);
    EXPECT_TRUE(SameBits(StrToFloat(text), c.value)) << text;
    EXPECT_EQ(StatusWord() & 0x0D, 0);
}

// 1e20 is still written out with its 21 digits, while 1e30 takes an exponent.
INSTANTIATE_TEST_SUITE_P(Ends, PlainTextCase,
                         testing::Values(PlainCase{4, "4"}, PlainCase{-1000000, "-1000000"},
                                         PlainCase{-2.5L, "-2,5"}, PlainCase{0.000125L, "0,000125"},
                                         PlainCase{0, "0"}, PlainCase{0.1L, "0,1"},
                                         PlainCase{1e20L, "100000000000000000000"},
                                         PlainCase{1e30L, "1E+30"}, PlainCase{-1.5e-30L, "-1,5E-30"},
                                         PlainCase{2147483647, "2147483647"}));

TEST(PlainText, TheSeparatorInForce) {
    SeparatorGuard point('.');
    EXPECT_EQ(PlainText(-2.5L), "-2.5");
    EXPECT_EQ(PlainText(-1.5e-30L), "-1.5E-30");
}

}  // namespace
