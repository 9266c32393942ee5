/*
 * Settles unordered operands, zeros and differing signs first, so that magnitudes are compared
 * only between operands of the same sign or a zero.
 */
#include "extended/comparisons.h"

#include "extended/round_pack.h"

namespace potencia {
namespace {

// Orders magnitudes of values that are not NaN.
bool magnitude_less(Extended a, Extended b) {
    if (b.is_zero() || a.is_infinity()) return false;
    if (a.is_zero() || b.is_infinity()) return true;
    const detail::Unpacked ua = detail::unpack(a);
    const detail::Unpacked ub = detail::unpack(b);
    return ua.exponent < ub.exponent || (ua.exponent == ub.exponent && ua.significand.high < ub.significand.high);
}

}  // namespace

bool is_unordered(Extended a, Extended b) {
    return a.is_nan() || b.is_nan() || detail::is_unsupported(a) || detail::is_unsupported(b);
}

bool is_less(Extended a, Extended b) {
    if (is_unordered(a, b)) return false;
    // Zeros of either sign are equal; the sign test below would put -0 under +0.
    if (a.is_zero() && b.is_zero()) return false;
    if (a.is_negative() != b.is_negative()) return a.is_negative();
    // Among negatives the larger magnitude is less: -3 < -2 because 2 < 3.
    return a.is_negative() ? magnitude_less(b, a) : magnitude_less(a, b);
}

}  // namespace potencia
