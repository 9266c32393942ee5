// 128-bit helpers for the software 80-bit arithmetic: the full 64x64 product,
// a 128/64 division and a leading-zero count. The portable code is always
// compiled; the compiler's 128-bit integer, and on x86-64 one divq, are used
// where host_features.h finds them. Every path gives the same results; the
// tests sweep them against each other.
#pragma once

#include <bit>
#include <cstdint>

#include "host_features.h"

namespace potencia::wide {

struct U128 {
    std::uint64_t high;
    std::uint64_t low;
};

// Number of leading zero bits of a nonzero value.
constexpr int leading_zeros(std::uint64_t value) { return std::countl_zero(value); }

// value << count for count from 0 to 127.
constexpr U128 shift_left(U128 value, int count) {
    if (count == 0) return value;
    if (count >= 64) return {value.low << (count - 64), 0};
    return {(value.high << count) | (value.low >> (64 - count)), value.low << count};
}

namespace portable {

// Schoolbook on 32-bit halves; each partial product fits in 64 bits, and so
// does `middle`: at most (2^32 - 1) + (2^32 - 1) + (2^32 - 1)^2 < 2^64.
constexpr U128 multiply(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kLowHalf = 0xFFFFFFFFu;
    const std::uint64_t a_lo = a & kLowHalf, a_hi = a >> 32;
    const std::uint64_t b_lo = b & kLowHalf, b_hi = b >> 32;
    const std::uint64_t lo_lo = a_lo * b_lo;
    const std::uint64_t hi_lo = a_hi * b_lo;
    const std::uint64_t lo_hi = a_lo * b_hi;
    const std::uint64_t hi_hi = a_hi * b_hi;
    const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & kLowHalf) + lo_hi;
    return {hi_hi + (hi_lo >> 32) + (middle >> 32), (middle << 32) | (lo_lo & kLowHalf)};
}

// Restoring division, one quotient bit per step. The running remainder is
// below the divisor, so after a shift it needs 65 bits: `carry` is the 65th.
constexpr std::uint64_t divide(U128 dividend, std::uint64_t divisor, std::uint64_t& remainder) {
    std::uint64_t rem = dividend.high;
    std::uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const bool carry = (rem >> 63) != 0;
        rem = (rem << 1) | ((dividend.low >> bit) & 1);
        quotient <<= 1;
        if (carry || rem >= divisor) {
            rem -= divisor;
            quotient |= 1;
        }
    }
    remainder = rem;
    return quotient;
}

}  // namespace portable

#if defined(POTENCIA_WIDE_NATIVE)
namespace native {

__extension__ typedef unsigned __int128 U128Native;

constexpr U128 multiply(std::uint64_t a, std::uint64_t b) {
    const U128Native product = static_cast<U128Native>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}

inline std::uint64_t divide(U128 dividend, std::uint64_t divisor, std::uint64_t& remainder) {
    const U128Native value = (static_cast<U128Native>(dividend.high) << 64) | dividend.low;
    remainder = static_cast<std::uint64_t>(value % divisor);
    return static_cast<std::uint64_t>(value / divisor);
}

#if defined(POTENCIA_X86_64_ASM)
// One divq instead of the library's general 128/128 routine.
inline std::uint64_t divide_divq(U128 dividend, std::uint64_t divisor, std::uint64_t& remainder) {
    std::uint64_t quotient;
    __asm__("divq %[d]" : "=a"(quotient), "=d"(remainder) : [d] "r"(divisor), "a"(dividend.low), "d"(dividend.high));
    return quotient;
}
#endif

}  // namespace native
#endif

constexpr U128 multiply(std::uint64_t a, std::uint64_t b) {
#if defined(POTENCIA_WIDE_NATIVE)
    return native::multiply(a, b);
#else
    return portable::multiply(a, b);
#endif
}

// Divides high:low by divisor. Requires high < divisor so that the quotient
// fits in 64 bits. Returns the quotient and stores the remainder.
inline std::uint64_t divide(U128 dividend, std::uint64_t divisor, std::uint64_t& remainder) {
#if defined(POTENCIA_X86_64_ASM)
    return native::divide_divq(dividend, divisor, remainder);
#elif defined(POTENCIA_WIDE_NATIVE)
    return native::divide(dividend, divisor, remainder);
#else
    return portable::divide(dividend, divisor, remainder);
#endif
}

// Division by a divisor known in advance, with the top bit set: its
// reciprocal, floor((2^128 - 1) / divisor) - 2^64, turns each division into
// two products and a correction (Moller and Granlund, "Improved division by
// invariant integers", 2011). The reciprocal is formed once, at compile time
// for the program's tables.
constexpr std::uint64_t reciprocal(std::uint64_t normalized_divisor) {
    std::uint64_t remainder = 0;
    return portable::divide({~normalized_divisor, ~std::uint64_t{0}}, normalized_divisor, remainder);
}

// As divide, for a divisor with the top bit set and its reciprocal.
constexpr std::uint64_t divide_by_reciprocal(U128 dividend, std::uint64_t divisor, std::uint64_t reciprocal,
                                             std::uint64_t& remainder) {
    U128 estimate = multiply(reciprocal, dividend.high);
    estimate.low += dividend.low;
    estimate.high += dividend.high + (estimate.low < dividend.low ? 1 : 0);
    std::uint64_t quotient = estimate.high + 1;
    std::uint64_t rest = dividend.low - quotient * divisor;
    // The estimate is at most one too large, or (rarely) one too small.
    const std::uint64_t too_large = 0 - static_cast<std::uint64_t>(rest > estimate.low);
    quotient += too_large;
    rest += divisor & too_large;
    if (rest >= divisor) {
        ++quotient;
        rest -= divisor;
    }
    remainder = rest;
    return quotient;
}

}  // namespace potencia::wide
