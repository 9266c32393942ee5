#include "power.h"

#include "extended.h"

namespace potencia {

namespace {

// One product of the loop. While `normal_operands` holds, both operands are
// known normal and the setting the program's own, so only the product needs
// checking; the first product outside that range (an overflow, an
// underflow) hands the rest of the loop to the general product.
[[gnu::always_inline]] inline double product(double a, double b, bool& normal_operands) {
#if defined(POTENCIA_HOST_BINARY64)
    if (normal_operands) {
        const double host = a * b;
        const bool normal = is_normal_from_twice_least(host);
        // One branch for both tests: together they fail about once in 256.
        if (normal & !first_rounding_may_reach_a_midpoint(a, b)) [[likely]]
            return host;
        if (normal) {
            const double exact = multiply_to_double_exact(a, b);
            normal_operands = is_normal_from_twice_least(exact);
            return exact;
        }
        normal_operands = false;
    }
#else
    static_cast<void>(normal_operands);
#endif
    return multiply_to_double(a, b);
}

}  // namespace

double raise(double x, std::int32_t n) {
    double pot = 1;
    double ter = x;
    bool normal_operands = at_own_setting() && is_normal_from_twice_least(x);
    // n's bits from the lowest; a negative or zero n gives 1.
    for (auto bits = static_cast<std::uint32_t>(n > 0 ? n : 0); bits != 0; bits /= 2) {
        if ((bits & 1) != 0) pot = product(pot, ter, normal_operands);
        // Squared on the last pass too: a square beyond the range is an
        // infinity that nothing reads, so the result does not change.
        ter = product(ter, ter, normal_operands);
    }
    return pot;
}

}  // namespace potencia
