// The x87 80-bit extended format in software: a sign bit, a 15-bit exponent
// biased by 16383 and a 64-bit significand with an explicit integer bit.
// Every operation rounds as the x87 does under the current control word:
// its precision control (24, 53 or 64 bits, exponent range kept) and its
// rounding control. Exceptions get the x87's masked response (underflow is
// gradual, overflow gives infinity or the largest value by rounding direction).
#pragma once

#include <cstdint>

namespace potencia {

// The exponent field: a normal value is significand / 2^63 * 2^(field -
// kExponentBias). Field 0 holds zeros and subnormals (weighing as field 1),
// field 0x7FFF infinities and NaNs.
inline constexpr int kExponentBias = 16383;
inline constexpr int kLargestFiniteField = 0x7FFE;
inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;

struct Extended {
    std::uint16_t sign_exponent;  // bit 15: sign; bits 0-14: biased exponent
    std::uint64_t significand;    // bit 63: the explicit integer bit

    [[nodiscard]] bool is_negative() const { return (sign_exponent & 0x8000) != 0; }
    [[nodiscard]] int biased_exponent() const { return sign_exponent & 0x7FFF; }
    [[nodiscard]] bool is_zero() const { return biased_exponent() == 0 && significand == 0; }
    [[nodiscard]] bool is_infinity() const { return biased_exponent() == 0x7FFF && significand == kIntegerBit; }
    [[nodiscard]] bool is_nan() const { return biased_exponent() == 0x7FFF && !is_infinity(); }
    friend bool operator==(const Extended&, const Extended&) = default;  // same bits
};

// The x87 control word. Bits 8-9 select the precision (0: 24 bits, 2: 53,
// 3: 64), bits 10-11 the rounding (0: nearest even, 1: down, 2: up, 3: toward
// zero). The word starts as the unit's initialisation leaves it.
namespace x87 {
inline constexpr std::uint16_t kInitialControlWord = 0x037F;
inline constexpr std::uint16_t kPrecisionMask = 0x0300;
inline constexpr std::uint16_t kRoundingMask = 0x0C00;
inline constexpr std::uint16_t kPrecision64 = 0x0300;
inline constexpr std::uint16_t kPrecision53 = 0x0200;
inline constexpr std::uint16_t kPrecision24 = 0x0000;
inline constexpr std::uint16_t kRoundNearest = 0x0000;
inline constexpr std::uint16_t kRoundDown = 0x0400;
inline constexpr std::uint16_t kRoundUp = 0x0800;
inline constexpr std::uint16_t kRoundTowardZero = 0x0C00;

std::uint16_t control_word();
void set_control_word(std::uint16_t word);
}  // namespace x87

// Exact conversions into the format.
Extended extended_from_double(double value);
Extended extended_from_uint(std::uint64_t value);

// Rounded operations, as the x87's fmul, fdiv, fadd, frndint and fst m64.
Extended multiply(Extended a, Extended b);
Extended divide(Extended a, Extended b);
Extended add(Extended a, Extended b);
Extended round_to_integer(Extended a);
double narrow_to_double(Extended a);

// The product of two binary64 values as fmul followed by fst m64 gives it:
// rounded at the current precision, then to binary64.
double multiply_to_double(double a, double b);

inline Extended negate(Extended a) { return {static_cast<std::uint16_t>(a.sign_exponent ^ 0x8000), a.significand}; }

// The integer value of a finite, non-negative whole number below 2^64.
std::uint64_t integer_value(Extended whole);

// Numeric comparisons; a NaN compares unordered, so both give false.
bool is_less(Extended a, Extended b);
inline bool is_greater(Extended a, Extended b) { return is_less(b, a); }
bool is_unordered(Extended a, Extended b);

}  // namespace potencia
