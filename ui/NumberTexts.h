#pragma once
// Every number a window shows, as its text: the labels, the fields, the
// tables, the legend and the copies. Each kind of number has one form here,
// so that two windows showing the same kind show it alike; the digits
// themselves come from platform/NumberText.h, with the program's decimal
// separator. Integers in a table's cells are plain digits (QString::number).
#include <QString>
#include <cstdint>
#include <optional>

#include "numerics/Extended.h"

// The integral as the main window's label and the convergence table show
// it: 7 significant digits, 7 decimals below 1, "1E7" from 10^7 on.
QString IntegralText(Extended value);
// The fewest digits that read back to the same extended value: a field's
// end, a table's full value ("6.1184458926277676696", "1.25e-15").
QString FullText(Extended value);
// An interval's end or a pole in a window's header, as a person types it
// ("-1000000", "0.000125", "1.5E-30").
QString TypedText(Extended value);
// A derived value, a difference, an estimate or an order: three significant
// digits, what the eye compares ("5.38", "1.3e-15").
QString EstimateText(Extended value);
// The same for a value that may be missing: empty where it is.
QString FullText(const std::optional<Extended>& value);
QString EstimateText(const std::optional<Extended>& value);

// An error as the legend writes it: seven significant digits, E-5 or E+2
// ("1.234567E-5"); the x it is at in seven significant digits ("0.1234568").
QString ErrorText(double value);
QString XText(double x);
// The fewest digits that read back to the same double: an error or its x
// in a copy.
QString ExactText(double value);

// A count in a text: its digits grouped in threes, as Russian writes them
// ("10 000 001", with no-break spaces). Every count the windows write in a
// sentence or a header goes through it; table cells and copied tables keep
// plain digits for the spreadsheets.
QString CountText(uint64_t count);
