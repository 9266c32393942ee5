/*
 * Settles special operands and zeros first, then forms the exact 128-bit product and leaves all
 * rounding to pack_extended.
 */
#include "extended/multiply.h"

namespace potencia::detail {

// Also the fast path's operands whose product falls outside its range.
Extended multiply_general(Extended a, Extended b) {
    const bool negative = a.is_negative() != b.is_negative();
    if (!both_normal(a, b) && has_special_operand(a, b)) {
        if (is_unsupported(a) || is_unsupported(b)) return kIndefinite;
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        if (a.is_zero() || b.is_zero()) return kIndefinite;  // infinity times zero
        return make_infinity(negative);
    }
    // Zeros must leave here, since unpack normalises by shifting up to a set bit.
    if (a.is_zero() || b.is_zero()) return make_zero(negative);
    const Unpacked ua = unpack(a);
    const Unpacked ub = unpack(b);
    wide::U128 product = wide::multiply(ua.significand.high, ub.significand.high);
    int exponent = ua.exponent + ub.exponent;
    // Bit 127 must end up set: 1.5 * 1.5 = 2.25 already reaches it and raises the exponent, while
    // 1 * 1 stops at bit 126 and shifts.
    if ((product.high & kIntegerBit) != 0) {
        ++exponent;
    } else {
        product = wide::shift_left(product, 1);
    }
    return pack_extended({negative, exponent, product});
}

}  // namespace potencia::detail
