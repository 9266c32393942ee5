#include "power.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "extended/extended.h"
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
        // Squares whose first rounding lands on a binary64 midpoint: the
        // host's one rounding gives ...a39p+1 and ...c7p+1.
        {0x1.912fb20851359p+0, 2, 0x1.3a5b3a5074a3ap+1},
        {0x1.d6b82b44c0cdcp+0, 2, 0x1.b0c461af570c6p+1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bits_of(potencia::raise(c.x, c.n)), bits_of(c.expected))
            << c.x << "^" << c.n << " gives " << potencia::raise(c.x, c.n);
    }
    EXPECT_EQ(bits_of(potencia::raise(-0.5, 2147483647)), bits_of(-0.0));
}

// NaN operands: the x87 quiets a signaling NaN and keeps its sign and
// payload, in every product of the loop; the zeroth power is 1 all the same.
TEST_F(PowerTest, NaNOperands) {
    const struct {
        std::uint64_t x;
        std::int32_t n;
        std::uint64_t expected;
    } cases[] = {
        {0x7FF0000000000001u, 1, 0x7FF8000000000001u}, {0xFFF4DEADBEEF0001u, 3, 0xFFFCDEADBEEF0001u},
        {0x7FF8000000000000u, 6, 0x7FF8000000000000u}, {0xFFF8000000000123u, 5, 0xFFF8000000000123u},
        {0x7FF0000000000001u, 0, bits_of(1.0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bits_of(raise(std::bit_cast<double>(c.x), c.n)), c.expected) << std::hex << c.x << "^" << c.n;
    }
}

// Under settings other than the program's own every product is the x87's
// at that setting, rounded by its precision and direction: the host's own
// products, which round to nearest at 53 bits, must not stand in for them
// (the values are the x87's, from a run of the same loop on it).
TEST_F(PowerTest, UnderOtherSettingsEveryProductIsTheX87s) {
    const struct {
        std::uint16_t setting;
        double x;
        std::int32_t n;
        double expected;
    } cases[] = {
        {x87::kPrecision64 | x87::kRoundUp, 1.1, 8, 0x1.12611e3d82c2ep+1},
        {x87::kPrecision64 | x87::kRoundUp, 3, 40, 0x1.517168a4523fep+63},
        {x87::kPrecision64 | x87::kRoundUp, 0.7, 100, 0x1.74e8e588ad022p-52},
        {x87::kPrecision64 | x87::kRoundDown, 0x1.912fb20851359p+0, 2, 0x1.3a5b3a5074a39p+1},
        {x87::kPrecision64 | x87::kRoundDown, 0.7, 100, 0x1.74e8e588acfd2p-52},
        {x87::kPrecision64 | x87::kRoundTowardZero, 0.7, 100, 0x1.74e8e588acfd2p-52},
        {x87::kPrecision53 | x87::kRoundNearest, 0x1.912fb20851359p+0, 2, 0x1.3a5b3a5074a39p+1},
        {x87::kPrecision24 | x87::kRoundNearest, 1.1, 8, 0x1.126122p+1},
        {x87::kPrecision24 | x87::kRoundNearest, 0.7, 100, 0x1.74e8f8p-52},
    };
    for (const auto& c : cases) {
        x87::set_control_word(static_cast<std::uint16_t>(testing::kAllMasked | c.setting));
        EXPECT_EQ(bits_of(raise(c.x, c.n)), bits_of(c.expected)) << c.x << "^" << c.n << " under " << c.setting;
    }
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
