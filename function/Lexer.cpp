#include "function/Lexer.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace formula {

namespace {

bool IsDigit(long c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(long c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Letters a name may hold besides ASCII: Cyrillic, so that a name typed in
// the Russian layout reads as one unknown name, not as stray characters.
bool IsCyrillic(long c) { return c >= 0x0400 && c <= 0x04FF; }
bool StartsName(long c) { return IsAsciiLetter(c) || IsCyrillic(c); }
bool InName(long c) { return StartsName(c) || IsDigit(c) || c == '_'; }
bool IsSpace(long c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x2009 || c == 0x202F; }

// Numbers are read in the "C" locale whatever the user's is: glibc's strtold
// rounds correctly to the nearest extended value.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // A lead byte and its continuation bytes; a stray byte counts alone.
        int n = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 1;
        if (i + n > text.size()) n = 1;
        for (int k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 1;
        i += n;
    }
    return count;
}

Lexer::Char Lexer::At(size_t at) const {
    if (at >= text_.size()) return {0, 0};
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text_[at + k]); };
    const unsigned char b = byte(0);
    if (b < 0x80) return {b, 1};
    int n;
    long code;
    if (b >= 0xC2 && b < 0xE0) n = 2, code = b & 0x1F;
    else if (b >= 0xE0 && b < 0xF0) n = 3, code = b & 0x0F;
    else if (b >= 0xF0 && b < 0xF5) n = 4, code = b & 0x07;
    else return {-1, 1};
    if (at + n > text_.size()) return {-1, 1};
    for (int k = 1; k < n; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return {-1, 1};
        code = code << 6 | (byte(k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return {-1, 1};
    return {code, n};
}

Token Lexer::Next() {
    Char c = At(byte_);
    while (c.bytes && IsSpace(c.code)) {
        Advance(c);
        c = At(byte_);
    }
    Token t;
    t.position = position_;
    if (!c.bytes) return t;
    if (IsDigit(c.code) || (IsSeparator(c.code) && IsDigit(At(byte_ + 1).code))) return Number();
    if (StartsName(c.code)) return Name();
    using K = Token::Kind;
    switch (c.code) {
    case '+': t.kind = K::Plus; break;
    case '-': case 0x2212: t.kind = K::Minus; break;
    case '*': case 0xB7: case 0xD7: case 0x22C5: t.kind = K::Times; break;
    case '/': case 0xF7: t.kind = K::Divide; break;
    case '^': t.kind = K::Caret; break;
    case '(': t.kind = K::Open; break;
    case ')': t.kind = K::Close; break;
    case 0x3C0: t.kind = K::Name, t.name = "pi"; break;  // π
    default: t.kind = K::Bad; break;
    }
    // A byte that is not UTF-8 is named by the replacement character.
    t.text = c.code < 0 ? std::string("\xEF\xBF\xBD") : std::string(text_.substr(byte_, c.bytes));
    Advance(c);
    return t;
}

Token Lexer::Number() {
    Token t;
    t.kind = Token::Kind::Number;
    t.position = position_;
    const size_t start = byte_;
    std::string digits;  // the number with a point, for strtold
    bool separator = false;
    for (Char c = At(byte_); c.bytes && (IsDigit(c.code) || (!separator && IsSeparator(c.code))); c = At(byte_)) {
        separator |= IsSeparator(c.code);
        digits.push_back(IsDigit(c.code) ? static_cast<char>(c.code) : '.');
        Advance(c);
    }
    // An exponent only where digits follow the e; else the e is a name.
    const Char e = At(byte_);
    if (e.code == 'e' || e.code == 'E') {
        const Char sign = At(byte_ + 1);
        const bool signed_ = sign.code == '+' || sign.code == '-';
        if (IsDigit(At(byte_ + 1 + (signed_ ? 1 : 0)).code)) {
            digits.push_back('e');
            Advance(e);
            if (signed_) {
                digits.push_back(static_cast<char>(sign.code));
                Advance(sign);
            }
            for (Char c = At(byte_); c.bytes && IsDigit(c.code); c = At(byte_)) {
                digits.push_back(static_cast<char>(c.code));
                Advance(c);
            }
        }
    }
    t.text = std::string(text_.substr(start, byte_ - start));
    t.value = strtold_l(digits.c_str(), nullptr, CLocale());
    t.digits = digits;
    // Underflow to a subnormal or to zero is the value; overflow is not.
    if (std::isinf(t.value)) {
        t.kind = Token::Kind::Bad;
        t.outOfRange = true;
        return t;
    }
    // "1.5.2": the second separator is the stray character.
    const Char after = At(byte_);
    if (after.bytes && IsSeparator(after.code)) {
        Token bad;
        bad.kind = Token::Kind::Bad;
        bad.position = position_;
        bad.text = std::string(text_.substr(byte_, after.bytes));
        Advance(after);
        return bad;
    }
    return t;
}

Token Lexer::Name() {
    Token t;
    t.kind = Token::Kind::Name;
    t.position = position_;
    const size_t start = byte_;
    for (Char c = At(byte_); c.bytes && InName(c.code); c = At(byte_)) Advance(c);
    t.text = std::string(text_.substr(start, byte_ - start));
    t.name = t.text;
    for (char& ch : t.name)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    // The Cyrillic х, which looks the same, is x.
    if (t.name == "\xD1\x85" || t.name == "\xD0\xA5") t.name.assign(1, 'x');
    return t;
}

}  // namespace formula
