// What the reader rejects, and where it says the fault is.
#include <gtest/gtest.h>

#include <string>

#include "function/Formula.h"

namespace {

using Kind = FormulaError::Kind;

// One text the reader must reject and the error it must give. The name becomes part of the test's
// name, so it must be unique in the table and hold only letters, digits and underscores.
struct BadCase {
    const char* name;
    std::string text;
    Kind kind;
    // Counted in characters from 1, not in bytes: in "π+ы" the unknown name is at 3, though it
    // starts at the fourth byte. A fault at the end of the text lies one past the last character,
    // as 3 for "2+".
    int position;
    // Empty where there is no text to show: the formula ended too early, or a limit was passed. A
    // byte that is not UTF-8 comes back as the replacement character, EF BF BD.
    std::string token;
    // Last and defaulted, so a row names it only when the comma separates decimals. Without it
    // "1,5" stops at the comma, position 2.
    bool decimalComma = false;
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class FormulaRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(FormulaRejects, WithKindPositionAndToken) {
    const BadCase& c = GetParam();
    const auto result = Formula::Parse(c.text, c.decimalComma);
    // An accepted text must end the test here, because std::get would throw on the other
    // alternative. The message is cut to 80 characters since some rows are tens of thousands long.
    ASSERT_TRUE(std::holds_alternative<FormulaError>(result)) << c.text.substr(0, 80);
    const FormulaError& e = std::get<FormulaError>(result);
    EXPECT_EQ(static_cast<int>(e.kind), static_cast<int>(c.kind));
    EXPECT_EQ(e.position, c.position);
    EXPECT_EQ(e.token, c.token);
}

// Where two faults apply, a row fixes which one is reported: ten thousand nested parentheses make
// 20001 characters and count as too long, not too deep. The limit rows work out their positions
// from the constants. Each "sin(" is four characters, so the first parenthesis past the depth
// limit is at 4 * kMaxDepth + 4; each "x^" is two, so the first power too many is at 2 *
// (kMaxDepth + 1). The rows with 300 repeats need kMaxDepth to stay below 300.
const BadCase kBad[] = {
    {"Empty", "", Kind::Empty, 1, ""},
    {"OnlySpaces", "  \t ", Kind::Empty, 1, ""},
    {"UnknownName", "sinx", Kind::UnknownName, 1, "sinx"},
    {"UnknownNameWithDigits", "x+x2", Kind::UnknownName, 3, "x2"},
    {"UnknownCyrillicName", "\xD0\xB5\xD1\x85\xD1\x80(x)", Kind::UnknownName, 1, "\xD0\xB5\xD1\x85\xD1\x80"},
    {"PositionInCharacters", "\xCF\x80+\xD1\x8B", Kind::UnknownName, 3, "\xD1\x8B"},
    {"NumberThenName", "2x", Kind::ImplicitProduct, 2, "x"},
    {"NumberThenParenthesis", "2(x+1)", Kind::ImplicitProduct, 2, "("},
    {"ParenthesesSideBySide", "(x)(x)", Kind::ImplicitProduct, 4, "("},
    {"NameThenFunction", "x sin(x)", Kind::ImplicitProduct, 3, "sin"},
    {"NumbersSideBySide", "2 3", Kind::ImplicitProduct, 3, "3"},
    {"XThenParenthesis", "x(2)", Kind::ImplicitProduct, 2, "("},
    {"UnclosedFunction", "sin(x", Kind::MissingCloseParenthesis, 4, "("},
    {"InnermostUnclosed", "(1+(x", Kind::MissingCloseParenthesis, 4, "("},
    {"ExtraClose", "(x+1))", Kind::MissingOpenParenthesis, 6, ")"},
    {"CloseWithoutOpen", "x+1)", Kind::MissingOpenParenthesis, 4, ")"},
    {"OperandAtEnd", "2+", Kind::MissingOperand, 3, ""},
    {"TwoOperators", "2+*3", Kind::MissingOperand, 3, "*"},
    {"EmptyParentheses", "()", Kind::MissingOperand, 2, ")"},
    {"EmptyArgument", "sin()", Kind::MissingOperand, 5, ")"},
    {"LeadingOperator", "*x", Kind::MissingOperand, 1, "*"},
    {"PowerWithoutExponent", "x^", Kind::MissingOperand, 3, ""},
    {"FunctionWithoutParenthesis", "sin x", Kind::MissingFunctionParenthesis, 5, "sin"},
    {"FunctionAtEnd", "2*ln", Kind::MissingFunctionParenthesis, 5, "ln"},
    {"NumberOutOfRange", "1e5000", Kind::NumberOutOfRange, 1, "1e5000"},
    {"NumberOutOfRangeLater", "x+1,5e5000", Kind::NumberOutOfRange, 3, "1,5e5000", true},
    {"LongNumberOutOfRange", "x*" + Repeat("9", 5000), Kind::NumberOutOfRange, 3, Repeat("9", 5000)},
    {"StrayCharacter", "x+#", Kind::UnexpectedCharacter, 3, "#"},
    {"CommaWithoutDecimalComma", "1,5", Kind::UnexpectedCharacter, 2, ","},
    {"SecondSeparator", "1.5.2", Kind::UnexpectedCharacter, 4, "."},
    {"SecondSeparatorComma", "1,5,2", Kind::UnexpectedCharacter, 4, ",", true},
    {"LoneSeparator", "x+.", Kind::UnexpectedCharacter, 3, "."},
    {"NotUtf8", "x+\xFF", Kind::UnexpectedCharacter, 3, "\xEF\xBF\xBD"},
    {"TruncatedUtf8", "x*\xD1", Kind::UnexpectedCharacter, 3, "\xEF\xBF\xBD"},
    {"SymbolOutside", "\xE2\x88\x91x", Kind::UnexpectedCharacter, 1, "\xE2\x88\x91"},
    {"TooLong", Repeat("1", Formula::kMaxLength + 1), Kind::TooLong, Formula::kMaxLength + 1, ""},
    {"TooLongHundredThousand", Repeat("x+", 50000), Kind::TooLong, Formula::kMaxLength + 1, ""},
    {"TooDeep", Repeat("(", Formula::kMaxDepth + 1) + "x" + Repeat(")", Formula::kMaxDepth + 1), Kind::TooDeep,
     Formula::kMaxDepth + 1, ""},
    {"TooDeepAtTheLengthLimit", Repeat("(", Formula::kMaxLength - 1) + "x", Kind::TooDeep, Formula::kMaxDepth + 1, ""},
    {"TenThousandNested", Repeat("(", 10000) + "x" + Repeat(")", 10000), Kind::TooLong, Formula::kMaxLength + 1, ""},
    {"TooDeepFunctions", Repeat("sin(", 300) + "x" + Repeat(")", 300), Kind::TooDeep, 4 * Formula::kMaxDepth + 4, ""},
    {"TooManyMinuses", Repeat("-", 5000) + "x", Kind::TooManyPending, Formula::kMaxDepth + 1, ""},
    {"TooManyPowers", Repeat("x^", 300) + "x", Kind::TooManyPending, 2 * (Formula::kMaxDepth + 1), ""},
};

INSTANTIATE_TEST_SUITE_P(Table, FormulaRejects, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// An implicit product has two sides: token holds the right one, previous the left. After a closed
// group the left side is just its last token, so "(x+1)(x)" gives ")".
TEST(FormulaReader, NamesTheOperandBeforeAnImplicitProduct) {
    for (const auto& [text, previous] : {std::pair{"2x", "2"}, {"(x+1)(x)", ")"}, {"x sin(x)", "x"}}) {
        const auto result = Formula::Parse(text, false);
        ASSERT_TRUE(std::holds_alternative<FormulaError>(result)) << text;
        EXPECT_EQ(std::get<FormulaError>(result).previous, previous) << text;
    }
}

TEST(FormulaReader, AcceptsTheLimits) {
    // Exactly kMaxDepth levels pass; the TooDeep row adds one more and fails.
    std::string deep = Repeat("(", Formula::kMaxDepth) + "x" + Repeat(")", Formula::kMaxDepth);
    EXPECT_TRUE(std::holds_alternative<Formula>(Formula::Parse(deep, false)));
    // Characters, not bytes: 10 000 two-byte letters x.
    std::string wide = "\xD1\x85" + Repeat("+\xD1\x85", (Formula::kMaxLength - 1) / 2);
    // That is 19999 characters in 29999 bytes, so a limit counted in bytes would reject it.
    EXPECT_TRUE(std::holds_alternative<Formula>(Formula::Parse(wide, false)));
    // Each "x+" is two characters and the closing x one, which gives kMaxLength - 1. An even limit
    // cannot be met exactly by such a sum.
    const auto longest = Formula::Parse(Repeat("x+", Formula::kMaxLength / 2 - 1) + "x", false);
    ASSERT_TRUE(std::holds_alternative<Formula>(longest));
    EXPECT_EQ(std::get<Formula>(longest).Text().size(), size_t(Formula::kMaxLength - 1));
}

// Case, spaces and the decimal comma matter to Text() though not to the value, so a reader that
// normalised its input in place would fail here.
TEST(FormulaReader, KeepsTheTextAsTyped) {
    const std::string text = " Sin( X )*2,5 ";
    const auto result = Formula::Parse(text, true);
    ASSERT_TRUE(std::holds_alternative<Formula>(result));
    EXPECT_EQ(std::get<Formula>(result).Text(), text);
}

}  // namespace
