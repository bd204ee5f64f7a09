/*
 * Checks the reading of an extended value from text: what is accepted, how it is rounded and what
 * is refused. Accepted texts are compared with literals or with strtold, and refused ones must
 * throw EConvertError with the whole text in the message. The decimal separator is a shared
 * setting, so the tests hold a SeparatorGuard while they convert. The last two tests watch the x87
 * fault flags, which a conversion must neither raise for its caller nor wipe out.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/SeparatorGuard.h"
#include "platform/TextConvert.h"

namespace {

// Prints a long double with every digit that tells it apart from its neighbours.
std::string Show(Extended x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", x);
    return buf;
}

std::string Zeros(size_t n) { return std::string(n, '0'); }

struct FloatCase {
    std::string text;
    Extended expected;  // compiler-rounded literal: correctly rounded
};

// Some texts are thousands of zeros long, so the case's name shows only the first 60 characters.
void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << '"' << (c.text.size() > 60 ? c.text.substr(0, 60) + "..." : c.text) << "\" -> "
        << Show(c.expected);
}

class StrToFloatComma : public ::testing::TestWithParam<FloatCase> {
protected:
    SeparatorGuard comma_{','};
};

TEST_P(StrToFloatComma, ConvertsToNearestExtended) {
    const FloatCase& c = GetParam();
    Extended value = StrToFloat(c.text);
    EXPECT_EQ(value, c.expected) << "text '" << c.text << "' gave " << Show(value)
                                 << ", expected " << Show(c.expected);
    // -0 equals 0, so the sign needs a check of its own: "-," and "-1E-4960" must give a negative
    // zero.
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << "text '" << c.text << "'";
}

// Blanks are allowed at both ends. A lone separator reads as 0, and an exponent letter with no
// digits after it, even with a sign, counts as no exponent: "2e-" is 2.
INSTANTIATE_TEST_SUITE_P(
    Grammar, StrToFloatComma,
    ::testing::Values(FloatCase{"1", 1.0L}, FloatCase{"+1", 1.0L}, FloatCase{"-2,5", -2.5L},
                      FloatCase{" 1", 1.0L}, FloatCase{"1 ", 1.0L},
                      FloatCase{"   -3,25e2   ", -325.0L}, FloatCase{"0012,50", 12.5L},
                      FloatCase{",5", 0.5L}, FloatCase{"5,", 5.0L}, FloatCase{",", 0.0L},
                      FloatCase{" ,", 0.0L}, FloatCase{"-,", -0.0L}, FloatCase{"-0", -0.0L},
                      FloatCase{",E5", 0.0L}, FloatCase{"1E", 1.0L}, FloatCase{"2e-", 2.0L},
                      FloatCase{"3E+", 3.0L}, FloatCase{"1E+2", 100.0L},
                      FloatCase{"1,5e-3", 0.0015L}, FloatCase{"7E0", 7.0L}));

// Exponent digits are read until the exponent reaches 500; leading zeros
// and the mantissa's own digits still count towards the range.
INSTANTIATE_TEST_SUITE_P(
    Exponent, StrToFloatComma,
    ::testing::Values(FloatCase{"1E500", 1e500L}, FloatCase{"1E0000500", 1e500L},
                      FloatCase{"1E-500", 1e-500L}, FloatCase{"1E501", 1e501L},
                      FloatCase{"1E999", 1e999L}, FloatCase{"1E4932", 1e4932L},
                      FloatCase{"1E-4950", 1e-4950L}, FloatCase{"1E-4960", 0.0L},
                      FloatCase{"-1E-4960", -0.0L},
                      FloatCase{"1" + Zeros(600) + "E-500", 1e100L},
                      FloatCase{"," + Zeros(4500) + "1", 1e-4501L},
                      FloatCase{"," + Zeros(4000) + "1E-500", 1e-4501L},
                      FloatCase{"0," + Zeros(5000) + "1", 0.0L}));

// Rounding to the 64-bit significand, including ties (to even) and values a
// hair off a tie.
INSTANTIATE_TEST_SUITE_P(
    Rounding, StrToFloatComma,
    ::testing::Values(
        FloatCase{"0,1", 0.1L}, FloatCase{"-0,3", -0.3L},
        FloatCase{"3,14159265358979323846264338327950288", 3.14159265358979323846264338327950288L},
        FloatCase{"18446744073709551617", 18446744073709551616.0L},  // 2^64 + 1: tie, down
        FloatCase{"18446744073709551619", 18446744073709551620.0L},  // 2^64 + 3: tie, up
        FloatCase{"18446744073709551617," + Zeros(30) + "1", 18446744073709551618.0L},
        // 2^60 < x < 2^61: the ulp is 1/8, so ,6875 is the tie of ,625 and ,75.
        FloatCase{"1844674407370955161,68749999999999999999", 1844674407370955161.625L},
        FloatCase{"1844674407370955161,68750000000000000001", 1844674407370955161.75L},
        FloatCase{"0,0000000000000000000000000000001", 1e-31L},
        FloatCase{"1,18973149535723176502E4932", LDBL_MAX},
        FloatCase{"-1,18973149535723176502E4932", -LDBL_MAX},
        // Just below the tie of LDBL_MAX and 2^16384 (1,18973149535723176505351...E4932).
        FloatCase{"1,18973149535723176505E4932", LDBL_MAX},
        FloatCase{"3,3621031431120935063E-4932", LDBL_MIN},
        FloatCase{"3,6451995318824746025E-4951", LDBL_TRUE_MIN},
        FloatCase{"1,8E-4951", 0.0L},                 // below half the least subnormal
        FloatCase{"1,9E-4951", LDBL_TRUE_MIN},        // above it
        FloatCase{"1,2345678901234567890123E-4940", 1.2345678901234567890123E-4940L}));

TEST(StrToFloat, AgreesWithCLibraryOnCanonicalText) {
    SeparatorGuard comma{','};
    const char* const cases[] = {
        "9007199254740993",      "0,30000000000000000001", "123456789012345678901234567890",
        "2,2250738585072014E-308", "4,9406564584124654E-324", "1,797693134862315708E308",
        "6,103515625E-5",        "8,9884656743115795386E307",
    };
    for (const char* text : cases) {
        std::string canonical = text;
        // strtold takes the point in the C locale, so the comma is replaced for it, while
        // StrToFloat gets the text as it stands.
        for (char& c : canonical)
            if (c == ',') c = '.';
        const Extended expected = std::strtold(canonical.c_str(), nullptr);
        EXPECT_EQ(StrToFloat(text), expected) << text;
    }
}

// Each block ends the life of its guard before the next one begins. The separator not in force is
// an error, neither skipped nor taken as a second spelling.
TEST(StrToFloat, UsesTheSeparatorInForce) {
    {
        SeparatorGuard point{'.'};
        EXPECT_EQ(StrToFloat("1.5"), 1.5L);
        EXPECT_EQ(StrToFloat("."), 0.0L);
        EXPECT_THROW(StrToFloat("1,5"), EConvertError);
    }
    {
        SeparatorGuard comma{','};
        EXPECT_EQ(StrToFloat("1,5"), 1.5L);
        EXPECT_THROW(StrToFloat("1.5"), EConvertError);
    }
}

class StrToFloatRejects : public ::testing::TestWithParam<std::string> {
protected:
    SeparatorGuard comma_{','};
};

TEST_P(StrToFloatRejects, WithTheWholeTextInTheMessage) {
    const std::string& text = GetParam();
    try {
        Extended value = StrToFloat(text);
        // Reached only when nothing was thrown. Without it a wrongly accepted text would pass the
        // test in silence.
        ADD_FAILURE() << "'" << text << "' was accepted as " << Show(value);
    } catch (const EConvertError& e) {
        // The message quotes the text untrimmed, with its blanks: " 1,2,3 " appears with both.
        EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid floating point value");
    }
}

// Only the space counts as a blank, so a tab or a line end is refused at either end. "E5" fails
// because no digit or separator precedes the letter, while ",E5" is accepted as 0. The C library's
// "inf", "nan" and "0x10" are refused too.
INSTANTIATE_TEST_SUITE_P(
    Syntax, StrToFloatRejects,
    ::testing::Values("", " ", "   ", "-", "+", "+-1", "--1", "1,2,3", ",,", "5-", "1.5",
                      "1 2", "1e 5", "E5", "e", "-E", "1EE5", "1E5,", "1E2+", "\t1", "1\t", "1\n",
                      "1_000", "1'000", "0x10", "inf", "nan", "1d", " 1,2,3 "));

// Reading stops once the exponent has reached 500, and a digit left over is an error. For "1E5000"
// it goes 5, 50, 500, and the last 0 remains. "1E4932" passes, because 493 is still below 500 and
// the 2 is taken. The rule looks at the digits alone, so "0E5001" fails although its value would
// be 0.
INSTANTIATE_TEST_SUITE_P(
    ExponentDigits, StrToFloatRejects,
    ::testing::Values("1E5000", "1E-5000", "1E10000", "1E0005000", "0E5001", ",E12345"));

// A value too large throws the same error as bad syntax, while one too small becomes 0. The text
// ending in 506E4932 lies just above the tie between LDBL_MAX and 2^16384 and so rounds out of
// range, and "0,001E4936" is 1E4933 written differently.
INSTANTIATE_TEST_SUITE_P(Range, StrToFloatRejects,
                         ::testing::Values("1,2E4932", "-1,2E4932", "1,18973149535723176506E4932",
                                           "1E4933", "1" + Zeros(5000), "0,001E4936"));

// strtold flags overflow and underflow on the x87 unit; the program would take
// a left-over flag for a fault of its own next computation.
TEST(StrToFloat, LeavesNoFaultFlagRaised) {
    SeparatorGuard comma{','};
    const std::string texts[] = {"1,2E4932", "1E-4950", "1E-4960", "1,18973149535723176502E4932",
                                 "-1E999", "0,1", "1" + Zeros(5000)};
    for (const std::string& text : texts) {
        // Flags stay set until cleared, so without this one text's fault would be blamed on those
        // after it.
        fpu::ClearFlags();
        Extended value = 0;
        try {
            value = StrToFloat(text);
        } catch (const EConvertError&) {
        }
        EXPECT_EQ(fpu::StatusAfter(value) & fpu::kFaults, 0) << text;
    }
    fpu::ClearFlags();
}

TEST(StrToFloat, KeepsAFlagRaisedBeforeIt) {
    SeparatorGuard comma{','};
    fpu::ClearFlags();
    // The volatile read keeps the compiler from working out the product beforehand, so the
    // overflow happens on the unit at run time.
    volatile Extended big = LDBL_MAX;
    Extended overflowed = big * 2;
    // The test proves something only if the flag is really up before the conversion.
    ASSERT_NE(fpu::StatusAfter(overflowed) & fpu::kOverflow, 0);
    // This result is below LDBL_MIN, so the conversion may meet an underflow of its own. It must
    // get rid of that without clearing the caller's overflow.
    Extended value = StrToFloat("1E-4950");
    EXPECT_NE(fpu::StatusAfter(value) & fpu::kOverflow, 0);
    fpu::ClearFlags();
}

}  // namespace
