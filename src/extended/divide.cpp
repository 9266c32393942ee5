#include "extended/divide.h"

namespace potencia::detail {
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
    const wide::U128 numerator = numerator_of(dividend, divisor);  // quotient in [2^63, 2^64)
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

// Also the fast path's operands whose quotient falls outside its range.
Extended divide_general(Extended a, Extended b, std::uint64_t reciprocal) {
    const bool negative = a.is_negative() != b.is_negative();
    if (!both_normal(a, b) && has_special_operand(a, b)) {
        if (is_unsupported(a) || is_unsupported(b)) return kIndefinite;
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        if (a.is_infinity() && b.is_infinity()) return kIndefinite;
        return a.is_infinity() ? make_infinity(negative) : make_zero(negative);
    }
    if (b.is_zero()) return a.is_zero() ? kIndefinite : make_infinity(negative);
    if (a.is_zero()) return make_zero(negative);
    if (reciprocal != 0 && both_normal(a, b)) return quotient_of(a, b, DivideByReciprocal{reciprocal});
    return quotient_of(a, b, DivideByInstruction{});
}

}  // namespace potencia::detail
