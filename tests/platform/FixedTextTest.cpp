/*
 * Checks the text that FixedText makes of an extended value. Below 10^7 in size the value keeps at
 * most seven significant digits and is written with seven decimals, and from there on it takes a
 * scientific form. The fixture runs tables of value and text under the decimal comma. The single
 * tests after them cover a tie in the rounding, a change of separator and the values that are not
 * finite. The separator is a setting shared by all conversions, so a test whose expected text
 * contains one holds a SeparatorGuard while it runs.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "tests/SeparatorGuard.h"
#include "platform/TextConvert.h"
#include "platform/NumberText.h"

namespace {

struct FixedCase {
    Extended value;
    std::string expected;
};

// GoogleTest calls this to describe a case. With 21 significant digits, values that differ only in
// their last bit still print differently.
void PrintTo(const FixedCase& c, std::ostream* os) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.21Lg", c.value);
    *os << shown << " -> \"" << c.expected << '"';
}

class FixedTextComma : public ::testing::TestWithParam<FixedCase> {
protected:
    // GoogleTest builds a new fixture for each case, so the comma is set anew before each body
    // runs.
    SeparatorGuard comma_{','};
};

TEST_P(FixedTextComma, Text) {
    const FixedCase& c = GetParam();
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.21Lg", c.value);
    EXPECT_EQ(FixedText(c.value), c.expected) << "value " << shown;
}

// Rounding comes first, then padding with zeros: 12.345678912 becomes 12,34568 at seven digits and
// is filled up to 12,3456800. Likewise 1234567.5 has no digit left for a fraction and goes up to
// 1234568, and 9.9999996 carries over into 10.
INSTANTIATE_TEST_SUITE_P(
    Fixed, FixedTextComma,
    ::testing::Values(FixedCase{6.118445892627767L, "6,1184460"}, FixedCase{1.5L, "1,5000000"},
                      FixedCase{-1.5L, "-1,5000000"}, FixedCase{12.345678912L, "12,3456800"},
                      FixedCase{123.456L, "123,4560000"}, FixedCase{100.0L, "100,0000000"},
                      FixedCase{1234567.0L, "1234567,0000000"},
                      FixedCase{1234567.5L, "1234568,0000000"},
                      FixedCase{9999999.4L, "9999999,0000000"},
                      FixedCase{-9999999.4L, "-9999999,0000000"}, FixedCase{1.0L, "1,0000000"},
                      FixedCase{1.00000049L, "1,0000000"}, FixedCase{9.9999996L, "10,0000000"}));

// Below 1: seven decimals, so fewer significant digits.
INSTANTIATE_TEST_SUITE_P(
    BelowOne, FixedTextComma,
    ::testing::Values(FixedCase{0.5L, "0,5000000"}, FixedCase{0.1L, "0,1000000"},
                      FixedCase{0.00012345678L, "0,0001235"}, FixedCase{-0.00012345678L, "-0,0001235"},
                      FixedCase{0.99999996L, "1,0000000"}, FixedCase{-0.99999996L, "-1,0000000"},
                      FixedCase{0.00000005L, "0,0000001"}, FixedCase{-0.00000005L, "-0,0000001"},
                      FixedCase{0.00000025L, "0,0000003"}, FixedCase{-0.00000025L, "-0,0000003"},
                      FixedCase{0.000000049L, "0,0000000"}, FixedCase{-0.00000004L, "0,0000000"},
                      FixedCase{0.0L, "0,0000000"}, FixedCase{-0.0L, "0,0000000"},
                      FixedCase{1e-9L, "0,0000000"}, FixedCase{1e-4000L, "0,0000000"},
                      FixedCase{-1e-4000L, "0,0000000"}, FixedCase{LDBL_TRUE_MIN, "0,0000000"},
                      FixedCase{-LDBL_MIN, "0,0000000"}));

// From 10^7 on (after rounding): the first digit, the other kept digits
// without trailing zeros, and the exponent.
INSTANTIATE_TEST_SUITE_P(
    Scientific, FixedTextComma,
    ::testing::Values(FixedCase{1e7L, "1E7"}, FixedCase{9999999.5L, "1E7"},
                      FixedCase{-9999999.5L, "-1E7"}, FixedCase{12345678.9L, "1,234568E7"},
                      FixedCase{-2.5e12L, "-2,5E12"}, FixedCase{1.2e8L, "1,2E8"},
                      FixedCase{99999995.0L, "1E8"}, FixedCase{1.0000001e7L, "1E7"},
                      FixedCase{1.0000015e20L, "1,000002E20"}, FixedCase{1e4000L, "1E4000"},
                      FixedCase{-1e4000L, "-1E4000"}, FixedCase{LDBL_MAX, "1,189731E4932"},
                      FixedCase{9.99999951e4931L, "1E4932"}));

// The value is rounded to an 18-digit decimal image first, then at the
// seventh digit: a value a hair below a tie goes up like the tie itself.
TEST(FixedText, RoundsTheEighteenDigitImage) {
    SeparatorGuard comma{','};
    const Extended tie = 1.0000005L;
    EXPECT_EQ(FixedText(tie), "1,0000010");
    EXPECT_EQ(FixedText(std::nextafter(tie, 0.0L)), "1,0000010");
    // Neighbours of 1.0000005 lie about 1e-19 apart, while the 18-digit image has steps of 1e-17.
    // The nearest one below therefore shares the image of the tie and goes up. Another 1e-17 less
    // gives 1.00000049999999999, which goes down.
    EXPECT_EQ(FixedText(std::nextafter(tie, 0.0L) - 1e-17L), "1,0000000");
}

TEST(FixedText, UsesTheSeparatorInForce) {
    SeparatorGuard point{'.'};
    EXPECT_EQ(FixedText(1.5L), "1.5000000");
    EXPECT_EQ(FixedText(-2.5e12L), "-2.5E12");
    // The switch happens between two calls in one scope, so a FixedText that remembered the
    // separator of its first call would fail here.
    SetDecimalSeparator(',');
    EXPECT_EQ(FixedText(1.5L), "1,5000000");
}

// These texts contain no separator, so no guard is needed.
TEST(FixedText, NotANumberAndInfinity) {
    EXPECT_EQ(FixedText(std::numeric_limits<Extended>::infinity()), "INF");
    EXPECT_EQ(FixedText(-std::numeric_limits<Extended>::infinity()), "-INF");
    EXPECT_EQ(FixedText(std::numeric_limits<Extended>::quiet_NaN()), "NAN");
}

}  // namespace
