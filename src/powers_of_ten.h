// The decimal constants of the two conversions and the two fixed rules by
// which they form 10^k in 80-bit arithmetic, each product rounded under the
// current control word.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "extended/extended.h"

namespace potencia {

inline constexpr Extended kOne{0x3FFF, 0x8000000000000000u};
inline constexpr Extended kTen{0x4002, 0xA000000000000000u};
inline constexpr Extended kHundredThousand{0x400F, 0xC350000000000000u};
inline constexpr Extended kMillion{0x4012, 0xF424000000000000u};

// The largest power of ten the 80-bit format holds: 10^4932 is below the
// largest finite value, about 1.18973e4932, and 10^4933 above it.
inline constexpr int kLargestDecimalExponent = 4932;

// A power of ten with the reciprocal of its significand (wide::reciprocal)
// for the division by it; 0 where it is not known.
struct PowerOfTen {
    Extended value;
    std::uint64_t reciprocal;
};

namespace detail {
constexpr PowerOfTen with_reciprocal(Extended value) { return {value, wide::reciprocal(value.significand)}; }

// 10^k exactly, for 5^k below 2^64: 5^k is the significand, 2^k goes to the exponent.
constexpr Extended exact_power_of_ten(int k) {
    std::uint64_t five_to_k = 1;
    for (int i = 0; i < k; ++i) five_to_k *= 5;
    const int shift = std::countl_zero(five_to_k);
    return {static_cast<std::uint16_t>(kExponentBias + k + 63 - shift), five_to_k << shift};
}

template <std::size_t... K>
constexpr std::array<PowerOfTen, sizeof...(K)> exact_powers(std::index_sequence<K...>) {
    return {with_reciprocal(exact_power_of_ten(static_cast<int>(K)))...};
}
}  // namespace detail

// The largest k for which 10^k is exact with `bits` significand bits: 5^k
// must fit, 2^k goes to the exponent. 10 at 24 bits (5^10 < 2^24 < 5^11), 22
// at 53 and 27 at 64.
constexpr int largest_exact_power_of_ten(int bits) {
    const std::uint64_t largest_significand = ~std::uint64_t{0} >> (64 - bits);
    int k = 0;
    for (std::uint64_t five_to_k = 1; five_to_k <= largest_significand / 5; five_to_k *= 5) ++k;
    return k;
}

// A limit that depends on the precision, for the precision in force: the
// compiler evaluates it at each of the three that the control word selects.
template <auto Limit>
auto at_precision_in_force() {
    constexpr auto at_24 = Limit(24), at_53 = Limit(53), at_64 = Limit(64);
    switch (x87::precision_bits()) {
        case 24: return at_24;
        case 53: return at_53;
        default: return at_64;
    }
}

// 10^0 to 10^27 exactly, with their reciprocals.
inline constexpr int kLargestExactPowerOfTen = largest_exact_power_of_ten(64);
inline constexpr auto kExactPowersOfTen = detail::exact_powers(std::make_index_sequence<kLargestExactPowerOfTen + 1>());

// The real-number read's rule, for 1 <= k <= 4932: square-and-multiply from
// the lowest bit (power = 1, square = 10; for each bit of k from the lowest,
// power = square * power when the bit is set, then square = square * square
// while bits remain). Two tables stand in for the loop, and the tests hold
// both to it: at 64 bits, to nearest (the setting start-up loads) the loop's
// results up to 10^400, made by the compiler; at any setting the powers
// whose every step is exact at the current precision.
// The tables also hold each power's reciprocal (wide::reciprocal of its
// significand) for the division by it; 0 where the loop formed it.
PowerOfTen power_of_ten_by_squaring(std::int32_t k);
// The loop alone, for those tests.
Extended power_of_ten_by_squaring_loop(std::int32_t k);

// The rendering's rule, for 0 <= s <= 511: the exact 10^(s mod 8), then one
// rounded product by 10^(2^b) for each set bit b of s from bit 3 upward.
// The rendering scales binary64 values only, by at most 10^329, so bits
// above 8 never occur and their constants are left out. At the program's own
// setting every result, with its reciprocal, comes from a table the compiler
// made; the products alone, for the tests that hold the table to them.
PowerOfTen power_of_ten_from_binary_powers(int s);
Extended power_of_ten_from_binary_powers_by_products(int s);

}  // namespace potencia
