/*
 * Checks how the texts of a message box are made: ErrorBoxText may add a period to a message, and
 * ApplicationTitle takes a title from the program's path. Both are run over tables of TextCase,
 * and PrintTo shows a case on one line whatever bytes it holds. A last test checks the limit on a
 * title's length.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/TextConvert.h"
#include "platform/BoxText.h"

namespace {

struct TextCase {
    std::string input;
    std::string expected;
};
// The case's name in the test list and in a failure: both texts quoted on
// one line, the letters as they are, control characters escaped.
void PrintQuoted(const std::string& s, std::ostream* os) {
    *os << '"';
    // The bytes must be unsigned: as negative values, the bytes of Cyrillic letters would be taken
    // for control characters and index outside the digit string.
    for (const unsigned char c : s) {
        if (c == '\n')
            *os << "\\n";
        else if (c < 0x20 || c == 0x7f)
            *os << "\\x" << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
        else if (c == '"' || c == '\\')
            *os << '\\' << c;
        else
            *os << c;
    }
    *os << '"';
}
void PrintTo(const TextCase& c, std::ostream* os) {
    PrintQuoted(c.input, os);
    *os << " to ";
    PrintQuoted(c.expected, os);
}

class ErrorBoxTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxTextTest, PeriodAfterBytesAboveThePoint) {
    EXPECT_EQ(ErrorBoxText(GetParam().input), GetParam().expected);
}

// The last byte alone decides, by its order against the period, 0x2E. "/" is 0x2F and gets one,
// "-" is 0x2D and does not, and the bytes of a Cyrillic letter are all above it. An empty text
// stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(
        TextCase{"Floating point division by zero", "Floating point division by zero."},
        TextCase{"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        TextCase{"Code 7", "Code 7."}, TextCase{"Why?", "Why?."}, TextCase{"Note:", "Note:."},
        TextCase{"Ошибка", "Ошибка."}, TextCase{"/", "/."}, TextCase{"", ""},
        TextCase{"Done.", "Done."}, TextCase{"Stop!", "Stop!"}, TextCase{"(x)", "(x)"},
        TextCase{"a,", "a,"}, TextCase{"a-", "a-"}, TextCase{"a ", "a "}, TextCase{"a\n", "a\n"},
        TextCase{"'", "'"}));

class ApplicationTitleTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ApplicationTitleTest, FromThePath) {
    EXPECT_EQ(ApplicationTitle(GetParam().input), GetParam().expected);
}

// The title runs from the last slash to the first period after it, so "My.App.exe" gives "My" and
// ".hidden" gives nothing. The first character is kept and later ones are lowered only from A to
// Z: "ÄBC" becomes "Äbc", but the Cyrillic capitals stay.
INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationTitleTest,
    ::testing::Values(TextCase{"/usr/bin/newton-gauss", "newton-gauss"},
                      TextCase{"/x/My.App.exe", "My"}, TextCase{"/x/ABC", "Abc"},
                      TextCase{"newton-gauss", "newton-gauss"}, TextCase{"./A.B/CdE", "Cde"},
                      TextCase{"/x/.hidden", ""}, TextCase{"/x/", ""}, TextCase{"", ""},
                      TextCase{"/opt/Программа", "Программа"}, TextCase{"/opt/ПРОГРАММА.Bin", "ПРОГРАММА"},
                      TextCase{"/opt/ÄBC", "Äbc"}, TextCase{"/x/a1B2_C3", "a1b2_c3"}));

TEST(ApplicationTitle, AtMost255Characters) {
    EXPECT_EQ(ApplicationTitle("/x/" + std::string(300, 'A')), "A" + std::string(254, 'a'));
    // Two-byte characters: the cut counts characters and keeps each one whole.
    std::string cyrillic;
    for (int i = 0; i < 300; ++i) cyrillic += "Ж";
    std::string expected;
    for (int i = 0; i < 255; ++i) expected += "Ж";
    // The input has 600 bytes and the result 510, so a limit counted in bytes would fail.
    EXPECT_EQ(ApplicationTitle(cyrillic), expected);
}

}  // namespace
