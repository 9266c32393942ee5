// The quotient (fdiv): its fast path at 64 bits to nearest inline, by one
// division or by a reciprocal known in advance; every other operand and
// setting in divide.cpp.
#pragma once

#include <cstdint>
#include <type_traits>

#include "extended/control_word.h"
#include "extended/round_pack.h"
#include "extended/value.h"
#include "extended/wide.h"
#include "host_features.h"

namespace potencia {
namespace detail {

// The numerator: d * 2^63 when d >= v (halved), else d * 2^64, so that the
// quotient of the significands has its top bit set.
constexpr wide::U128 numerator_of_cpp(std::uint64_t dividend, std::uint64_t divisor) {
    return dividend >= divisor ? wide::U128{dividend >> 1, dividend << 63} : wide::U128{dividend, 0};
}

#if defined(POTENCIA_X86_64_ASM)
// The twin of the above, held equal to it by a test. Whether a dividend
// halves has no pattern, so the choice must be one comparison and two
// conditional moves, not a branch.
inline wide::U128 numerator_of_asm(std::uint64_t dividend, std::uint64_t divisor) {
    std::uint64_t high = dividend;
    std::uint64_t low = 0;
    __asm__(
        "cmp %[divisor], %[dividend]\n\t"
        "cmovae %[halved_high], %[high]\n\t"
        "cmovae %[halved_low], %[low]"
        : [high] "+&r"(high), [low] "+&r"(low)
        : [dividend] "r"(dividend), [divisor] "r"(divisor), [halved_high] "r"(dividend >> 1),
          [halved_low] "r"(dividend << 63)
        : "cc");
    return {high, low};
}
#endif

constexpr wide::U128 numerator_of(std::uint64_t dividend, std::uint64_t divisor) {
#if defined(POTENCIA_X86_64_ASM)
    if (!std::is_constant_evaluated()) return numerator_of_asm(dividend, divisor);
#endif
    return numerator_of_cpp(dividend, divisor);
}

// The two ways to divide a 128-bit numerator by a significand above its
// high word, each giving the quotient and storing the remainder: one
// division where the host has one, or two products and a correction by the
// divisor's reciprocal, known in advance (usable at compile time). The fast
// path and the general quotient take either.
struct DivideByInstruction {
    std::uint64_t operator()(wide::U128 numerator, std::uint64_t divisor, std::uint64_t& remainder) const {
        return wide::divide(numerator, divisor, remainder);
    }
};
struct DivideByReciprocal {
    std::uint64_t reciprocal;
    constexpr std::uint64_t operator()(wide::U128 numerator, std::uint64_t divisor, std::uint64_t& remainder) const {
        return wide::divide_by_reciprocal(numerator, divisor, reciprocal, remainder);
    }
};

// The quotient of two normal values at 64 bits to nearest, for operands
// whose biased exponents differ, plus the bias, by 2 to 0x7FFE: no result
// is then subnormal or beyond the range. The significands' quotient d / v
// lies in (1/2, 2); the 64-bit quotient q of the numerator N has its top
// bit set, and its remainder r stands for the dropped bits, which exceed
// half a last place when 2r > v, that is when r > floor(v / 2): the rule's
// increment, waiting on r alone, since nothing else can happen at 64 bits:
// - no tie: 2r = v would make 2N = (2q + 1) v, but 2N has at least 64
//   factors of 2 and (2q + 1) v at most 63;
// - no carry out of q: that needs N / v >= 2^64 - 1/2, so d > 2v - 1 when
//   halved (then d >= 2v >= 2^64) and d > v - 1/2 otherwise (then d >= v,
//   which is halved).
template <typename DivideSignificands>
[[gnu::always_inline]] constexpr Extended quotient_normal_to_nearest(Extended a, Extended b,
                                                                     DivideSignificands divide_significands) {
    const std::uint64_t dividend = a.significand;
    const std::uint64_t divisor = b.significand;
    const bool halved = dividend >= divisor;
    const wide::U128 numerator = numerator_of(dividend, divisor);
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = divide_significands(numerator, divisor, remainder);
    const auto up = static_cast<std::uint64_t>(remainder > divisor >> 1);
    const int biased = a.biased_exponent() - b.biased_exponent() + kExponentBias - static_cast<int>(!halved);
    const auto sign = static_cast<std::uint16_t>((a.sign_exponent ^ b.sign_exponent) & 0x8000);
    return {static_cast<std::uint16_t>(sign | biased), quotient + up};
}

// Every operand and setting. A reciprocal of 0 stands for none known.
Extended divide_general(Extended a, Extended b, std::uint64_t reciprocal);

}  // namespace detail

// The fast path, by a known reciprocal or by one division.
constexpr Extended divide_normal_to_nearest(Extended a, Extended b, std::uint64_t reciprocal) {
    return detail::quotient_normal_to_nearest(a, b, detail::DivideByReciprocal{reciprocal});
}
inline Extended divide_normal_to_nearest(Extended a, Extended b) {
    return detail::quotient_normal_to_nearest(a, b, detail::DivideByInstruction{});
}

inline Extended divide(Extended a, Extended b) {
    if (both_normal(a, b) && x87::at_64_bits_to_nearest()) {
        // The quotient's biased exponent is this or one less.
        const int biased = a.biased_exponent() - b.biased_exponent() + kExponentBias;
        if (biased >= 2 && biased <= kLargestFiniteField) return divide_normal_to_nearest(a, b);
    }
    return detail::divide_general(a, b, 0);
}

// The same quotient as divide(a, b) for a normal divisor whose
// significand's reciprocal is known in advance: wide::reciprocal(
// b.significand), or 0 for not known (a reciprocal is never 0). Two
// products and a correction instead of a division.
inline Extended divide(Extended a, Extended b, std::uint64_t reciprocal) {
    if (reciprocal != 0 && both_normal(a, b) && x87::at_64_bits_to_nearest()) {
        // The quotient's biased exponent is this or one less.
        const int biased = a.biased_exponent() - b.biased_exponent() + kExponentBias;
        if (biased >= 2 && biased <= kLargestFiniteField) return divide_normal_to_nearest(a, b, reciprocal);
    }
    return detail::divide_general(a, b, reciprocal);
}

}  // namespace potencia
