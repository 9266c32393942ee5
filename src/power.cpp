#include "power.h"

#include "extended.h"

namespace potencia {

double raise(double x, std::int32_t n) {
    double pot = 1;
    double ter = x;
    while (n > 0) {
        const std::int32_t res = n % 2;
        if (res == 1) pot = multiply_to_double(pot, ter);
        // Squared on the last pass too: a square beyond the range is an
        // infinity that nothing reads, so the result does not change.
        ter = multiply_to_double(ter, ter);
        n = n / 2;
    }
    return pot;
}

}  // namespace potencia
