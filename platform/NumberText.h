#pragma once
// Every number the program writes: the result label, the readout, the
// legend, the tables, the clipboard and the files. All of them come from
// std::to_chars here, with the decimal separator the caller names or the
// program's (TextConvert.h). Plain C++, no Qt.
#include <cstddef>
#include <string>

#include "numerics/Extended.h"

// The most characters PutShortest writes.
inline constexpr std::size_t kMaxNumberChars = 24;

// `value` in the fewest digits that read back to the same double, with
// `decimal` for the decimal point: the numbers of the chart's tables.
// Writes at most kMaxNumberChars characters; returns the end.
char* PutShortest(char* out, double value, char decimal);

// The integral's text: fixed point, 7 significant digits (7 decimals below 1),
// half away from zero; scientific ("1E7") from 10^7 on.
std::string FixedText(Extended value);

// The fewest digits that read back to the same extended value, with the
// decimal separator ("6.1184458926277676696", "1.25e-15").
std::string ShortestText(Extended value);
// The same digits as a person types them, without an exponent where that
// takes at most kMaxNumberChars characters ("-1000000", "0.000125"), else
// in the form of ScientificText ("1.5E-30", "1E+30"): the interval's ends
// in a window's header.
std::string PlainText(Extended value);
// `digits` significant digits, fixed or scientific by size ("5.38", "1.3e-15").
std::string RoundedText(Extended value, int digits);

// The same for a double: the fewest digits that read it back, and
// `digits` significant digits ("0.1234568", "1.5e-07").
std::string ShortestDoubleText(double value);
std::string RoundedDoubleText(double value, int digits);
// `digits` + 1 significant digits in scientific form with a capital E and
// the exponent's sign and digits only ("1.234567E-5", "2.000000E+2").
std::string ScientificText(double value, int digits);
