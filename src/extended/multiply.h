// The product (fmul): its fast path at 64 bits to nearest inline, every
// other operand and setting in multiply.cpp.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "extended/control_word.h"
#include "extended/round_pack.h"
#include "extended/value.h"
#include "extended/wide.h"
#include "host_features.h"

namespace potencia {
namespace detail {

// The product of two significands as its high half and its low half
// rotated left by one place, the form that round_product_to_nearest takes.
constexpr void multiply_rotating_low_cpp(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                                         std::uint64_t& rotated_low) {
    const wide::U128 product = wide::multiply(a, b);
    high = product.high;
    rotated_low = std::rotl(product.low, 1);
}

// The 64 leading bits of the product of two normal significands, which
// lies in [2^126, 2^128), rounded to nearest, for a low half that is not
// exactly 2^63 (rotated, 1: the caller's tie). When the result's leading
// bit is the product's bit 127 it adds 1 to `sign_exponent`, the
// exponent's increase; when it is bit 126 it leaves it.
//
// Both places are rounded side by side and the right one taken last, so
// that the choice waits on no rounding, and nothing branches on the data:
// whether the product reaches 2, and whether it rounds up, have no pattern.
// - at 127, high is kept and low dropped. The product is at most
//   (2^64 - 1)^2, so high is at most 2^64 - 2 and rounding never carries
//   out. Without a tie the increment is low's top bit, rotated's last bit.
// - at 126, the kept bits are 2 high + low's top bit and the dropped ones
//   low << 1. The sum high + (high + low's top bit) + increment then
//   carries out of 64 bits exactly when the leading bit is at 127 (high's
//   top bit) or when rounding at 126 carried up to 2^127, which needs
//   high = 2^63 - 1 and low's top bit set, so that the place-127 rounding,
//   2^63, is the result then too. That one carry chooses the result and
//   raises the exponent.
constexpr std::uint64_t round_product_to_nearest_cpp(std::uint64_t high, std::uint64_t rotated_low,
                                                     std::uint32_t& sign_exponent) {
    const std::uint64_t low = std::rotr(rotated_low, 1);
    const std::uint64_t low_top = low >> 63;
    const std::uint64_t rounded_at_top = high + nearest_even_increment(high, low);
    // rounded_at_top reaches 2^64 - 1 only for high = 2^64 - 2 with low's top
    // bit set, beyond (2^64 - 1)^2, so the addend does not wrap.
    const std::uint64_t addend = high + low_top + nearest_even_increment(low_top, low << 1);
    const std::uint64_t rounded_below = high + addend;
    const auto carried = static_cast<std::uint64_t>(rounded_below < high);
    sign_exponent += static_cast<std::uint32_t>(carried);
    const std::uint64_t mask = 0 - carried;
    return (rounded_at_top & mask) | (rounded_below & ~mask);
}

#if defined(POTENCIA_X86_64_ASM)
// The twins of the two above, held equal to them by a test. The rotation
// sits in mul's asm so that the tie test stays a comparison of the rotated
// half with 1; the rounding's carry must go straight into a conditional
// move and into the exponent, with no branch.
inline void multiply_rotating_low_asm(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                                      std::uint64_t& rotated_low) {
    rotated_low = a;
    __asm__("mulq %[b]\n\trol $1, %[low]" : [low] "+a"(rotated_low), "=d"(high) : [b] "r"(b) : "cc");
}

inline std::uint64_t round_product_to_nearest_asm(std::uint64_t high, std::uint64_t rotated_low,
                                                  std::uint32_t& sign_exponent) {
    std::uint64_t rounded = high;
    std::uint64_t rounded_at_top = high;
    // bt copies low's top bit into the carry; the rotated half exceeds 2^63
    // (the increment at 126) when adding 2^63 - 1 to it carries. The result
    // stays in rdx, where mul left high, so that high is copied once.
    __asm__(
        "bt $0, %[rotated]\n\t"
        "adc $0, %[at_top]\n\t"
        "add %[half_less_one], %[rotated]\n\t"
        "adc %[at_top], %[rounded]\n\t"
        "cmovc %[at_top], %[rounded]\n\t"
        "adc $0, %[sign_exponent]"
        : [rounded] "+d"(rounded), [at_top] "+&r"(rounded_at_top), [rotated] "+r"(rotated_low),
          [sign_exponent] "+r"(sign_exponent)
        : [half_less_one] "r"(kIntegerBit - 1)
        : "cc");
    return rounded;
}
#endif

constexpr void multiply_rotating_low(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                                     std::uint64_t& rotated_low) {
#if defined(POTENCIA_X86_64_ASM)
    if (!std::is_constant_evaluated()) return multiply_rotating_low_asm(a, b, high, rotated_low);
#endif
    multiply_rotating_low_cpp(a, b, high, rotated_low);
}

constexpr std::uint64_t round_product_to_nearest(std::uint64_t high, std::uint64_t rotated_low,
                                                 std::uint32_t& sign_exponent) {
#if defined(POTENCIA_X86_64_ASM)
    if (!std::is_constant_evaluated()) return round_product_to_nearest_asm(high, rotated_low, sign_exponent);
#endif
    return round_product_to_nearest_cpp(high, rotated_low, sign_exponent);
}

// Every operand and setting. Cold for the compiler: at 64 bits to nearest
// it takes only the rare operands, and its arguments must not be prepared
// on the fast path.
[[gnu::cold]] Extended multiply_general(Extended a, Extended b);

}  // namespace detail

// The product of two normal values at 64 bits to nearest, for operands
// whose biased exponents sum, less the bias, to 1 to 0x7FFD: no result is
// then subnormal or beyond the range, even after rounding (which moves the
// exponent up by one at most). A constant expression, so that tables of
// products can be made by the compiler.
constexpr Extended multiply_normal_to_nearest(Extended a, Extended b) {
    // The sign and the exponent as one 16-bit sum: the fields, whose sum
    // less the bias (plus the rounding's 1) fits in 15 bits, add below bit
    // 15, where the two signs add to their exclusive or, the carry falling
    // out of the 16 bits.
    std::uint32_t sign_exponent = std::uint32_t{a.sign_exponent} + b.sign_exponent - kExponentBias;
    std::uint64_t high = 0;
    std::uint64_t rotated_low = 0;
    detail::multiply_rotating_low(a.significand, b.significand, high, rotated_low);
    std::uint64_t rounded = 0;
    if (rotated_low == 1) [[unlikely]] {
        // Exactly half of the top place: at 127 a tie; at 126 nothing is
        // dropped.
        const std::uint64_t carried = high >> 63;
        sign_exponent += static_cast<std::uint32_t>(carried);
        rounded = carried != 0 ? high + detail::nearest_even_increment(high, kIntegerBit) : (high << 1) | 1;
    } else {
        rounded = detail::round_product_to_nearest(high, rotated_low, sign_exponent);
    }
    return {static_cast<std::uint16_t>(sign_exponent), rounded};
}

inline Extended multiply(Extended a, Extended b) {
    if (both_normal(a, b) && x87::at_64_bits_to_nearest()) {
        // The product's biased exponent before rounding is this or one more.
        const int biased = a.biased_exponent() + b.biased_exponent() - kExponentBias;
        if (biased >= 1 && biased < kLargestFiniteField) return multiply_normal_to_nearest(a, b);
    }
    return detail::multiply_general(a, b);
}

}  // namespace potencia
