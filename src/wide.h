// 128-bit helpers for the software 80-bit arithmetic: the full 64x64 product,
// a 128/64 division and a leading-zero count. The compiler's 128-bit integer
// is used where it exists; the portable code below gives the same results.
#pragma once

#include <cstdint>

namespace potencia::wide {

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 NativeU128;
#endif

struct U128 {
    std::uint64_t high;
    std::uint64_t low;
};

// Number of leading zero bits of a nonzero value.
inline int leading_zeros(std::uint64_t value) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(value);
#else
    int count = 0;
    for (std::uint64_t probe = std::uint64_t{1} << 63; (value & probe) == 0; probe >>= 1) {
        ++count;
    }
    return count;
#endif
}

inline U128 multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    const NativeU128 product = static_cast<NativeU128>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    // Schoolbook on 32-bit halves; each partial product fits in 64 bits.
    const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
    const std::uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
    const std::uint64_t lo_lo = a_lo * b_lo;
    const std::uint64_t hi_lo = a_hi * b_lo;
    const std::uint64_t lo_hi = a_lo * b_hi;
    const std::uint64_t hi_hi = a_hi * b_hi;
    const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFu) + lo_hi;
    return {hi_hi + (hi_lo >> 32) + (middle >> 32), (middle << 32) | (lo_lo & 0xFFFFFFFFu)};
#endif
}

// Divides high:low by divisor. Requires high < divisor so that the quotient
// fits in 64 bits. Returns the quotient and stores the remainder.
inline std::uint64_t divide(U128 dividend, std::uint64_t divisor, std::uint64_t& remainder) {
#if defined(__SIZEOF_INT128__) && (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
    // One divq instead of the library's general 128/128 routine.
    std::uint64_t quotient;
    __asm__("divq %[d]" : "=a"(quotient), "=d"(remainder) : [d] "r"(divisor), "a"(dividend.low), "d"(dividend.high));
    return quotient;
#elif defined(__SIZEOF_INT128__)
    const NativeU128 value = (static_cast<NativeU128>(dividend.high) << 64) | dividend.low;
    remainder = static_cast<std::uint64_t>(value % divisor);
    return static_cast<std::uint64_t>(value / divisor);
#else
    // Restoring division, one quotient bit per step.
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
#endif
}

}  // namespace potencia::wide
