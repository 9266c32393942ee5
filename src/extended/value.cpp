/*
 * Chooses which operand's NaN an operation returns, always with its quiet bit set.
 */
#include "extended/value.h"

namespace potencia::detail {

Extended propagate_nan(Extended a, Extended b) {
    if (!a.is_nan()) return quieted(b);
    if (!b.is_nan()) return quieted(a);
    if (is_signaling(a) != is_signaling(b)) return is_signaling(a) ? quieted(b) : quieted(a);
    const std::uint64_t sa = a.significand & ~kQuietBit;
    const std::uint64_t sb = b.significand & ~kQuietBit;
    if (sa != sb) return quieted(sa > sb ? a : b);
    // Equal significands: the positive NaN wins, and with equal signs both are identical.
    return quieted(a.is_negative() ? b : a);
}

}  // namespace potencia::detail
