#include "platform/NumberText.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/TextConvert.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// std::to_chars into [out, end) with `decimal` for the point: the one place
// a number becomes text. A text holds at most one point.
template <class T, class... Format>
char* PutChars(char* out, char* end, T value, char decimal, Format... format) {
    char* const last = std::to_chars(out, end, value, format...).ptr;
    if (decimal != '.')
        for (char* c = out; c != last; ++c)
            if (*c == '.') {
                *c = decimal;
                break;
            }
    return last;
}

template <class T, class... Format>
std::string Chars(T value, Format... format) {
    char text[64];
    return std::string(text, PutChars(text, text + sizeof text, value, DecimalSeparator(), format...));
}

// An extended value's text; the conversion's flags, as for strtold in
// StrToFloat, are not the caller's.
template <class... Format>
std::string ExtendedChars(Extended value, Format... format) {
    fenv_t saved;
    fegetenv(&saved);
    std::string out = Chars(value, format...);
    fesetenv(&saved);
    return out;
}

}  // namespace

char* PutShortest(char* out, double value, char decimal) { return PutChars(out, out + kMaxNumberChars, value, decimal); }

std::string FixedText(Extended value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return negative ? "-INF" : "INF";

    // The 18-significant-digit image "d.ddddddddddddddddde[+-]x" first; the
    // rounding below works on its digits.
    char image[64];
    std::snprintf(image, sizeof image, "%.17Le", std::fabs(value));
    std::string digits;
    const char* p = image;
    for (; *p != '\0' && *p != 'e'; ++p)
        if (IsDigit(*p)) digits.push_back(*p);
    const long exponent10 = *p == 'e' ? std::strtol(p + 1, nullptr, 10) : 0;
    const bool zero = digits.find_first_not_of('0') == std::string::npos;

    // Keep 7 significant digits from 1 on, 7 decimals below 1: `kept` digits
    // with value kept * 10^(exponent10 + 1 - keep).
    long keep = zero ? 0 : (exponent10 >= 0 ? 7 : 8 + exponent10);
    if (keep < 0) keep = -1;  // rounds to zero whatever the digits
    int64_t kept = 0;
    for (long k = 0; k < keep; ++k) kept = kept * 10 + (digits[k] - '0');
    if (keep >= 0 && !zero && digits[keep] >= '5') ++kept;

    const char separator = DecimalSeparator();
    std::string out;
    if (exponent10 < 0 || zero) {
        // Rounded to 7 decimals: kept counts units of 10^-7.
        if (kept == 0) return std::string("0") + separator + "0000000";
        if (negative) out.push_back('-');
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld%c%07lld", static_cast<long long>(kept / 10000000),
                      separator, static_cast<long long>(kept % 10000000));
        return out + buf;
    }

    long e = exponent10;
    if (kept == 10000000) {  // the carry went one digit up
        kept = 1000000;
        ++e;
    }
    std::string seven = std::to_string(kept);  // exactly 7 digits
    if (negative) out.push_back('-');
    if (e < 7) {
        out += seven.substr(0, e + 1);
        out.push_back(separator);
        out += seven.substr(e + 1);
        out.append(static_cast<size_t>(e) + 1, '0');  // 7 decimals in all
        return out;
    }
    out.push_back(seven[0]);
    const size_t last = seven.find_last_not_of('0');
    if (last != std::string::npos && last > 0) {
        out.push_back(separator);
        out += seven.substr(1, last);
    }
    out += 'E';
    out += std::to_string(e);
    return out;
}

std::string ShortestText(Extended value) { return ExtendedChars(value); }

std::string PlainText(Extended value) {
    if (!std::isfinite(value)) return ShortestText(value);
    char text[kMaxNumberChars];
    fenv_t saved;
    fegetenv(&saved);
    const std::to_chars_result fixed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    fesetenv(&saved);
    if (fixed.ec == std::errc()) {
        std::string out(text, fixed.ptr);
        const size_t point = out.find('.');
        if (point != std::string::npos) out[point] = DecimalSeparator();
        return out;
    }
    // "1.5e-30" as ScientificText writes it: a capital E, the sign, no leading zeros.
    std::string m = ExtendedChars(value, std::chars_format::scientific);
    const size_t e = m.find('e');
    std::string exponent = m.substr(e + 2);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return m.substr(0, e) + 'E' + m[e + 1] + exponent;
}

std::string RoundedText(Extended value, int digits) {
    return digits ? ExtendedChars(value, std::chars_format::general, digits) : ExtendedChars(value);
}

std::string ShortestDoubleText(double value) { return Chars(value); }

std::string RoundedDoubleText(double value, int digits) { return Chars(value, std::chars_format::general, digits); }

std::string ScientificText(double value, int digits) {
    std::string m = Chars(value, std::chars_format::scientific, digits);
    const size_t e = m.find('e');
    std::string exponent = m.substr(e + 2);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return m.substr(0, e) + 'E' + m[e + 1] + exponent;
}
