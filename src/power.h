// The power by repeated squaring, one bit of the exponent per pass, every
// product rounded first to a 64-bit significand and then to binary64.
#pragma once

#include <cstdint>

namespace potencia {

// x^n for n >= 0, as the fixed sequence of twice-rounded products gives it.
// A product beyond the binary64 range becomes an infinity of its sign.
double raise(double x, std::int32_t n);

// One product of the loop: a * b as fmul followed by fst m64 gives it,
// rounded at the current precision, then to binary64.
double multiply_to_double(double a, double b);

}  // namespace potencia
