// Properties of the field conversions, the integral text and the error box's
// period that hold for every input, checked without a second reading of the
// grammar: round trips of shortest texts, the exact message of a text with a
// character outside the grammar, and FixedText against the exact decimal
// expansion of its argument. The first byte of an input picks the check.
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/TextConvert.h"
#include "platform/BoxText.h"
#include "platform/NumberText.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "property broken: %s\n", what.c_str());
    std::abort();
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out + "\"";
}

// The bytes of the input after the selector, read in order.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint64_t Next64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | Next();
        return v;
    }
    std::string Rest() const {
        return std::string(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

const char kSeparators[] = {'.', ','};

// Spaces before, spaces after, "+" before a non-negative, "E" for "e".
std::string Decorated(std::string text, uint8_t how, bool trailingAllowed) {
    if (how & 8)
        for (char& c : text)
            if (c == 'e') c = 'E';
    std::string out(how & 1 ? 1 + (how >> 4) % 3 : 0, ' ');
    if (how & 4 && text[0] != '-') out.push_back('+');
    out += text;
    if (how & 2 && trailingAllowed) out.append(1 + (how >> 6), ' ');
    return out;
}

std::string WithSeparator(std::string text, char separator) {
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

// The shortest text of `value`, decorated by `how`, under either separator:
// accepted, and read back to a value that `same` takes for `value`.
template <class T, class Same>
void CheckShortestText(T value, uint8_t how, const std::string& kind, const Same& same) {
    char buf[64];
    const std::string shortest(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
    for (char separator : kSeparators) {
        SetDecimalSeparator(separator);
        const std::string text = Decorated(WithSeparator(shortest, separator), how, true);
        Extended v;
        try {
            v = StrToFloat(text);
        } catch (const std::exception& e) {
            Fail(kind + " text " + Quoted(text) + " rejected: " + e.what());
        }
        if (!same(v)) Fail(kind + " text " + Quoted(text) + " read back as another value");
    }
}

// The shortest text of an extended value reads back to it exactly, and that
// of a double to within half its last place, under either separator.
void CheckFloatRoundTrip(Bytes& in) {
    double d;
    const uint64_t bits = in.Next64();
    std::memcpy(&d, &bits, sizeof d);

    // An extended value from sign, exponent and fraction, with the integer
    // bit as the format wants it (no unnormals).
    const uint64_t fraction = in.Next64() & 0x7FFFFFFFFFFFFFFFu;
    const uint8_t expByte = in.Next();
    const uint8_t expByte2 = in.Next();
    int biased = expByte & 1 ? 16383 + (expByte2 % 128) - 64 : ((expByte << 8 | expByte2) >> 1) & 0x7FFF;
    if (biased == 0x7FFF) biased = 0x7FFE;
    const long double x = std::ldexp(static_cast<long double>(fraction | (biased ? 1ull << 63 : 0)),
                                     (biased ? biased : 1) - 16383 - 63) *
                          (expByte & 2 ? -1 : 1);
    const uint8_t how = in.Next();

    // The exact round trip for extended values. The text of a double is read
    // to the nearest extended value, which may lie exactly halfway to the
    // next double: within half a double's unit in the last place of d,
    // bounds included.
    if (std::isfinite(d))
        CheckShortestText(d, how, "double", [d](Extended v) {
            const long double next = std::nextafter(d, v > d ? HUGE_VAL : -HUGE_VAL);
            return std::signbit(v) == std::signbit(d) &&
                   std::fabs(v - d) <= std::fabs(next - static_cast<long double>(d)) / 2;
        });
    if (std::isfinite(x))
        CheckShortestText(x, how, "extended",
                          [x](Extended v) { return v == x && std::signbit(v) == std::signbit(x); });
}

// The decimal text of an int, and its 32-bit pattern in hex, read back to it.
void CheckIntRoundTrip(Bytes& in) {
    const uint32_t pattern = static_cast<uint32_t>(in.Next64());
    const int value = static_cast<int>(pattern);
    const uint8_t how = in.Next();
    const uint8_t prefix = in.Next();

    std::string decimal = std::to_string(value);
    if (prefix & 0x10) decimal.insert(decimal[0] == '-' ? 1 : 0, std::string(1 + prefix % 4, '0'));
    const std::string texts[] = {Decorated(decimal, how & ~8, false), [&] {
                                     static const char* const prefixes[] = {"$", "x", "X", "0x", "0X"};
                                     char hex[16];
                                     std::snprintf(hex, sizeof hex, prefix & 0x20 ? "%X" : "%x", pattern);
                                     std::string text = prefixes[prefix % 5];
                                     if (prefix & 0x40) text += "000";  // zeros are not significant
                                     return std::string(how & 1 ? 2 : 0, ' ') + text + hex;
                                 }()};
    for (const std::string& text : texts) {
        int v;
        try {
            v = StrToInt(text);
        } catch (const std::exception& e) {
            Fail("integer text " + Quoted(text) + " rejected: " + e.what());
        }
        if (v != value) Fail("integer text " + Quoted(text) + " read back as " + std::to_string(v));
    }
}

bool FloatAlphabet(char c, char separator) {
    return c == ' ' || c == '+' || c == '-' || (c >= '0' && c <= '9') || c == separator || c == 'E' || c == 'e';
}

bool IntAlphabet(char c) {
    return c == ' ' || c == '+' || c == '-' || c == '$' || c == 'x' || c == 'X' || (c >= '0' && c <= '9') ||
           (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What a conversion did: a value, or the message it was rejected with.
struct Outcome {
    bool rejected = false;
    Extended value = 0;
    std::string message;
    bool operator==(const Outcome& o) const {
        return rejected == o.rejected && message == o.message &&
               (rejected || (value == o.value && std::signbit(value) == std::signbit(o.value)));
    }
};

// A message as what() hands it on: up to a NUL byte of the field's text.
std::string Message(const std::string& text, const char* what) {
    const std::string message = "'" + text + what;
    return message.substr(0, message.find('\0'));
}

template <typename Convert>
Outcome Run(Convert convert, const std::string& text) {
    Outcome o;
    std::feclearexcept(FE_ALL_EXCEPT);
    try {
        o.value = convert(text);
    } catch (const EConvertError& e) {
        o.rejected = true;
        o.message = e.what();
    } catch (const std::exception& e) {
        Fail("conversion of " + Quoted(text) + " threw something else: " + e.what());
    }
    if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW))
        Fail("conversion of " + Quoted(text) + " left a fault flag up");
    return o;
}

// Any text: one with a character outside the grammar is rejected with its
// exact message; any other is converted or rejected with that same message.
// A real text reads the same under the other separator with "." and ","
// swapped.
void CheckAnyText(Bytes& in) {
    const std::string text = in.Rest();
    for (char separator : kSeparators) {
        SetDecimalSeparator(separator);
        const Outcome o = Run([](const std::string& t) { return StrToFloat(t); }, text);
        const std::string message = Message(text, "' is not a valid floating point value");
        bool outside = false;
        for (char c : text) outside |= !FloatAlphabet(c, separator);
        if (outside && !o.rejected) Fail(Quoted(text) + " has a character outside the grammar but converted");
        if (o.rejected && o.message != message) Fail("wrong message " + Quoted(o.message));
        if (!o.rejected) {
            if (!std::isfinite(o.value)) Fail(Quoted(text) + " converted to a value beyond range");
            const size_t first = text.find_first_not_of(' ');
            if (first == std::string::npos || std::signbit(o.value) != (text[first] == '-')) Fail(Quoted(text) + " converted with the wrong sign");
        }

        std::string swapped = text;
        for (char& c : swapped) c = c == '.' ? ',' : c == ',' ? '.' : c;
        SetDecimalSeparator(separator == '.' ? ',' : '.');
        Outcome s = Run([](const std::string& t) { return StrToFloat(t); }, swapped);
        if (s.rejected) s.message = message;
        if (!(s == o)) Fail(Quoted(text) + " reads differently with the separators swapped");
    }

    const Outcome o = Run([](const std::string& t) { return static_cast<Extended>(StrToInt(t)); }, text);
    bool outside = false;
    for (char c : text) outside |= !IntAlphabet(c);
    if (outside && !o.rejected) Fail(Quoted(text) + " has a character outside the integer grammar but converted");
    if (o.rejected && o.message != Message(text, "' is not a valid integer value"))
        Fail("wrong message " + Quoted(o.message));
}

// |x| = m * 2^e in decimal, exactly: value = 0.d1d2d3... * 10^point.
struct Decimal {
    std::string digits;  // no leading zero; empty for zero
    long point = 0;
    char At(long i) const {  // the i-th significant digit, 0-based; zeros past the end
        return i >= 0 && i < static_cast<long>(digits.size()) ? digits[i] : '0';
    }
};

// Little-endian base 10^9 limbs.
void MulSmall(std::vector<uint64_t>& limbs, uint64_t factor) {
    uint64_t carry = 0;
    for (uint64_t& limb : limbs) {
        const uint64_t v = limb * factor + carry;
        limb = v % 1000000000u;
        carry = v / 1000000000u;
    }
    while (carry) {
        limbs.push_back(carry % 1000000000u);
        carry /= 1000000000u;
    }
}

Decimal Expand(long double x) {
    int e2;
    const long double f = std::frexp(std::fabs(x), &e2);  // |x| = f * 2^e2, f in [0.5, 1)
    Decimal d;
    if (f == 0) return d;
    const uint64_t m = static_cast<uint64_t>(std::ldexp(f, 64));
    long e = e2 - 64;  // |x| = m * 2^e
    std::vector<uint64_t> limbs{m % 1000000000u, m / 1000000000u % 1000000000u, m / 1000000000000000000u};
    long fractionDigits = 0;
    if (e >= 0) {
        for (; e > 0; e -= std::min(e, 28L)) MulSmall(limbs, 1ull << std::min(e, 28L));
    } else {
        // m / 2^k = m * 5^k / 10^k
        fractionDigits = -e;
        for (long k = -e; k > 0; k -= std::min(k, 12L)) {
            uint64_t p = 1;
            for (long i = 0; i < std::min(k, 12L); ++i) p *= 5;
            MulSmall(limbs, p);
        }
    }
    while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
    std::string s = std::to_string(limbs.back());
    for (size_t i = limbs.size() - 1; i-- > 0;) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%09llu", static_cast<unsigned long long>(limbs[i]));
        s += buf;
    }
    d.point = static_cast<long>(s.size()) - fractionDigits;
    const size_t last = s.find_last_not_of('0');
    s.resize(last + 1);
    d.digits = s;
    return d;
}

// The power of ten of the last digit FixedText keeps: the seventh
// significant digit, or the seventh decimal below 1.
long RoundingPower(const Decimal& d) { return d.point <= 0 ? -7 : d.point - 7; }

// The integral text of the exact value, rounded half away from zero; `up`
// rounds up whatever the digits.
std::string ExpectedFixed(const Decimal& d, bool negative, char separator, bool up) {
    long p = RoundingPower(d);
    // The kept digits as an integer K: the value is about K * 10^p.
    int64_t K = 0;
    for (long i = 0; i < d.point - p; ++i) K = K * 10 + (d.At(i) - '0');
    if (up || d.At(d.point - p) >= '5') ++K;
    if (d.point > 0 && K == 10000000) K = 1000000, ++p;  // the carry went one digit up
    if (d.digits.empty() || K == 0) return std::string("0") + separator + "0000000";

    std::string out = negative ? "-" : "";
    const std::string k = std::to_string(K);
    if (static_cast<long>(k.size()) + p <= 7) {  // below 10^7: fixed
        if (p >= 0) return out + k + std::string(p, '0') + separator + "0000000";
        const size_t decimals = -p;
        const std::string padded = std::string(decimals + 1 > k.size() ? decimals + 1 - k.size() : 0, '0') + k;
        return out + padded.substr(0, padded.size() - decimals) + separator +
               padded.substr(padded.size() - decimals) + std::string(7 - decimals, '0');
    }
    out.push_back(k[0]);
    std::string rest = k.substr(1);
    rest.resize(rest.find_last_not_of('0') + 1);
    if (!rest.empty()) out += separator + rest;
    return out + "E" + std::to_string(static_cast<long>(k.size()) - 1 + p);
}

// Whether the exact value lies just below a half at the rounding position, so
// close that its 18-significant-digit image (the first of FixedText's two
// rounding stages) is the half itself.
bool NearTie(const Decimal& d) {
    const long next = d.point - RoundingPower(d);  // index of the digit after the kept ones
    if (d.digits.empty() || d.At(next) != '4') return false;
    for (long i = next + 1; i < 18; ++i)
        if (d.At(i) != '9') return false;
    return true;
}

void CheckFixedText(Bytes& in) {
    const uint64_t fraction = in.Next64();
    const uint8_t b = in.Next(), b2 = in.Next(), b3 = in.Next();
    // Mostly magnitudes near the fixed form's range, sometimes any exponent;
    // a shorter significand makes exact halves.
    const int exponent = b & 1 ? b2 % 96 - 40 : (b2 << 8 | b3) % 32800 - 16400;
    const long double x =
        std::ldexp(static_cast<long double>(fraction >> (b >> 2)), exponent - 63) * (b & 2 ? -1 : 1);
    if (!std::isfinite(x)) return;

    // Far below the last decimal the text is zero; the long expansion of
    // such a value would only slow the search.
    const Decimal d = std::fabs(x) < 1e-12L ? Decimal{} : Expand(x);
    for (char separator : kSeparators) {
        SetDecimalSeparator(separator);
        const std::string got = FixedText(x);
        const std::string want = ExpectedFixed(d, std::signbit(x), separator, false);
        if (got == want) continue;
        if (NearTie(d) && got == ExpectedFixed(d, std::signbit(x), separator, true)) continue;
        char shown[64];
        std::snprintf(shown, sizeof shown, "%.21Lg", x);
        Fail(std::string("FixedText(") + shown + ") = " + Quoted(got) + ", exact rounding gives " + Quoted(want));
    }
}

// The error box adds at most a period, and what it shows ends in a byte not
// above ".": so a second pass adds nothing.
void CheckErrorBoxText(Bytes& in) {
    const std::string message = in.Rest();
    const std::string shown = ErrorBoxText(message);
    if (shown != message && shown != message + ".") Fail("error box changed " + Quoted(message));
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.')
        Fail("error box text " + Quoted(shown) + " ends in a byte above '.'");
    if (shown != message && !message.empty() && static_cast<unsigned char>(message.back()) <= '.')
        Fail("error box added a period after " + Quoted(message));
    if (ErrorBoxText(shown) != shown) Fail("error box adds a second period to " + Quoted(shown));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Bytes in(data + 1, size - 1);
    const char saved = DecimalSeparator();
    switch (data[0] % 5) {
    case 0: CheckFloatRoundTrip(in); break;
    case 1: CheckIntRoundTrip(in); break;
    case 2: CheckAnyText(in); break;
    case 3: CheckFixedText(in); break;
    case 4: CheckErrorBoxText(in); break;
    }
    SetDecimalSeparator(saved);
    return 0;
}
