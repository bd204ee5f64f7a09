/*
 * Checks PutShortest, which writes a double into a buffer of the caller's with the fewest digits
 * that read back to the same value. Each case is written with both separators, compared with the
 * expected text, then parsed again and compared bit by bit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/TextConvert.h"
#include "platform/NumberText.h"

namespace {

struct Case {
    double value;
    const char* point;  // as written with the decimal point
};

// The extremes of a double; the text is the shortest that reads back.
const Case kCases[] = {
    {0.0, "0"},
    {-0.0, "-0"},
    {0.1, "0.1"},
    {-2.5, "-2.5"},
    {1.0 / 3, "0.3333333333333333"},
    {4.000000000000001, "4.000000000000001"},
    {-1.2345678901234567e-308, "-1.2345678901234567e-308"},  // the longest form
    {DBL_TRUE_MIN, "5e-324"},
    {DBL_MIN, "2.2250738585072014e-308"},
    {DBL_MAX, "1.7976931348623157e+308"},
    {1e21, "1e+21"},
    {123456789.0, "123456789"},
};

TEST(PutShortest, ReadsBackBitForBitWithEitherSeparator) {
    for (const Case& c : kCases) {
        for (char decimal : {'.', ','}) {
            // The spare bytes let a text slightly over the limit reach the length check below
            // instead of running past the buffer.
            char text[kMaxNumberChars + 8];
            const std::string written(text, PutShortest(text, c.value, decimal));
            std::string expected = c.point;
            if (decimal == ',')
                for (char& ch : expected)
                    if (ch == '.') ch = ',';
            EXPECT_EQ(written, expected);
            EXPECT_LE(written.size(), kMaxNumberChars);
            std::string back = written;
            // std::from_chars knows only the point, whatever the separator.
            for (char& ch : back)
                if (ch == ',') ch = '.';
            // A failed parse leaves this 1, which is none of the cases, so it cannot pass for a
            // zero read back.
            double read = 1;
            std::from_chars(back.data(), back.data() + back.size(), read);
            // Comparing bits keeps -0 apart from 0, which == would not.
            EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(c.value)) << written;
        }
    }
}

}  // namespace
