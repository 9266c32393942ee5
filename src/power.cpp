#include "power.h"

#include <bit>

#include "extended/extended.h"
#include "host_features.h"

namespace potencia {
namespace {

// The twice-rounded product from the 80-bit unit, for every operand and
// setting. Out of line: where the host's product serves, the loop needs it
// for about one product in 256, and it must not crowd the loop's registers.
[[gnu::noinline]] double multiply_exactly(double a, double b) {
    return narrow_to_double(multiply(extended_from_double(a), extended_from_double(b)));
}

#if defined(POTENCIA_HOST_BINARY64)
// A normal binary64 value from 2^-1021 up, of either sign: a biased
// exponent from 2 to 0x7FE, tested on the bits without the sign.
bool is_normal_from_twice_least(double value) {
    const std::uint64_t unsigned_bits = std::bit_cast<std::uint64_t>(value) << 1;
    return unsigned_bits - (std::uint64_t{2} << 53) < (std::uint64_t{0x7FD} << 53);
}

// For normal operands: whether rounding their exact product to 64 bits may
// land on a midpoint of binary64's grid. It can only when the eleven bits
// below binary64's last bit, in the 64 it keeps, are 0x3FF or 0x400; their
// middle nine bits are then all ones or all zeros. Those are bits 42 to 50
// of the significands' product wherever binary64's last bit falls (bit 52
// or 53), and they depend only on the product of the fraction fields: the
// implicit bits add multiples of 2^52, and so do the sign and exponent
// fields, so the product of the whole encodings modulo 2^64 serves. Adding
// 2^42 leaves bits 43 to 50 all zero in exactly those two cases: nine ones
// carry out past bit 50, nine zeros become 1. About one product in 256
// passes.
bool first_rounding_may_reach_a_midpoint(double a, double b) {
    const std::uint64_t low = std::bit_cast<std::uint64_t>(a) * std::bit_cast<std::uint64_t>(b);
    return ((low + (std::uint64_t{1} << 42)) & (std::uint64_t{0xFF} << 43)) == 0;
}

// The product of operands with a nonzero exponent field, at 64 bits to
// nearest, and whether it is normal from 2^-1021 up, so that it can be the
// next product's operand on the same terms. The host's product, rounded
// once, is the twice-rounded one unless the first rounding, to 64 bits,
// lands on a midpoint of binary64's grid: rounding twice differs from
// rounding once only then. That holds while the product is normal from
// 2^-1021 up and finite, so that both roundings cut where the host's does,
// and the operands are normal, where the midpoint test finds the bits it
// reads.
[[gnu::always_inline]] inline bool product_stays_normal(double a, double b, double& result) {
    const double host = a * b;
    if (is_normal_from_twice_least(host)) [[likely]] {
        if (!first_rounding_may_reach_a_midpoint(a, b)) [[likely]] {
            result = host;
            return true;
        }
        result = multiply_exactly(a, b);
        return is_normal_from_twice_least(result);
    }
    result = multiply_exactly(a, b);
    return false;
}
#endif

// Any product of the loop: the host's where the setting and the operands
// allow it, otherwise the unit's.
[[gnu::always_inline]] inline double product(double a, double b) {
#if defined(POTENCIA_HOST_BINARY64)
    constexpr std::uint64_t kExponentField = 0x7FF0000000000000u;
    if (x87::at_64_bits_to_nearest() && (std::bit_cast<std::uint64_t>(a) & kExponentField) != 0 &&
        (std::bit_cast<std::uint64_t>(b) & kExponentField) != 0) {
        double result = 0;
        product_stays_normal(a, b, result);
        return result;
    }
#endif
    return multiply_exactly(a, b);
}

}  // namespace

double multiply_to_double(double a, double b) { return product(a, b); }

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
    if (x87::at_64_bits_to_nearest() && is_normal_from_twice_least(x)) {
        for (; bits != 0; bits /= 2) {
            if ((bits & 1) != 0 && !product_stays_normal(pot, ter, pot)) [[unlikely]] {
                ter = product(ter, ter);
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
        if ((bits & 1) != 0) pot = product(pot, ter);
        // Squared on the last pass too: a square beyond the range is an
        // infinity that nothing reads, so the result does not change.
        ter = product(ter, ter);
    }
    return pot;
}

}  // namespace potencia
