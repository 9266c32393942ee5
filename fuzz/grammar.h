// Independent recognisers of the two number grammars, as state machines:
// each runs while a transition exists and reports how far it got and whether
// it stopped in an accepting state. Both grammars are greedy, so that is the
// read's whole outcome: what it consumes, and whether it stores a value.
#pragma once

#include <cstddef>
#include <string_view>

namespace potencia::fuzzing {

// consumed matters on rejection too: fuzz_one_read expects failed_at_end when it equals the whole
// text's length and plain failed when it falls short.
struct Recognised {
    bool accepted;
    std::size_t consumed;  // white space included
};

inline bool blank(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Text that is all blanks gives its full size, so the machine never leaves start and the result is
// a rejection with everything consumed.
inline std::size_t skip_blanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && blank(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// A prefix that was valid so far stays consumed even when the number is then rejected: "1e+x"
// stops at x with 3 consumed and accepted false, with no falling back to the "1".
inline Recognised recognise_real(std::string_view text) {
    enum State { start, sign, integer, point_alone, fraction, exponent_letter, exponent_sign, exponent_digits, dead };
    std::size_t i = skip_blanks(text);
    State state = start;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        State next = dead;
        switch (state) {
            // A point with no digit before it gets its own state, because it needs a digit after
            // it: "." is rejected, while "5." goes straight to fraction and is accepted.
            case start: next = digit ? integer : (c == '+' || c == '-') ? sign : c == '.' ? point_alone : dead; break;
            case sign: next = digit ? integer : c == '.' ? point_alone : dead; break;
            case integer:
                next = digit ? integer : c == '.' ? fraction : (c == 'e' || c == 'E') ? exponent_letter : dead;
                break;
            case point_alone: next = digit ? fraction : dead; break;
            case fraction: next = digit ? fraction : (c == 'e' || c == 'E') ? exponent_letter : dead; break;
            case exponent_letter: next = digit ? exponent_digits : (c == '+' || c == '-') ? exponent_sign : dead; break;
            case exponent_sign:
            case exponent_digits: next = digit ? exponent_digits : dead; break;
            case dead: break;
        }
        // Leaving before the state changes and before ++i keeps the last live state for the
        // verdict and leaves i on the character that was refused, which is not counted.
        if (next == dead) break;
        state = next;
    }
    return {state == integer || state == fraction || state == exponent_digits, i};
}

// The base follows from the prefix: a leading 0 means octal, 0x or 0X hexadecimal, anything else
// decimal.
inline Recognised recognise_whole(std::string_view text) {
    enum State { start, sign, decimal, zero, hex_prefix, hex, octal, dead };
    std::size_t i = skip_blanks(text);
    State state = start;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        const bool hex_digit = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        State next = dead;
        switch (state) {
            case start: next = c == '0' ? zero : digit ? decimal : (c == '+' || c == '-') ? sign : dead; break;
            case sign: next = c == '0' ? zero : digit ? decimal : dead; break;
            case decimal: next = digit ? decimal : dead; break;
            // A lone "0" is already a number, so "08" is accepted with 1 consumed, the 8 being no
            // octal digit.
            case zero: next = (c == 'x' || c == 'X') ? hex_prefix : (c >= '0' && c <= '7') ? octal : dead; break;
            // hex_prefix and hex move alike but differ in the verdict: "0x" with no hex digit
            // after it is rejected with 2 consumed.
            case hex_prefix:
            case hex: next = hex_digit ? hex : dead; break;
            case octal: next = (c >= '0' && c <= '7') ? octal : dead; break;
            case dead: break;
        }
        if (next == dead) break;
        state = next;
    }
    return {state == decimal || state == zero || state == hex || state == octal, i};
}

}  // namespace potencia::fuzzing
