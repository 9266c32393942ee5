// The sum (fadd): its fast path at 64 bits to nearest inline, every other
// operand and setting in add.cpp.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "extended/control_word.h"
#include "extended/round_pack.h"
#include "extended/value.h"
#include "host_features.h"

namespace potencia {
namespace detail {

// Every operand and setting. Cold for the compiler: at 64 bits to nearest
// it takes only the rare operands, and its arguments must not be prepared
// on the fast path.
[[gnu::cold]] Extended add_general(Extended a, Extended b);

// An opaque copy: the compiler must take `value` as it is, so that an
// expression built on it is not regrouped around it.
constexpr void keep_apart(std::uint64_t& value) {
#if defined(POTENCIA_GNU_ASM)
    if (!std::is_constant_evaluated()) __asm__("" : "+r"(value));
#else
    (void)value;
#endif
}

// The sum a + b: a's sign and exponent moved by `places` (the leading
// bit's move) on `significand`, or the general sum where that leaves the
// normal range.
[[gnu::always_inline]] constexpr Extended moved_from(Extended a, Extended b, int places, std::uint64_t significand) {
    const int biased = a.biased_exponent() + places;
    if (biased < 1 || biased > kLargestFiniteField) return add_general(a, b);
    return {static_cast<std::uint16_t>(a.sign_exponent + places), significand};
}

// add_normal_to_nearest's work once |a| >= |b|. Each order has its own
// inlined copy, so that neither joins the other's values. Where the leading
// bit stays in place the sum takes a's sign and exponent unchanged, which a
// normal a keeps in range: the common paths test no range and pack no
// fields.
[[gnu::always_inline]] constexpr Extended add_ordered_normal_to_nearest(Extended a, Extended b) {
    const auto distance = static_cast<unsigned>(a.biased_exponent() - b.biased_exponent());
    const std::uint64_t x = a.significand;
    const std::uint64_t y = b.significand;
    if (distance >= 64) [[unlikely]] {
        // From 66 places down, y is below a quarter of x's last place: the
        // sum rounds to x, and so does the difference (at x's binade's
        // bottom, y is below half a last place of the binade under it).
        if (distance >= 66) return a;
        return add_general(a, b);
    }
    const std::uint64_t y_high = y >> distance;
    // y << (64 - distance), 0 at distance 0; 63 - distance is distance ^ 63.
    const std::uint64_t y_low = (y << 1) << (distance ^ 63);
    // What is dropped comes from y and the distance alone, so outside a tie
    // the increment is known before x arrives (kept's parity, unknown yet,
    // matters only to a tie), and on the common paths the rounded result is
    // one step from x.
    if (((a.sign_exponent ^ b.sign_exponent) & 0x8000) == 0) {
        // y_high plus the increment does not wrap: at distance 0 nothing is
        // dropped, and at any other y_high is below 2^63. The addend must be
        // complete before x joins it: x + (y_high + increment), one step
        // after x, not (x + y_high) + increment, two.
        std::uint64_t addend = y_high + nearest_even_increment(0, y_low);
        keep_apart(addend);
        std::uint64_t rounded = x + addend;
        if (rounded < x) [[unlikely]] {
            const std::uint64_t kept = x + y_high;
            if (kept < x) {
                // The sum carried out: one place right. y_low's last bit is
                // clear (y moved at most 63 places), so nothing falls off.
                const std::uint64_t dropped = (kept << 63) | (y_low >> 1);
                const std::uint64_t shifted = (kept >> 1) | kIntegerBit;
                return moved_from(a, b, 1, shifted + nearest_even_increment(shifted, dropped));
            }
            // Only rounding carried: 2^64 - 1 rounded up.
            return moved_from(a, b, 1, kIntegerBit);
        }
        if (y_low == kIntegerBit) [[unlikely]] {
            // A tie: the parity of rounded, still x + y_high, decides.
            rounded += nearest_even_increment(rounded, y_low);
            if (rounded == 0) return moved_from(a, b, 1, kIntegerBit);  // 2^64 - 1 went up to 2^64
        }
        return {a.sign_exponent, rounded};
    }
    // |a| >= |b|, so (x, 0) - (y_high, y_low) never borrows out.
    const std::uint64_t kept = x - y_high - static_cast<std::uint64_t>(y_low != 0);
    const std::uint64_t dropped = 0 - y_low;
    if ((kept & kIntegerBit) != 0) {
        // Rounding up cannot carry out: kept = 2^64 - 1 needs x = 2^64 - 1
        // with nothing taken away, and then nothing is dropped either. As in
        // the sum, kept's parity joins only for a tie.
        std::uint64_t rounded = kept + nearest_even_increment(0, dropped);
        if (dropped == kIntegerBit) [[unlikely]]
            rounded = kept + nearest_even_increment(kept, dropped);
        return {a.sign_exponent, rounded};
    }
    if ((kept & (kIntegerBit >> 1)) != 0) {
        // The common loss of one leading bit: dropped's top bit moves into
        // kept, and is then its last bit, which the increment needs.
        const std::uint64_t last = dropped >> 63;
        const std::uint64_t rounded = (kept << 1) + (last + nearest_even_increment(last, dropped << 1));
        // 2^64 - 1 rounded up wraps to 0: the leading bit is back in place.
        if (rounded == 0) [[unlikely]]
            return {a.sign_exponent, kIntegerBit};
        return moved_from(a, b, -1, rounded);
    }
    // More, which only distances 0 and 1 can lose: dropped is then 0 or
    // 2^63, and moves whole into kept, so the result is exact. A difference
    // that kept no bit of x's word is left to the general path.
    if (kept == 0) return add_general(a, b);
    const int shift = std::countl_zero(kept);  // 2 to 63
    return moved_from(a, b, -shift, (kept << shift) | (dropped >> (64 - shift)));
}

}  // namespace detail

// The sum of two normal values at 64 bits to nearest, where it is normal
// and the operands' exponents lie within 63 of each other or 66 or more
// apart; every other case (a zero, subnormal or overflowing sum, a
// difference that cancels all of the larger operand's bits, distances 64
// and 65) is the general sum's, which it calls (normal operands sum alike
// in either order), so that the common paths end at their result. It
// branches: the order, the signs and the place of the leading bit decide
// which few steps run, and a chain of sums meets one pattern of them again
// and again, where a prediction takes the choice off the dependent path.
[[gnu::always_inline]] constexpr Extended add_normal_to_nearest(Extended a, Extended b) {
    if (b.biased_exponent() > a.biased_exponent() ||
        (b.biased_exponent() == a.biased_exponent() && b.significand > a.significand)) {
        return detail::add_ordered_normal_to_nearest(b, a);
    }
    return detail::add_ordered_normal_to_nearest(a, b);
}

// Always inline, with its fast path: a chain of sums must not pay a call
// per sum.
[[gnu::always_inline]] inline Extended add(Extended a, Extended b) {
    if (both_normal(a, b) && x87::at_64_bits_to_nearest()) return add_normal_to_nearest(a, b);
    return detail::add_general(a, b);
}

}  // namespace potencia
