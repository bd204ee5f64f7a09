#pragma once
// The input fields' texts as numbers, and the decimal separator the
// program's numbers are read and written with. Plain C++, no Qt.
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
