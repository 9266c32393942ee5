#include "power.h"

#include "extended.h"

namespace potencia {

namespace {

#if defined(POTENCIA_HOST_BINARY64)
// One product of the loop's host passes, from normal operands at the
// program's own setting: multiply_to_double's result without the tests the
// loop has already made. True while the result is normal from 2^-1021 up,
// so that it can be the next product's operand on the same terms.
[[gnu::always_inline]] inline bool product_stays_normal(double a, double b, double& result) {
    const double host = a * b;
    if (is_normal_from_twice_least(host)) [[likely]] {
        if (!first_rounding_may_reach_a_midpoint(a, b)) [[likely]] {
            result = host;
            return true;
        }
        result = multiply_to_double_exact(a, b);
        return is_normal_from_twice_least(result);
    }
    result = multiply_to_double_exact(a, b);
    return false;
}
#endif

}  // namespace

double raise(double x, std::int32_t n) {
    // pot (potencia): the power so far; ter (termo): the running square, x^(2^k) on pass k.
    double pot = 1;
    double ter = x;
    // n's bits from the lowest; a negative or zero n gives 1.
    auto bits = static_cast<std::uint32_t>(n > 0 ? n : 0);
#if defined(POTENCIA_HOST_BINARY64)
    // While every product is normal, its operands need no test and no flag
    // carries one from product to product: the first product that leaves
    // the range hands the rest of the loop, from its pass's square on, to
    // the general product below.
    if (at_own_setting() && is_normal_from_twice_least(x)) {
        for (; bits != 0; bits /= 2) {
            if ((bits & 1) != 0 && !product_stays_normal(pot, ter, pot)) [[unlikely]] {
                ter = multiply_to_double(ter, ter);
                bits /= 2;
                break;
            }
            if (!product_stays_normal(ter, ter, ter)) [[unlikely]] {
                bits /= 2;
                break;
            }
        }
    }
#endif
    for (; bits != 0; bits /= 2) {
        if ((bits & 1) != 0) pot = multiply_to_double(pot, ter);
        // Squared on the last pass too: a square beyond the range is an
        // infinity that nothing reads, so the result does not change.
        ter = multiply_to_double(ter, ter);
    }
    return pot;
}

}  // namespace potencia
