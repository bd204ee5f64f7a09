/*
 * Checks the reading of a 32-bit integer from decimal or hexadecimal text. Accepted texts are
 * compared with their value, and refused ones must throw EConvertError with the whole text quoted
 * in the message. No decimal separator plays a part, so no guard is needed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/TextConvert.h"

namespace {

struct IntCase {
    std::string text;
    int expected;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.text << "\" -> " << c.expected; }

class StrToIntAccepts : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntAccepts, Value) {
    const IntCase& c = GetParam();
    EXPECT_EQ(StrToInt(c.text), c.expected) << "text '" << c.text << "'";
}

// Leading blanks and zeros do not count towards the range, and a plus sign is allowed. The
// negative side reaches one further than the positive, so -2147483648 must not fail on the way
// through its positive counterpart.
INSTANTIATE_TEST_SUITE_P(
    Decimal, StrToIntAccepts,
    ::testing::Values(IntCase{"0", 0}, IntCase{"100", 100}, IntCase{"+7", 7}, IntCase{"-7", -7},
                      IntCase{"-0", 0}, IntCase{"007", 7}, IntCase{"   12", 12},
                      IntCase{"2147483647", INT_MAX}, IntCase{"-2147483648", INT_MIN},
                      IntCase{"00000000002147483647", INT_MAX}));

// A 32-bit pattern: up to eight significant digits, leading zeros free.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, StrToIntAccepts,
    ::testing::Values(IntCase{"$FF", 255}, IntCase{"xff", 255}, IntCase{"X10", 16},
                      IntCase{"0x7FFFFFFF", INT_MAX}, IntCase{"0XFFFFFFFF", -1},
                      IntCase{"$80000000", INT_MIN}, IntCase{"$fffffffe", -2},
                      IntCase{"$000000000001", 1}, IntCase{"0x0000000FFFFFFFF", -1},
                      IntCase{"  $a", 10}, IntCase{"$0", 0}, IntCase{"0x00", 0}));

class StrToIntRejects : public ::testing::TestWithParam<std::string> {};

TEST_P(StrToIntRejects, WithTheWholeTextInTheMessage) {
    const std::string& text = GetParam();
    try {
        int value = StrToInt(text);
        // Reports a text that was accepted by mistake, which would otherwise end the test without
        // a failure.
        ADD_FAILURE() << "'" << text << "' was accepted as " << value;
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
}

// Blanks may stand only in front: "12 " is refused here, although StrToFloat allows blanks at the
// end. A digit of another script is refused as well.
INSTANTIATE_TEST_SUITE_P(Syntax, StrToIntRejects,
                         ::testing::Values("", " ", "12 ", "1 2", "-", "+", "--1", "+-1", "- 1",
                                           "1,0", "1.0", "1e3", "\t1", "12a", "٣"));

// The decimal cases start one step past each end of the range. "$100000000" has nine significant
// hexadecimal digits, one more than 32 bits hold.
INSTANTIATE_TEST_SUITE_P(Range, StrToIntRejects,
                         ::testing::Values("2147483648", "-2147483649", "99999999999999999999",
                                           "$100000000", "0x1FFFFFFFF",
                                           "0xFFFFFFFFFFFFFFFFFFFF"));

// A hexadecimal text takes no sign, before or after its prefix. Negative values are written as
// their bit pattern instead, as with 0XFFFFFFFF for -1. A prefix with no digit after it is an
// error, not 0.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, StrToIntRejects,
                         ::testing::Values("0x", "$", "x", "X", "-$1", "+0x1", "-0x1", "$G",
                                           "0x-1", "$ 1", "$1 ", "0xx1", "$$1", "h10", "10h"));

}  // namespace
