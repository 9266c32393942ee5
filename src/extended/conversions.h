// Into and out of the format: the exact widenings (fld), the narrowing to
// binary64 (fst m64) with its fast path inline, the rounding to an integer
// (frndint) and the integer value of a whole number.
#pragma once

#include <bit>
#include <cstdint>

#include "extended/control_word.h"
#include "extended/round_pack.h"
#include "extended/value.h"
#include "extended/wide.h"

namespace potencia {

// Exact. Inline, as the power loop widens both operands of every product
// that it does not take from the host.
constexpr Extended extended_from_double(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFFu;
    const std::uint16_t sign = negative ? 0x8000 : 0;
    if (biased == 0x7FF) {
        if (fraction == 0) return detail::make_infinity(negative);
        return {static_cast<std::uint16_t>(sign | 0x7FFF), kIntegerBit | detail::kQuietBit | (fraction << 11)};
    }
    if (biased == 0) {
        if (fraction == 0) return detail::make_zero(negative);
        const int shift = wide::leading_zeros(fraction);
        // fraction * 2^-1074, renormalised so that its top bit is the integer bit.
        return {static_cast<std::uint16_t>(sign | (63 - shift - 1074 + kExponentBias)), fraction << shift};
    }
    return {static_cast<std::uint16_t>(sign | (biased - 1023 + kExponentBias)), kIntegerBit | (fraction << 11)};
}

Extended extended_from_uint(std::uint64_t value);

// Rounded to an integer under the current rounding control.
Extended round_to_integer(Extended a);

// The integer value of a finite, non-negative whole number below 2^64.
std::uint64_t integer_value(Extended whole);

namespace detail {
double narrow_to_double_general(Extended a);
}  // namespace detail

// To binary64 as fst m64 stores it. The fast path, to nearest, takes a
// normal operand with an exponent from -1022 to 1023, binary64's normal
// range; a carry at 1023 gives the field 0x7FF with a zero fraction, the
// infinity that overflow gives when rounding to nearest.
inline double narrow_to_double(Extended a) {
    const int exponent = a.biased_exponent() - kExponentBias;
    if ((x87::control_word() & x87::kRoundingMask) == x87::kRoundNearest && (a.significand & kIntegerBit) != 0 &&
        exponent >= -1022 && exponent <= 1023) {
        const std::uint64_t sign = a.is_negative() ? std::uint64_t{1} << 63 : 0;
        std::uint64_t kept = a.significand >> 11;  // 53 bits, the integer bit at bit 52
        kept += detail::nearest_even_increment(kept, a.significand << 53);
        // The field holds exponent + 1023; kept's integer bit, added at bit
        // 52, supplies the 1. A carry into bit 53 adds one more, which is the
        // exponent's increase.
        return std::bit_cast<double>(sign + (static_cast<std::uint64_t>(exponent + 1022) << 52) + kept);
    }
    return detail::narrow_to_double_general(a);
}

}  // namespace potencia
