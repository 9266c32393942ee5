// The text of a binary64 value: general notation with six significant
// digits, computed by scaling in 80-bit arithmetic.
#pragma once

#include <cstddef>

#include "console.h"

namespace potencia {

// The longest text, for example "-1.79769e+308".
inline constexpr std::size_t kMaxRenderedLength = 13;

// Writes the text of `value` into `text` (no terminator); returns its length.
std::size_t render(double value, char* text);

OutputStream& operator<<(OutputStream& out, double value);

}  // namespace potencia
