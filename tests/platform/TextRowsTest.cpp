// The copies' rows: a cell a reader would split or end early is quoted,
// its quotes doubled; every other cell, and an empty one, stays as it is.
#include <gtest/gtest.h>

#include <cctype>

#include "platform/TextRows.h"

namespace {

// Runs RowsText on small tables of cells and compares the bytes it returns with the text expected
// of them. A RowsCase holds the input and the answer; the one test body takes it through GetParam,
// so a new rule to check needs only a new row in the list. The cases share no state and their
// order does not matter.
struct RowsCase {
    const char* name;
    QList<QStringList> rows;
    char delimiter;
    QByteArray text;
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class Rows : public testing::TestWithParam<RowsCase> {};

TEST_P(Rows, AreOneLineEachWithTheirCellsWhole) {
    const RowsCase& c = GetParam();
    EXPECT_EQ(RowsText(c.rows, c.delimiter), c.text);
}

// No rows give no bytes, not even a line feed, yet a row of one empty cell gives a line feed
// alone, and "2" with two empty cells keeps both its tabs.
INSTANTIATE_TEST_SUITE_P(
    Tables, Rows,
    testing::Values(
        RowsCase{"none", {}, '\t', ""},
        RowsCase{"plain", {{"n", "x"}, {"2", "1.5"}}, '\t', "n\tx\n2\t1.5\n"},
        RowsCase{"empty cells", {{"2", "", ""}, {""}}, '\t', "2\t\t\n\n"},
        RowsCase{"delimiter", {{"M", "a\tb", "c"}}, '\t', "M\t\"a\tb\"\tc\n"},
        RowsCase{"comma in a tab table", {{"Гаусса, 2 точки", "1"}}, '\t',
                 QByteArray("Гаусса, 2 точки\t1\n")},
        RowsCase{"comma", {{"Гаусса, 2 точки", "1"}}, ',', QByteArray("\"Гаусса, 2 точки\",1\n")},
        RowsCase{"quote", {{"f \"P\"", "1"}}, '\t', "\"f \"\"P\"\"\"\t1\n"},
        RowsCase{"line feed", {{"1", "a\nb"}, {"2", "c"}}, '\t', "1\t\"a\nb\"\n2\tc\n"},
        RowsCase{"carriage return", {{"a\rb"}}, '\t', "\"a\rb\"\n"},
        RowsCase{"a note after the table", {{"i", "x_i"}, {"0", "4"}, {"Шаг в строке 0, порядок 1: «деление»"}},
                 '\t', QByteArray("i\tx_i\n0\t4\nШаг в строке 0, порядок 1: «деление»\n")}),
    [](const testing::TestParamInfo<RowsCase>& info) {
        std::string name;
        // Parameter names may hold only letters, digits and underscores: "empty cells" becomes
        // "empty_cells". The cast matters because std::isalnum is undefined for a negative char.
        for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
