// The two reads of the dialogue: a real number into a binary64 value and a
// whole number into a 32-bit integer, each by its own fixed rules.
#pragma once

#include <cstdint>

#include "console.h"
#include "extended.h"

namespace potencia {

// On success stores the value; otherwise leaves `x` alone and fails `in`.
InputStream& read_real(InputStream& in, double& x);
InputStream& read_whole(InputStream& in, std::int32_t& n);

// 10^k (1 <= k <= 4932) as the real-number read forms it, every square and
// product rounded at the current precision; and the same by the loop alone,
// for the tests that hold the table to it.
Extended power_of_ten(std::int32_t k);
Extended power_of_ten_by_squaring(std::int32_t k);

inline InputStream& operator>>(InputStream& in, double& x) { return read_real(in, x); }
inline InputStream& operator>>(InputStream& in, std::int32_t& n) { return read_whole(in, n); }

}  // namespace potencia
