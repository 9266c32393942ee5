// Numeric comparisons (fcom): a NaN, or an encoding the x87 rejects,
// compares unordered, so that is_less and is_greater both give false.
#pragma once

#include "extended/value.h"

namespace potencia {

bool is_less(Extended a, Extended b);
inline bool is_greater(Extended a, Extended b) { return is_less(b, a); }
bool is_unordered(Extended a, Extended b);

}  // namespace potencia
