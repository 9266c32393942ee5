#include "extended/round_pack.h"

namespace potencia::detail {
namespace {

using wide::U128;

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

bool overflows_to_infinity(x87::Rounding rounding, bool negative) {
    return rounding == x87::Rounding::nearest_even || (rounding == x87::Rounding::up && !negative) ||
           (rounding == x87::Rounding::down && negative);
}

}  // namespace

// The fast paths that take a shortcut through this routine, each for the
// cases stated beside it, at 64 bits to nearest unless said otherwise:
// pack_extended (here), multiply_normal_to_nearest (multiply.h),
// divide_normal_to_nearest (divide.h), add_normal_to_nearest (add.h), and
// narrow_to_double (conversions.h, to nearest at any precision). Outside
// the unit, the power loop takes the host's binary64 product where it is
// the twice-rounded one (power.cpp). The
// differential tests against the x87 reach each path under all twelve
// precision and rounding settings.
Rounded round_to_format(Unpacked value, Format format, x87::Rounding rounding) {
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

Extended pack_extended_general(Unpacked value, std::uint16_t control_word) {
    const Rounded r = round_to_format(value, extended_format(control_word), x87::rounding(control_word));
    if (r.exponent > kLargestExponent) return make_infinity(r.negative);
    const std::uint16_t sign = r.negative ? 0x8000 : 0;
    if ((r.significand & kIntegerBit) == 0) return {sign, r.significand};  // subnormal or zero
    return {static_cast<std::uint16_t>(sign | (r.exponent + kExponentBias)), r.significand};
}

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

}  // namespace potencia::detail
