// The x87 80-bit extended format: a sign bit, a 15-bit exponent biased by
// 16383 and a 64-bit significand with an explicit integer bit; the value
// type and its classification.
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

    [[nodiscard]] constexpr bool is_negative() const { return (sign_exponent & 0x8000) != 0; }
    [[nodiscard]] constexpr int biased_exponent() const { return sign_exponent & 0x7FFF; }
    [[nodiscard]] constexpr bool is_zero() const { return biased_exponent() == 0 && significand == 0; }
    [[nodiscard]] constexpr bool is_infinity() const {
        return biased_exponent() == 0x7FFF && significand == kIntegerBit;
    }
    [[nodiscard]] constexpr bool is_nan() const { return biased_exponent() == 0x7FFF && !is_infinity(); }
    friend bool operator==(const Extended&, const Extended&) = default;  // same bits
};

constexpr Extended negate(Extended a) { return {static_cast<std::uint16_t>(a.sign_exponent ^ 0x8000), a.significand}; }

// Finite, nonzero and normal: the operands that need no special handling.
constexpr bool both_normal(Extended a, Extended b) {
    // A field from 1 to 0x7FFE, as one unsigned comparison each.
    const unsigned ea = static_cast<unsigned>(a.biased_exponent()) - 1;
    const unsigned eb = static_cast<unsigned>(b.biased_exponent()) - 1;
    return ea < kLargestFiniteField && eb < kLargestFiniteField && (a.significand & b.significand & kIntegerBit) != 0;
}

namespace detail {

inline constexpr std::uint64_t kQuietBit = 0x4000000000000000u;
// The x87's default NaN for an invalid operation ("real indefinite").
inline constexpr Extended kIndefinite{0xFFFF, 0xC000000000000000u};

constexpr Extended make_zero(bool negative) { return {static_cast<std::uint16_t>(negative ? 0x8000 : 0), 0}; }
constexpr Extended make_infinity(bool negative) {
    return {static_cast<std::uint16_t>(negative ? 0xFFFF : 0x7FFF), kIntegerBit};
}

constexpr bool is_signaling(Extended a) { return (a.significand & kQuietBit) == 0; }

// Unnormals, pseudo-infinities and pseudo-NaNs: the x87 rejects them as invalid.
constexpr bool is_unsupported(Extended a) { return a.biased_exponent() != 0 && (a.significand & kIntegerBit) == 0; }

constexpr Extended quieted(Extended a) { return {a.sign_exponent, a.significand | kQuietBit}; }

// An infinity, a NaN or an encoding the x87 rejects among the operands.
constexpr bool has_special_operand(Extended a, Extended b) {
    return a.biased_exponent() == 0x7FFF || b.biased_exponent() == 0x7FFF || is_unsupported(a) || is_unsupported(b);
}

// The x87's choice among NaN operands, at least one of them a NaN: a quiet
// one over a signaling one, otherwise the larger significand.
Extended propagate_nan(Extended a, Extended b);

}  // namespace detail
}  // namespace potencia
