#pragma once
// The tokens of a formula's text, one after another, with their positions in
// characters (Lexer.cpp).
#include <string>
#include <string_view>

#include "numerics/Extended.h"

namespace formula {

struct Token {
    enum class Kind {
        End,
        Number,     // value
        Name,       // name: lower-cased ASCII, or as typed where not ASCII
        Plus, Minus, Times, Divide, Caret,
        Open, Close,
        Bad,        // a character outside the language, or a number out of range (`outOfRange`)
    };
    Kind kind = Kind::End;
    int position = 0;   // 1-based, in characters
    std::string text;   // as typed
    std::string name;   // Name: the name as compared
    Extended value = 0; // Number
    std::string digits; // Number: as typed with a point for the separator, for reading in more bits
    bool outOfRange = false;
};

class Lexer {
public:
    Lexer(std::string_view text, bool decimalComma) : text_(text), decimalComma_(decimalComma) {}
    Token Next();

private:
    // The character at the byte offset `at`: its code point (-1 for a byte
    // that does not start valid UTF-8) and its length in bytes.
    struct Char {
        long code;
        int bytes;
    };
    Char At(size_t at) const;
    void Advance(Char c) {
        byte_ += c.bytes;
        ++position_;
    }
    bool IsSeparator(long code) const { return code == '.' || (decimalComma_ && code == ','); }
    Token Number();
    Token Name();

    std::string_view text_;
    bool decimalComma_;
    size_t byte_ = 0;
    int position_ = 1;
};

// The number of characters of `text`, each byte that is not UTF-8 one.
size_t CharacterCount(std::string_view text);

}  // namespace formula
