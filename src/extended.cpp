#include "extended.h"

#include <bit>

#include "wide.h"

namespace potencia {
namespace {

using wide::U128;

constexpr std::uint64_t kQuietBit = 0x4000000000000000u;
// The x87's default NaN for an invalid operation ("real indefinite").
constexpr Extended kIndefinite{0xFFFF, 0xC000000000000000u};
// The unbiased exponents of the normal range.
constexpr int kSmallestNormalExponent = 1 - kExponentBias;
constexpr int kLargestExponent = kLargestFiniteField - kExponentBias;

// Three exponent conventions, each the power of two that the significand's
// top bit weighs:
// - Extended: the biased field (see extended.h);
// - Unpacked: unbiased and unbounded, so that an exact result may lie
//   beyond the range until it is rounded;
// - Rounded: unbiased and within the format's range, except that one above
//   the range marks an infinity.

// A finite nonzero value: significand / 2^127 * 2^exponent, bit 127 set.
// Bit 0 may be a sticky bit standing for any nonzero tail below it.
struct Unpacked {
    bool negative;
    int exponent;
    U128 significand;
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

constexpr Format kBinary64{53, -1022, 1023};

Format extended_format(std::uint16_t control_word) {
    switch (control_word & x87::kPrecisionMask) {
        case x87::kPrecision24: return {24, kSmallestNormalExponent, kLargestExponent};
        case x87::kPrecision53: return {53, kSmallestNormalExponent, kLargestExponent};
        default: return {64, kSmallestNormalExponent, kLargestExponent};  // 64 bits, and the reserved setting 1
    }
}

enum class Rounding : std::uint8_t { nearest_even, down, up, toward_zero };

Rounding rounding_of(std::uint16_t control_word) {
    switch (control_word & x87::kRoundingMask) {
        case x87::kRoundNearest: return Rounding::nearest_even;
        case x87::kRoundDown: return Rounding::down;
        case x87::kRoundUp: return Rounding::up;
        default: return Rounding::toward_zero;
    }
}

// Whether a magnitude cut below some bit goes up by one unit of that bit:
// `odd` is the last kept bit, `half` the first dropped one, `sticky` whether
// anything below `half` is set. The one rule of every rounding here.
bool rounds_up(Rounding rounding, bool negative, bool odd, bool half, bool sticky) {
    switch (rounding) {
        case Rounding::nearest_even: return half && (sticky || odd);
        case Rounding::down: return negative && (half || sticky);
        case Rounding::up: return !negative && (half || sticky);
        case Rounding::toward_zero: return false;
    }
    return false;
}

// The masked response to overflow: infinity, or the largest finite value
// when rounding goes toward zero for that sign.
bool overflows_to_infinity(Rounding rounding, bool negative) {
    return rounding == Rounding::nearest_even || (rounding == Rounding::up && !negative) ||
           (rounding == Rounding::down && negative);
}

U128 shift_right_jamming(U128 value, int count) {
    if (count <= 0) return value;
    if (count >= 128) return {0, (value.high | value.low) != 0 ? 1u : 0u};
    if (count >= 64) {
        const std::uint64_t lost_low = value.low;
        const std::uint64_t lost_high = count == 64 ? 0 : value.high << (128 - count);
        return {0, (count == 64 ? value.high : value.high >> (count - 64)) | ((lost_low | lost_high) != 0 ? 1u : 0u)};
    }
    const std::uint64_t lost = value.low << (64 - count);
    return {value.high >> count, (value.high << (64 - count)) | (value.low >> count) | (lost != 0 ? 1u : 0u)};
}

// A 64-bit significand shifted right by `distance` into 128 bits; what falls
// off the end is kept as a sticky bit.
[[gnu::always_inline]] inline U128 align(std::uint64_t sig, int distance) {
    if (distance == 0) return {sig, 0};
    if (distance < 64) return {sig >> distance, sig << (64 - distance)};
    if (distance == 64) return {0, sig};
    if (distance < 128) return {0, (sig >> (distance - 64)) | ((sig << (128 - distance)) != 0 ? 1u : 0u)};
    return {0, 1};
}

U128 shift_left(U128 value, int count) {
    if (count == 0) return value;
    if (count >= 64) return {value.low << (count - 64), 0};
    return {(value.high << count) | (value.low >> (64 - count)), value.low << count};
}

// The one round-and-pack routine: rounds to the format's precision in the
// given direction, with gradual underflow and the masked response to
// overflow. Every operation ends here, or in a fast path that gives its bits:
// - pack_extended, inline: 64 bits to nearest, for a biased exponent from 1
//   to 0x7FFD, where no result is subnormal and a carry out of the
//   significand reaches at most 0x7FFE, the largest finite field;
// - in extended.h, inline, at 64 bits to nearest on normal operands whose
//   result stays in the normal range: multiply_normal_to_nearest (its
//   rounding without branches, and usable at compile time),
//   divide_normal_to_nearest (by a known reciprocal, usable at compile
//   time, or by one division) and
//   add_normal_to_nearest (which calls the general path for its rarer
//   cases); each is the own case of multiply, divide and add;
// - narrow_to_double (extended.h), inline: to nearest, for a normal operand
//   with an exponent in binary64's normal range (-1022 to 1023);
// - multiply_to_double (extended.h) and multiply_to_double_exact: the power
//   loop's product at the program's own setting, the host's binary64
//   product where only one rounding can matter, otherwise both roundings on
//   the exact product's bits (the power loop in power.cpp makes the same
//   choice with the operands' tests taken out of the loop).
// round_to_integer cuts at the units bit instead, with the same rounds_up.
// The differential tests against the x87 reach each path under all twelve
// precision and rounding settings.
Rounded round_to_format(Unpacked value, Format format, Rounding rounding) {
    U128 sig = value.significand;
    int exponent = value.exponent;
    if (exponent < format.min_exponent) {
        // Subnormal: denormalise first, then round at the same bit position.
        sig = shift_right_jamming(sig, format.min_exponent - exponent);
        exponent = format.min_exponent;
    }
    const int dropped = 64 - format.precision;  // bits of the high word below the last kept bit
    const std::uint64_t unit = std::uint64_t{1} << dropped;
    const std::uint64_t tail_high = sig.high & (unit - 1);
    bool half;
    bool sticky;
    if (dropped == 0) {
        half = (sig.low >> 63) != 0;
        sticky = (sig.low << 1) != 0;
    } else {
        half = ((tail_high >> (dropped - 1)) & 1) != 0;
        sticky = (tail_high & ((unit >> 1) - 1)) != 0 || sig.low != 0;
    }
    std::uint64_t kept = sig.high - tail_high;
    if (rounds_up(rounding, value.negative, (kept & unit) != 0, half, sticky)) {
        kept += unit;
        if (kept == 0) {  // carried out of the integer bit
            kept = kIntegerBit;
            ++exponent;
        }
    }
    if (exponent > format.max_exponent) {
        if (overflows_to_infinity(rounding, value.negative))
            return {value.negative, format.max_exponent + 1, kIntegerBit};
        return {value.negative, format.max_exponent, ~(unit - 1)};
    }
    return {value.negative, exponent, kept};
}

Extended make_zero(bool negative) { return {static_cast<std::uint16_t>(negative ? 0x8000 : 0), 0}; }

Extended make_infinity(bool negative) { return {static_cast<std::uint16_t>(negative ? 0xFFFF : 0x7FFF), kIntegerBit}; }

// The general case: any precision and rounding, subnormal results, overflow.
[[gnu::noinline]] Extended pack_extended_general(Unpacked value, std::uint16_t control_word) {
    const Rounded r = round_to_format(value, extended_format(control_word), rounding_of(control_word));
    if (r.exponent > kLargestExponent) return make_infinity(r.negative);
    const std::uint16_t sign = r.negative ? 0x8000 : 0;
    if ((r.significand & kIntegerBit) == 0) return {sign, r.significand};  // subnormal or zero
    return {static_cast<std::uint16_t>(sign | (r.exponent + kExponentBias)), r.significand};
}

// The exact result of an operation, rounded under the current control word.
[[gnu::always_inline]] inline Extended pack_extended(Unpacked value) {
    const std::uint16_t control_word = x87::control_word();
    const int biased = value.exponent + kExponentBias;
    if (x87::selects_own_setting(control_word) && biased >= 1 && biased < kLargestFiniteField) {
        // Without branches: whether a rounding goes up has no pattern.
        const std::uint64_t high = value.significand.high;
        const std::uint64_t low = value.significand.low;
        const std::uint64_t up = detail::nearest_even_increment(high, low);
        const std::uint64_t rounded = high + up;
        const auto carried = static_cast<std::uint64_t>(rounded < up);  // all ones plus one: the integer bit again
        return {static_cast<std::uint16_t>((value.negative ? 0x8000 : 0) | (biased + static_cast<int>(carried))),
                rounded | (carried << 63)};
    }
    return pack_extended_general(value, control_word);
}

// Splits a finite nonzero operand, normalising 80-bit subnormals.
Unpacked unpack(Extended a) {
    const int biased = a.biased_exponent();
    if (biased != 0 && (a.significand & kIntegerBit) != 0)
        return {a.is_negative(), biased - kExponentBias, {a.significand, 0}};
    int exponent = (biased == 0 ? 1 : biased) - kExponentBias;
    std::uint64_t sig = a.significand;
    const int shift = wide::leading_zeros(sig);
    sig <<= shift;
    exponent -= shift;
    return {a.is_negative(), exponent, {sig, 0}};
}

bool is_signaling(Extended a) { return (a.significand & kQuietBit) == 0; }

// Unnormals, pseudo-infinities and pseudo-NaNs: the x87 rejects them as invalid.
bool is_unsupported(Extended a) {
    const int biased = a.biased_exponent();
    return biased != 0 && (a.significand & kIntegerBit) == 0;
}

Extended quieted(Extended a) { return {a.sign_exponent, a.significand | kQuietBit}; }

// The x87's choice among NaN operands: a quiet one over a signaling one,
// otherwise the larger significand.
Extended propagate_nan(Extended a, Extended b) {
    if (!a.is_nan()) return quieted(b);
    if (!b.is_nan()) return quieted(a);
    if (is_signaling(a) != is_signaling(b)) return is_signaling(a) ? quieted(b) : quieted(a);
    const std::uint64_t sa = a.significand & ~kQuietBit;
    const std::uint64_t sb = b.significand & ~kQuietBit;
    if (sa != sb) return quieted(sa > sb ? a : b);
    return quieted(a.is_negative() ? b : a);
}

bool has_special_operand(Extended a, Extended b) {
    return a.biased_exponent() == 0x7FFF || b.biased_exponent() == 0x7FFF || is_unsupported(a) || is_unsupported(b);
}

// Orders magnitudes of values that are not NaN.
bool magnitude_less(Extended a, Extended b) {
    if (b.is_zero() || a.is_infinity()) return false;
    if (a.is_zero() || b.is_infinity()) return true;
    const Unpacked ua = unpack(a);
    const Unpacked ub = unpack(b);
    return ua.exponent < ub.exponent || (ua.exponent == ub.exponent && ua.significand.high < ub.significand.high);
}

// The sign of an exact zero sum: negative only when rounding down.
Extended exact_zero_sum() { return make_zero(rounding_of(x87::control_word()) == Rounding::down); }

}  // namespace

namespace x87::detail {
thread_local constinit std::uint16_t control_word = kInitialControlWord;
thread_local constinit bool at_own_setting = selects_own_setting(kInitialControlWord);
}  // namespace x87::detail

Extended extended_from_double(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFFu;
    const std::uint16_t sign = negative ? 0x8000 : 0;
    if (biased == 0x7FF) {
        if (fraction == 0) return make_infinity(negative);
        return {static_cast<std::uint16_t>(sign | 0x7FFF), kIntegerBit | kQuietBit | (fraction << 11)};
    }
    if (biased == 0) {
        if (fraction == 0) return make_zero(negative);
        const int shift = wide::leading_zeros(fraction);
        // fraction * 2^-1074, renormalised so that its top bit is the integer bit.
        return {static_cast<std::uint16_t>(sign | (63 - shift - 1074 + kExponentBias)), fraction << shift};
    }
    return {static_cast<std::uint16_t>(sign | (biased - 1023 + kExponentBias)), kIntegerBit | (fraction << 11)};
}

Extended extended_from_uint(std::uint64_t value) {
    if (value == 0) return make_zero(false);
    const int shift = wide::leading_zeros(value);
    return {static_cast<std::uint16_t>(63 - shift + kExponentBias), value << shift};
}

// Every operand and setting; also the program's own case when its result
// falls outside the fast path's range.
Extended detail::multiply_general(Extended a, Extended b) {
    const bool negative = a.is_negative() != b.is_negative();
    if (!both_normal(a, b) && has_special_operand(a, b)) {
        if (is_unsupported(a) || is_unsupported(b)) return kIndefinite;
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        if (a.is_zero() || b.is_zero()) return kIndefinite;  // infinity times zero
        return make_infinity(negative);
    }
    if (a.is_zero() || b.is_zero()) return make_zero(negative);
    const Unpacked ua = unpack(a);
    const Unpacked ub = unpack(b);
    U128 product = wide::multiply(ua.significand.high, ub.significand.high);
    int exponent = ua.exponent + ub.exponent;
    if ((product.high & kIntegerBit) != 0) {
        ++exponent;
    } else {
        product = shift_left(product, 1);
    }
    return pack_extended({negative, exponent, product});
}

namespace {

// The quotient of two finite nonzero values; `divide_significands(numerator,
// divisor, remainder)` is one 128/64 division.
template <typename DivideSignificands>
[[gnu::always_inline]] inline Extended quotient_of(Extended a, Extended b, DivideSignificands divide_significands) {
    const bool negative = a.is_negative() != b.is_negative();
    const Unpacked ua = unpack(a);
    const Unpacked ub = unpack(b);
    const std::uint64_t dividend = ua.significand.high;
    const std::uint64_t divisor = ub.significand.high;
    int exponent = ua.exponent - ub.exponent;
    const U128 numerator = detail::numerator_of(dividend, divisor);  // quotient in [2^63, 2^64)
    if (dividend < divisor) --exponent;
    // One division: the remainder r of the 64-bit quotient gives the rest.
    // The next bit is set when 2r >= divisor; anything below it when the
    // remainder is not exactly 0 or exactly half the divisor.
    std::uint64_t remainder;
    const std::uint64_t quotient = divide_significands(numerator, divisor, remainder);
    const bool half = remainder >= divisor - remainder;
    const bool below_half = half ? remainder != divisor - remainder : remainder != 0;
    const std::uint64_t low = (half ? kIntegerBit : 0) | (below_half ? 1u : 0u);
    return pack_extended({negative, exponent, {quotient, low}});
}

}  // namespace

// Every operand and setting; also the program's own case when its quotient
// falls outside the fast path's range.
Extended detail::divide_general(Extended a, Extended b, std::uint64_t reciprocal) {
    const bool negative = a.is_negative() != b.is_negative();
    if (!both_normal(a, b) && has_special_operand(a, b)) {
        if (is_unsupported(a) || is_unsupported(b)) return kIndefinite;
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        if (a.is_infinity() && b.is_infinity()) return kIndefinite;
        return a.is_infinity() ? make_infinity(negative) : make_zero(negative);
    }
    if (b.is_zero()) return a.is_zero() ? kIndefinite : make_infinity(negative);
    if (a.is_zero()) return make_zero(negative);
    if (reciprocal != 0 && both_normal(a, b)) return quotient_of(a, b, detail::DivideByReciprocal{reciprocal});
    return quotient_of(a, b, detail::DivideByInstruction{});
}

// Every operand and setting; also the program's own case when add_normal_to_nearest leaves it.
Extended detail::add_general(Extended a, Extended b) {
    if (!both_normal(a, b) && has_special_operand(a, b)) {
        if (is_unsupported(a) || is_unsupported(b)) return kIndefinite;
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        if (a.is_infinity() && b.is_infinity() && a.is_negative() != b.is_negative()) return kIndefinite;
        return a.is_infinity() ? a : b;
    }
    if (a.is_zero() && b.is_zero()) {
        if (a.is_negative() == b.is_negative()) return a;
        return exact_zero_sum();
    }
    // Adding zero still rounds the other operand to the current precision.
    if (b.is_zero()) return pack_extended(unpack(a));
    if (a.is_zero()) return pack_extended(unpack(b));
    Unpacked big = unpack(a);
    Unpacked small = unpack(b);
    if (small.exponent > big.exponent ||
        (small.exponent == big.exponent && small.significand.high > big.significand.high)) {
        const Unpacked swap = big;
        big = small;
        small = swap;
    }
    // Both significands have 64 bits, so the larger one's low word is zero.
    const U128 aligned = align(small.significand.high, big.exponent - small.exponent);
    const std::uint64_t x = big.significand.high;
    if (big.negative == small.negative) {
        const std::uint64_t high = x + aligned.high;
        if (high >= x) return pack_extended({big.negative, big.exponent, {high, aligned.low}});
        // Carried out: one bit more, the lost bit kept as sticky.
        const U128 sum{(high >> 1) | kIntegerBit, (high << 63) | (aligned.low >> 1) | (aligned.low & 1)};
        return pack_extended({big.negative, big.exponent + 1, sum});
    }
    const U128 difference{x - aligned.high - (aligned.low != 0 ? 1 : 0), 0 - aligned.low};
    if (difference.high == 0 && difference.low == 0) return exact_zero_sum();
    const int shift =
        difference.high != 0 ? wide::leading_zeros(difference.high) : 64 + wide::leading_zeros(difference.low);
    return pack_extended({big.negative, big.exponent - shift, shift_left(difference, shift)});
}

Extended round_to_integer(Extended a) {
    if (a.biased_exponent() == 0x7FFF || is_unsupported(a)) {
        if (is_unsupported(a)) return kIndefinite;
        return a.is_nan() ? quieted(a) : a;
    }
    if (a.is_zero()) return a;
    const Unpacked u = unpack(a);
    if (u.exponent >= 63) return a;
    const bool negative = u.negative;
    const std::uint64_t sig = u.significand.high;
    std::uint64_t whole = 0;
    bool half;    // the bit worth one half
    bool sticky;  // anything below it
    if (u.exponent < 0) {
        half = u.exponent == -1;
        sticky = u.exponent < -1 || sig != kIntegerBit;
    } else {
        const int fraction_bits = 63 - u.exponent;
        whole = sig >> fraction_bits;
        const std::uint64_t tail = sig & ((std::uint64_t{1} << fraction_bits) - 1);
        half = ((tail >> (fraction_bits - 1)) & 1) != 0;
        sticky = (tail & ((std::uint64_t{1} << (fraction_bits - 1)) - 1)) != 0;
    }
    if (rounds_up(rounding_of(x87::control_word()), negative, (whole & 1) != 0, half, sticky)) ++whole;
    const Extended magnitude = extended_from_uint(whole);
    return negative ? negate(magnitude) : magnitude;
}

double detail::narrow_to_double_general(Extended a) {
    const std::uint16_t control_word = x87::control_word();
    const std::uint64_t sign = a.is_negative() ? std::uint64_t{1} << 63 : 0;
    std::uint64_t bits = 0;
    if (is_unsupported(a)) {
        bits = 0xFFF8000000000000u;
    } else if (a.is_infinity()) {
        bits = sign | 0x7FF0000000000000u;
    } else if (a.is_nan()) {
        bits = sign | 0x7FF8000000000000u | ((a.significand >> 11) & 0x000FFFFFFFFFFFFFu);
    } else if (a.is_zero()) {
        bits = sign;
    } else {
        const Rounded r = round_to_format(unpack(a), kBinary64, rounding_of(control_word));
        if (r.exponent > kBinary64.max_exponent) {
            bits = sign | 0x7FF0000000000000u;
        } else if ((r.significand & kIntegerBit) == 0) {
            bits = sign | (r.significand >> 11);  // subnormal or zero
        } else {
            bits = sign | (static_cast<std::uint64_t>(r.exponent + 1023) << 52) |
                   ((r.significand >> 11) & 0x000FFFFFFFFFFFFFu);
        }
    }
    return std::bit_cast<double>(bits);
}

double multiply_to_double_exact(double a, double b) {
    // At the program's own setting, from the exact 106-bit product of the
    // significands, both roundings done on its bits; the general multiply and
    // narrowing for everything else.
    const auto a_bits = std::bit_cast<std::uint64_t>(a);
    const auto b_bits = std::bit_cast<std::uint64_t>(b);
    const int a_field = static_cast<int>((a_bits >> 52) & 0x7FF);
    const int b_field = static_cast<int>((b_bits >> 52) & 0x7FF);
    // The product's exponent when the significands' product is below 2.
    const int exponent = a_field + b_field - 2 * 1023;
    if (at_own_setting() && static_cast<unsigned>(a_field - 1) < 0x7FE && static_cast<unsigned>(b_field - 1) < 0x7FE &&
        exponent >= kBinary64.min_exponent && exponent < kBinary64.max_exponent - 1) {
        // Both normal, and the result normal in binary64 whatever the
        // rounding does (at most two steps up from the exponent above).
        constexpr std::uint64_t kFraction = 0x000FFFFFFFFFFFFFu;
        constexpr std::uint64_t kHidden = 0x0010000000000000u;
        const U128 product =
            wide::multiply(((a_bits & kFraction) | kHidden) << 11, ((b_bits & kFraction) | kHidden) << 11);
        // The exact 106-bit product lies in [2^126, 2^128); shift it by one
        // when below 2^127, so that the high word is the 64-bit significand.
        const std::uint64_t above_two = product.high >> 63;
        const std::uint64_t shift = 1 - above_two;
        const std::uint64_t high = (product.high << shift) | ((product.low >> 63) & shift);
        const std::uint64_t low = product.low << shift;
        // First rounding, to 64 bits: the increment is added to the eleven
        // bits below binary64's last bit, so that a carry out of the 64 bits
        // still reaches `kept` (2^64 gives kept = 2^53 and a zero tail).
        const std::uint64_t first = detail::nearest_even_increment(high, low);
        const std::uint64_t tail_and_carry = (high & 0x7FF) + first;
        std::uint64_t kept = (high >> 11) + (tail_and_carry >> 11);
        const std::uint64_t tail = tail_and_carry & 0x7FF;
        // Second rounding, to 53 bits; the field is formed as in narrow_to_double.
        kept += static_cast<std::uint64_t>(tail > 0x400) | (static_cast<std::uint64_t>(tail == 0x400) & kept);
        const std::uint64_t sign = (a_bits ^ b_bits) & (std::uint64_t{1} << 63);
        return std::bit_cast<double>(
            sign + (static_cast<std::uint64_t>(exponent + static_cast<int>(above_two) + 1022) << 52) + kept);
    }
    return narrow_to_double(multiply(extended_from_double(a), extended_from_double(b)));
}

std::uint64_t integer_value(Extended whole) {
    if (whole.is_zero()) return 0;
    const Unpacked u = unpack(whole);
    return u.significand.high >> (63 - u.exponent);
}

bool is_unordered(Extended a, Extended b) { return a.is_nan() || b.is_nan() || is_unsupported(a) || is_unsupported(b); }

bool is_less(Extended a, Extended b) {
    if (is_unordered(a, b)) return false;
    if (a.is_zero() && b.is_zero()) return false;
    if (a.is_negative() != b.is_negative()) return a.is_negative();
    return a.is_negative() ? magnitude_less(b, a) : magnitude_less(a, b);
}

}  // namespace potencia
