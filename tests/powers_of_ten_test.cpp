// The tables of powers of ten against the products they stand for, under
// every setting: the compiler's tables serve only at 64 bits to nearest, and
// at 24 and 53 bits the squaring loop rounds from 10^11 and 10^23.
#include "powers_of_ten.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "extended/wide.h"
#include "floating_point.h"
#include "start_up_settings.h"

namespace potencia {
namespace {

using PowersOfTenTest = testing::StartUpSettingsTest;

template <typename Check>
void under_every_setting(Check check) {
    for (const std::uint16_t precision : {x87::kPrecision24, x87::kPrecision53, x87::kPrecision64}) {
        for (const std::uint16_t rounding :
             {x87::kRoundNearest, x87::kRoundDown, x87::kRoundUp, x87::kRoundTowardZero}) {
            const auto word = static_cast<std::uint16_t>(testing::kAllMasked | precision | rounding);
            x87::set_control_word(word);
            check(word);
        }
    }
}

void expect_reciprocal(const PowerOfTen& power) {
    if (power.reciprocal != 0) {
        EXPECT_EQ(power.reciprocal, wide::reciprocal(power.value.significand));
    }
}

TEST_F(PowersOfTenTest, TheReadsTablesGiveTheSquaringLoopsBits) {
    under_every_setting([](std::uint16_t word) {
        for (std::int32_t k = 1; k <= 4932; ++k) {
            const PowerOfTen power = power_of_ten_by_squaring(k);
            ASSERT_EQ(power.value, power_of_ten_by_squaring_loop(k)) << "10^" << k << " cw " << word;
            expect_reciprocal(power);
        }
    });
}

TEST_F(PowersOfTenTest, TheRenderingsTableGivesItsProductsBits) {
    under_every_setting([](std::uint16_t word) {
        for (int s = 0; s <= 511; ++s) {
            const PowerOfTen power = power_of_ten_from_binary_powers(s);
            ASSERT_EQ(power.value, power_of_ten_from_binary_powers_by_products(s)) << "10^" << s << " cw " << word;
            expect_reciprocal(power);
        }
    });
}

}  // namespace
}  // namespace potencia
