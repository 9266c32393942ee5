#include "extended/add.h"

namespace potencia::detail {
namespace {

using wide::U128;

// A 64-bit significand shifted right by `distance` into 128 bits; what falls
// off the end is kept as a sticky bit.
[[gnu::always_inline]] inline U128 align(std::uint64_t sig, int distance) {
    if (distance == 0) return {sig, 0};
    if (distance < 64) return {sig >> distance, sig << (64 - distance)};
    if (distance == 64) return {0, sig};
    if (distance < 128) return {0, (sig >> (distance - 64)) | ((sig << (128 - distance)) != 0 ? 1u : 0u)};
    return {0, 1};
}

// The sign of an exact zero sum: negative only when rounding down.
Extended exact_zero_sum() { return make_zero(x87::rounding(x87::control_word()) == x87::Rounding::down); }

}  // namespace

// Also the fast path's operands whose sum leaves it.
Extended add_general(Extended a, Extended b) {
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
    return pack_extended({big.negative, big.exponent - shift, wide::shift_left(difference, shift)});
}

}  // namespace potencia::detail
