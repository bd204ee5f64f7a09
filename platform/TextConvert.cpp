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
