#include "platform/TextConvert.h"

#include <atomic>
#include <charconv>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace {

std::atomic<char> gDecimalSeparator{'.'};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The canonical texts handed to strtold_l use "." whatever the user's locale.
locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

[[noreturn]] void BadFloat(const std::string& text) {
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

[[noreturn]] void BadInt(const std::string& text) {
    throw EConvertError("'" + text + "' is not a valid integer value");
}

// strtold on the canonical text, with the floating-point environment (flags
// included) as it was before: its overflow and underflow flags would
// otherwise be taken for a fault of the next computation.
Extended ConvertCanonical(const std::string& canonical) {
    fenv_t saved;
    fegetenv(&saved);
    const Extended value = strtold_l(canonical.c_str(), nullptr, CLocale());
    fesetenv(&saved);
    return value;
}

}  // namespace

char DecimalSeparator() { return gDecimalSeparator.load(std::memory_order_relaxed); }

void SetDecimalSeparator(char separator) {
    gDecimalSeparator.store(separator, std::memory_order_relaxed);
}

void ReadDecimalSeparator() {
    // newlocale resolves "" from LC_ALL, LC_NUMERIC and LANG like setlocale,
    // without touching the process's global locale.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    if (loc == locale_t(0)) loc = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    char separator = '.';
    if (loc != locale_t(0)) {
        const char* radix = nl_langinfo_l(RADIXCHAR, loc);
        if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') separator = radix[0];
        freelocale(loc);
    }
    SetDecimalSeparator(separator);
}

Extended StrToFloat(const std::string& text) {
    const char separator = DecimalSeparator();
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] == ' ') ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // Significant digits without leading zeros; `pointExponent` is the power
    // of ten of the position just after the last digit kept so far.
    std::string digits;
    int64_t pointExponent = 0;
    bool seenSeparator = false;
    bool seenDigit = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            seenDigit = true;
            if (c != '0' || !digits.empty()) digits.push_back(c);
            if (seenSeparator) --pointExponent;
        } else if (c == separator && !seenSeparator) {
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (!seenDigit && !seenSeparator) BadFloat(text);

    int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        while (i < n && IsDigit(text[i]) && exponent < 500) {
            exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i < n && IsDigit(text[i])) BadFloat(text);
        if (negativeExponent) exponent = -exponent;
    }

    while (i < n && text[i] == ' ') ++i;
    if (i != n) BadFloat(text);

    if (digits.empty()) return negative ? -0.0L : 0.0L;

    // Only the leading zeros were dropped; digits after the separator moved
    // `pointExponent`, so value = digits * 10^(pointExponent + exponent).
    const int64_t scale = pointExponent + exponent;
    const int64_t magnitude = scale + static_cast<int64_t>(digits.size());  // value < 10^magnitude
    if (magnitude > 4934) BadFloat(text);           // far beyond LDBL_MAX ~ 1.19e4932
    if (magnitude < -4952) return negative ? -0.0L : 0.0L;  // far below the least subnormal

    std::string canonical;
    canonical.reserve(digits.size() + 24);
    if (negative) canonical.push_back('-');
    canonical += digits;
    canonical += 'e';
    canonical += std::to_string(scale);

    const Extended value = ConvertCanonical(canonical);
    if (std::isinf(value)) BadFloat(text);
    return value;
}

int StrToInt(const std::string& text) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] == ' ') ++i;

    bool hex = false;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    if (hex) {
        if (i == n) BadInt(text);
        uint64_t value = 0;
        for (; i < n; ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0) BadInt(text);
            value = value * 16 + static_cast<uint64_t>(d);
            if (value > 0xFFFFFFFFu) BadInt(text);
        }
        return static_cast<int>(static_cast<uint32_t>(value));
    }

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n) BadInt(text);
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t value = 0;
    for (; i < n; ++i) {
        if (!IsDigit(text[i])) BadInt(text);
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > limit) BadInt(text);
    }
    return negative ? static_cast<int>(-static_cast<int64_t>(value)) : static_cast<int>(value);
}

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

namespace {

// to_chars with the program's separator; the conversion's flags, as for
// strtold above, are not the caller's.
std::string NumberText(Extended value, int digits) {
    fenv_t saved;
    fegetenv(&saved);
    char text[64];
    char* end = digits ? std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr
                       : std::to_chars(text, text + sizeof text, value).ptr;
    fesetenv(&saved);
    std::string out(text, end);
    const char separator = DecimalSeparator();
    for (char& c : out)
        if (c == '.') c = separator;
    return out;
}

}  // namespace

std::string ShortestText(Extended value) { return NumberText(value, 0); }

std::string RoundedText(Extended value, int digits) { return NumberText(value, digits); }

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::string ApplicationTitle(const std::string& executablePath) {
    const size_t slash = executablePath.rfind('/');
    std::string name = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    // ASCII lower-casing leaves the bytes of UTF-8 sequences alone.
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    // At most 255 characters, counted as UTF-8 code points.
    size_t count = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && ++count > 255) {
            name.resize(i);
            break;
        }
    }
    return name;
}

char* PutShortest(char* out, double value, char decimal) {
    char* const end = std::to_chars(out, out + kMaxNumberChars, value).ptr;
    if (decimal != '.')
        for (char* c = out; c != end; ++c)
            if (*c == '.') {
                *c = decimal;
                break;
            }
    return end;
}
