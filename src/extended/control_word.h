// The x87 control word, which every operation of the 80-bit unit reads.
// Bits 8-9 select the precision (0: 24 bits, 2: 53, 3: 64; the reserved 1
// acts as 64), bits 10-11 the rounding (0: nearest even, 1: down, 2: up,
// 3: toward zero). The word starts as the unit's initialisation leaves it.
#pragma once

#include <cstdint>

namespace potencia::x87 {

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

// The significand bits that results are rounded to: 24, 53 or 64.
constexpr int precision_bits(std::uint16_t control_word) {
    switch (control_word & kPrecisionMask) {
        case kPrecision24: return 24;
        case kPrecision53: return 53;
        default: return 64;
    }
}

enum class Rounding : std::uint8_t { nearest_even, down, up, toward_zero };

constexpr Rounding rounding(std::uint16_t control_word) {
    switch (control_word & kRoundingMask) {
        case kRoundNearest: return Rounding::nearest_even;
        case kRoundDown: return Rounding::down;
        case kRoundUp: return Rounding::up;
        default: return Rounding::toward_zero;
    }
}

// 64 bits, to nearest, whatever the exception masks: the setting that
// start-up loads, where every operation has its fast path.
constexpr bool selects_64_bits_to_nearest(std::uint16_t control_word) {
    return (control_word & (kPrecisionMask | kRoundingMask)) == (kPrecision64 | kRoundNearest);
}

// Like the x87's own control word, each thread has one. Beside it a flag
// holds selects_64_bits_to_nearest of it: every fast path tests it before
// the operation, and one flag is fewer steps than the masked comparison.
namespace detail {
extern thread_local constinit std::uint16_t control_word;
extern thread_local constinit bool at_64_bits_to_nearest;
}  // namespace detail

inline std::uint16_t control_word() { return detail::control_word; }
inline void set_control_word(std::uint16_t word) {
    detail::control_word = word;
    detail::at_64_bits_to_nearest = selects_64_bits_to_nearest(word);
}
inline bool at_64_bits_to_nearest() { return detail::at_64_bits_to_nearest; }
inline int precision_bits() { return precision_bits(control_word()); }

}  // namespace potencia::x87
