#include "power.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "floating_point.h"
#include "runtime.h"
#include "start_up_settings.h"

namespace potencia {
namespace {

using PowerTest = testing::StartUpSettingsTest;

using testing::bits_of;

TEST_F(PowerTest, TwiceRoundedProducts) {
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        std::int32_t n;
        double expected;
    } cases[] = {
        {2, 10, 1024},
        // Rounded once to binary64 these would give ...545p+9.
        {2.275, 8, 0x1.66c6326179547p+9},
        // Not the correctly rounded ...c2ap+1.
        {1.1, 8, 0x1.12611e3d82c29p+1},
        // One unit in the last place above the binary64 value nearest to 10^33.
        {10, 33, 0x1.8a6e32246c99dp+109},
        {10, 256, 1.0000000000000005e256},  // the last square overflows unread
        {10, 308, 1.0000000000000006e308},
        {10, 309, infinity},
        {-10, 309, -infinity},
        {1e300, 0, 1},
        {0, 0, 1},
        {-1, 0, 1},
        {3, 1, 3},
        {-3, 2, 9},
        {0x1p600, 1, 0x1p600},  // its square leaves the range, unread
        {-2, 3, -8},
        {-2, 4, 16},
        {0.5, 3, 0.125},
        {0, 7, 0},
        {1, 2147483647, 1},
        {-1, 2147483647, -1},
        {-1, 2147483646, 1},
        {0.5, 2147483647, 0},
        {2, 2147483647, infinity},
        {1.001, 2147483647, infinity},
        {-1.001, 2147483647, -infinity},
        {0.5, 1074, 0x1p-1074},  // the smallest subnormal
        {0.5, 1075, 0},          // halfway to zero: ties to even
        {1e-200, 2, 0},
        // A square that leaves the range into the subnormals, rounded twice;
        // rounded once it would end in ...3dp-1022.
        {0x1.d06f61a567c25p-512, 2, 0x0.d2a4fc9b5ab3cp-1022},
        // The product into pot leaves the range first, from a normal ter;
        // the pass it stops in must not be made twice.
        {0x1p-50, 21, 0x1p-1050},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bits_of(potencia::raise(c.x, c.n)), bits_of(c.expected))
            << c.x << "^" << c.n << " gives " << potencia::raise(c.x, c.n);
    }
    EXPECT_EQ(bits_of(potencia::raise(-0.5, 2147483647)), bits_of(-0.0));
}

TEST_F(PowerTest, ChainOfSquaresOfTen) {
    // Each power of ten 10^(2^k) is the stored square of the one before.
    const double squares[] = {
        10, 100, 1e4, 1e8, 1e16, 1e32, 1.0000000000000002e64, 1.0000000000000003e128, 1.0000000000000005e256};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(potencia::raise(10, 1 << k), squares[k]) << "2^" << k;
    }
}

}  // namespace
}  // namespace potencia
