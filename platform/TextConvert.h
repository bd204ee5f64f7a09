#pragma once
// Text <-> number conversions of the input fields and the result label,
// and the small text rules of the message boxes. Plain C++, no Qt.
#include <cstddef>
#include <string>

#include "numerics/Extended.h"

// A field text that is not a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The decimal separator the conversions and the integral text use.
char DecimalSeparator();
void SetDecimalSeparator(char separator);
// Reads the separator from the user's regional settings (LC_NUMERIC, with the
// usual LC_ALL / LANG fallback); "." when that is not a single character.
void ReadDecimalSeparator();

// A field as a real number: [blanks][sign]digits[sep digits][E[sign]digits][blanks],
// correctly rounded to the nearest extended value. Throws EConvertError
// "'<text>' is not a valid floating point value". Never raises a float fault.
Extended StrToFloat(const std::string& text);

// A field as an integer: [blanks][sign]digits, or $ / x / X / 0x / 0X and up
// to eight significant hex digits (a 32-bit pattern). Throws EConvertError
// "'<text>' is not a valid integer value".
int StrToInt(const std::string& text);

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
// `digits` significant digits, fixed or scientific by size ("5.38", "1.3e-15").
std::string RoundedText(Extended value, int digits);

// A fault's message as the error box shows it: a "." is appended when the last
// byte compares greater than '.'.
std::string ErrorBoxText(const std::string& message);

// The application title from the executable's path: the file name cut at
// the first ".", every character after the first in lower case, at most 255.
std::string ApplicationTitle(const std::string& executablePath);
