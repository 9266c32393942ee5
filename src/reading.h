// The two reads of the dialogue: a real number into a binary64 value and a
// whole number into a 32-bit integer, each by its own fixed rules.
#pragma once

#include <cstdint>

#include "console.h"

namespace potencia {

// On success stores the value; otherwise leaves `x` alone and fails `in`.
InputStream& read_real(InputStream& in, double& x);
InputStream& read_whole(InputStream& in, std::int32_t& n);

inline InputStream& operator>>(InputStream& in, double& x) { return read_real(in, x); }
inline InputStream& operator>>(InputStream& in, std::int32_t& n) { return read_whole(in, n); }

}  // namespace potencia
