// Which characters of a number's text a cell draws as noise: those past
// its true significant digits, up to the exponent; all of it with none.
#include <gtest/gtest.h>

#include "platform/DigitsDelegate.h"

TEST(DigitsDelegate, NoiseSpan) {
    const struct {
        const char* text;
        int digits, significant, from, to;
    } cases[] = {
        {"6.1184458926277676696", 5, 20, 6, 21},    // "6.1184" true
        {"-0.000123456e-15", 2, 6, 8, 12},          // leading zeros are not digits
        {"1,25e-15", 1, 3, 1, 4},                   // the comma as the separator
        {"123.5", 3, 4, 3, 5},                      // the separator goes with the noise
        {"1", 19, 1, 1, 1},                         // more true than shown: no noise
        {"0", 5, 1, 1, 1},
        {"-2.5e+300", 0, 2, 0, 9},                  // none true: all of it
        {"7.0000000000000000001", 19, 20, 20, 21},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(DigitsDelegate::SignificantDigits(text), c.significant) << c.text;
        EXPECT_EQ(DigitsDelegate::NoiseSpan(text, c.digits), std::make_pair(c.from, c.to)) << c.text;
    }
}
