// A header cell that holds the delimiter, a quote or a line break is quoted,
// its quotes doubled, so that a reader takes the cell whole.
#include <gtest/gtest.h>

#include <cctype>

#include "platform/PointsExport.h"

namespace {

// Builds a TextTable of a single point for a given second column title and compares its header
// row, byte for byte, with the one expected. The first title stays x, so what varies is the cell
// and the delimiter, and both come from the HeaderCase the test body gets through GetParam. The
// cases are independent of one another.
struct HeaderCase {
    const char* name;
    QString cell;
    char delimiter;
    QByteArray header;  // the header row of the table x, `cell`
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderCell : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCell, IsQuotedWhereAReaderWouldSplitIt) {
    const HeaderCase& c = GetParam();
    const double x = 1.5, y = 2.0;
    // The point goes in by address, which is why x and y are named locals. Their values do not
    // appear in the header.
    const TextTable table({{&x, &y, 1}}, {QStringLiteral("x"), c.cell}, c.delimiter, '.');
    EXPECT_EQ(table.Header(), c.header);
}

// Several cases come in pairs, the same cell under both delimiters: f,P is quoted in a comma table
// and left bare in a tab table. A lone quote becomes four, the doubled one inside its enclosing
// pair.
INSTANTIATE_TEST_SUITE_P(
    Cells, HeaderCell,
    testing::Values(
        HeaderCase{"plain", QStringLiteral("|f-P|"), ',', "x,|f-P|\n"},
        HeaderCase{"quote", QStringLiteral("f \"P\""), ',', "x,\"f \"\"P\"\"\"\n"},
        HeaderCase{"quote alone", QStringLiteral("\""), ',', "x,\"\"\"\"\n"},
        HeaderCase{"comma", QStringLiteral("f,P"), ',', "x,\"f,P\"\n"},
        HeaderCase{"comma in a tab table", QStringLiteral("f,P"), '\t', "x\tf,P\n"},
        HeaderCase{"tab", QStringLiteral("f\tP"), '\t', "x\t\"f\tP\"\n"},
        HeaderCase{"tab in a comma table", QStringLiteral("f\tP"), ',', "x,f\tP\n"},
        HeaderCase{"quote in a tab table", QStringLiteral("«f» \"P\""), '\t',
                   QByteArray("x\t\"«f» \"\"P\"\"\"\n")},
        HeaderCase{"line feed", QStringLiteral("f\nP"), ',', "x,\"f\nP\"\n"},
        HeaderCase{"carriage return", QStringLiteral("f\rP"), '\t', "x\t\"f\rP\"\n"},
        HeaderCase{"CR LF and a quote", QStringLiteral("f\r\n\"P\""), ',', "x,\"f\r\n\"\"P\"\"\"\n"},
        HeaderCase{"Cyrillic", QStringLiteral("Полином по узлам Чебышёва"), '\t',
                   QByteArray("x\tПолином по узлам Чебышёва\n")}),
    [](const testing::TestParamInfo<HeaderCase>& info) {
        std::string name;
        // Two names that differ only in punctuation would come out the same here, and gtest
        // refuses duplicates.
        for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
