// The one rounding rule and the one round-and-pack routine that every
// operation ends in. A fast path may take a shortcut through the routine
// for a case it knows, but rounds by the same rule: nearest_even_increment
// for rounding to nearest, rounds_up for every direction.
#pragma once

#include <cstdint>

#include "extended/control_word.h"
#include "extended/value.h"
#include "extended/wide.h"

namespace potencia::detail {

// Rounding to nearest, ties to even: 1 when the bits dropped below kept's
// last bit, left-aligned in `dropped`, exceed half a last place (2^63), or
// equal it and kept is odd; else 0. Where a tie cannot happen, kept's
// parity does not matter and a caller may pass 0 for it.
constexpr std::uint64_t nearest_even_increment(std::uint64_t kept, std::uint64_t dropped) {
    return static_cast<std::uint64_t>(dropped > kIntegerBit - (kept & 1));
}

// Whether a magnitude cut below some bit goes up by one unit of that bit:
// `odd` is the last kept bit, `half` the first dropped one, `sticky` whether
// anything below `half` is set.
constexpr bool rounds_up(x87::Rounding rounding, bool negative, bool odd, bool half, bool sticky) {
    switch (rounding) {
        case x87::Rounding::nearest_even:
            return nearest_even_increment(odd ? 1 : 0, (half ? kIntegerBit : 0) | (sticky ? 1 : 0)) != 0;
        case x87::Rounding::down: return negative && (half || sticky);
        case x87::Rounding::up: return !negative && (half || sticky);
        case x87::Rounding::toward_zero: return false;
    }
    return false;
}

// Three exponent conventions, each the power of two that the significand's
// top bit weighs:
// - Extended: the biased field (value.h);
// - Unpacked: unbiased and unbounded, so that an exact result may lie
//   beyond the range until it is rounded;
// - Rounded: unbiased and within the format's range, except that one above
//   the range marks an infinity.

// A finite nonzero value: significand / 2^127 * 2^exponent, bit 127 set.
// Bit 0 may be a sticky bit standing for any nonzero tail below it.
struct Unpacked {
    bool negative;
    int exponent;
    wide::U128 significand;
};

// A rounded finite value, or an infinity (exponent max_exponent + 1), with
// the significand left-aligned at bit 63; the integer bit is clear only for
// a subnormal or zero (exponent is then the minimum).
struct Rounded {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

// A target of rounding: significand bits and the unbiased exponent range.
struct Format {
    int precision;
    int min_exponent;
    int max_exponent;
};

inline constexpr Format kBinary64{53, -1022, 1023};
inline constexpr int kSmallestNormalExponent = 1 - kExponentBias;
inline constexpr int kLargestExponent = kLargestFiniteField - kExponentBias;

// The 80-bit format at the control word's precision, its range kept.
constexpr Format extended_format(std::uint16_t control_word) {
    return {x87::precision_bits(control_word), kSmallestNormalExponent, kLargestExponent};
}

// The one round-and-pack routine: rounds to the format's precision in the
// given direction, with gradual underflow and the masked response to
// overflow (infinity, or the largest finite value when rounding goes
// toward zero for that sign).
Rounded round_to_format(Unpacked value, Format format, x87::Rounding rounding);

// round_to_format into the 80-bit format under `control_word`, packed.
[[gnu::noinline]] Extended pack_extended_general(Unpacked value, std::uint16_t control_word);

// The exact result of an operation, rounded under the current control word.
// At 64 bits to nearest with a biased exponent from 1 to 0x7FFD no result
// is subnormal, and a carry out of the significand reaches at most 0x7FFE,
// the largest finite field: round_to_format's steps shrink to the rule and
// the carry, without branches, since whether a rounding goes up has no
// pattern.
[[gnu::always_inline]] inline Extended pack_extended(Unpacked value) {
    const std::uint16_t control_word = x87::control_word();
    const int biased = value.exponent + kExponentBias;
    if (x87::selects_64_bits_to_nearest(control_word) && biased >= 1 && biased < kLargestFiniteField) {
        const std::uint64_t high = value.significand.high;
        const std::uint64_t up = nearest_even_increment(high, value.significand.low);
        const std::uint64_t rounded = high + up;
        const auto carried = static_cast<std::uint64_t>(rounded < up);  // all ones plus one: the integer bit again
        return {static_cast<std::uint16_t>((value.negative ? 0x8000 : 0) | (biased + static_cast<int>(carried))),
                rounded | (carried << 63)};
    }
    return pack_extended_general(value, control_word);
}

// Splits a finite nonzero operand, normalising 80-bit subnormals.
Unpacked unpack(Extended a);

}  // namespace potencia::detail
