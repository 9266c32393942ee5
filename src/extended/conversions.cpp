/*
 * Converts unsigned integers to and from the format, rounds values to whole numbers and narrows to
 * binary64 what the inline path leaves. Both roundings read the calling thread's control word.
 * round_to_integer rounds the magnitude as an integer, rebuilds it through extended_from_uint and
 * restores the sign last.
 */
#include "extended/conversions.h"

namespace potencia {

using detail::make_zero;

Extended extended_from_uint(std::uint64_t value) {
    if (value == 0) return make_zero(false);
    const int shift = wide::leading_zeros(value);
    // For 5 the shift is 61: exponent 2, with the leading one moved to bit 63.
    return {static_cast<std::uint16_t>(63 - shift + kExponentBias), value << shift};
}

// Cut at the units bit by the same rounds_up as round_to_format.
Extended round_to_integer(Extended a) {
    if (a.biased_exponent() == 0x7FFF || detail::is_unsupported(a)) {
        if (detail::is_unsupported(a)) return detail::kIndefinite;
        return a.is_nan() ? detail::quieted(a) : a;
    }
    if (a.is_zero()) return a;
    const detail::Unpacked u = detail::unpack(a);
    // No bit lies below the units here. Past this test fraction_bits is at least 1, which the
    // shifts by fraction_bits - 1 need.
    if (u.exponent >= 63) return a;
    const bool negative = u.negative;
    const std::uint64_t sig = u.significand.high;
    std::uint64_t whole = 0;
    bool half;    // the bit worth one half
    bool sticky;  // anything below it
    if (u.exponent < 0) {
        // At exponent -1 the value is in [0.5, 1): 0.5 is an exact tie, 0.75 also sets sticky.
        // Anything smaller is sticky alone.
        half = u.exponent == -1;
        sticky = u.exponent < -1 || sig != kIntegerBit;
    } else {
        const int fraction_bits = 63 - u.exponent;
        whole = sig >> fraction_bits;
        const std::uint64_t tail = sig & ((std::uint64_t{1} << fraction_bits) - 1);
        half = ((tail >> (fraction_bits - 1)) & 1) != 0;
        sticky = (tail & ((std::uint64_t{1} << (fraction_bits - 1)) - 1)) != 0;
    }
    // 2.5 gives whole 2, half set and sticky clear, so to nearest it stays 2. whole is below 2^63,
    // so the increment cannot wrap.
    if (detail::rounds_up(x87::rounding(x87::control_word()), negative, (whole & 1) != 0, half, sticky)) ++whole;
    const Extended magnitude = extended_from_uint(whole);
    return negative ? negate(magnitude) : magnitude;
}

std::uint64_t integer_value(Extended whole) {
    if (whole.is_zero()) return 0;
    const detail::Unpacked u = detail::unpack(whole);
    // The shift is valid only for exponents 0 to 63, hence the caller's duty to pass a whole
    // number below 2^64.
    return u.significand.high >> (63 - u.exponent);
}

double detail::narrow_to_double_general(Extended a) {
    const std::uint64_t sign = a.is_negative() ? std::uint64_t{1} << 63 : 0;
    std::uint64_t bits = 0;
    if (is_unsupported(a)) {
        bits = 0xFFF8000000000000u;
    } else if (a.is_infinity()) {
        bits = sign | 0x7FF0000000000000u;
    } else if (a.is_nan()) {
        // The quiet bit keeps this a NaN even when the payload bits that survive the shift are all
        // zero.
        bits = sign | 0x7FF8000000000000u | ((a.significand >> 11) & 0x000FFFFFFFFFFFFFu);
    } else if (a.is_zero()) {
        bits = sign;
    } else {
        const Rounded r = round_to_format(unpack(a), kBinary64, x87::rounding(x87::control_word()));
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

}  // namespace potencia
