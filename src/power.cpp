#include "power.h"

#include "extended.h"

namespace potencia {
namespace {

// The 80-bit product at the current precision, then stored as binary64.
double product(double a, double b) {
    return narrow_to_double(multiply(extended_from_double(a), extended_from_double(b)));
}

}  // namespace

double raise(double x, std::int32_t n) {
    double pot = 1;
    double ter = x;
    while (n > 0) {
        const std::int32_t res = n % 2;
        if (res == 1) pot = product(pot, ter);
        ter = product(ter, ter);  // also on the last pass, as the loop has always done
        n = n / 2;
    }
    return pot;
}

}  // namespace potencia
