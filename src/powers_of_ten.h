// The decimal constants of the two conversions and the two fixed rules by
// which they form 10^k in 80-bit arithmetic, each product rounded under the
// current control word.
#pragma once

#include <cstdint>

#include "extended.h"

namespace potencia {

inline constexpr Extended kOne{0x3FFF, 0x8000000000000000u};
inline constexpr Extended kTen{0x4002, 0xA000000000000000u};
inline constexpr Extended kHundredThousand{0x400F, 0xC350000000000000u};
inline constexpr Extended kMillion{0x4012, 0xF424000000000000u};

// The largest power of ten the 80-bit format holds: 10^4932 is below the
// largest finite value, about 1.18973e4932, and 10^4933 above it.
inline constexpr int kLargestDecimalExponent = 4932;

// The real-number read's rule, for 1 <= k <= 4932: square-and-multiply from
// the lowest bit (power = 1, square = 10; for each bit of k from the lowest,
// power = square * power when the bit is set, then square = square * square
// while bits remain). Two tables stand in for the loop, and the tests hold
// both to it: at the program's own setting (64 bits, to nearest) the loop's
// results up to 10^400, made by the compiler; at any setting the powers
// whose every step is exact at the current precision.
// The tables also hold each power's reciprocal (wide::reciprocal of its
// significand) for the division by it; 0 where the loop formed it.
struct PowerOfTen {
    Extended value;
    std::uint64_t reciprocal;
};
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
