// What the numeric tests and fuzz targets share: a value's bits and the
// control word with every exception masked.
#pragma once

#include <bit>
#include <cstdint>

namespace potencia::testing {

inline std::uint64_t bits_of(double value) { return std::bit_cast<std::uint64_t>(value); }

// The six exception masks of the x87 control word, the rest left to the test.
inline constexpr std::uint16_t kAllMasked = 0x007F;

}  // namespace potencia::testing
