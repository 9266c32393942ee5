#include "extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "floating_point.h"

namespace potencia {
namespace {

// Restores the software control word after each test.
class ExtendedTest : public ::testing::Test {
protected:
    void TearDown() override { x87::set_control_word(x87::kInitialControlWord); }
};

using testing::kAllMasked;

Extended e(std::uint16_t sign_exponent, std::uint64_t significand) { return {sign_exponent, significand}; }

// Hand-checked results that hold on every host, x87 or not.
TEST_F(ExtendedTest, KnownResultsAtSixtyFourBitsNearest) {
    x87::set_control_word(kAllMasked | x87::kPrecision64);
    const Extended ten = extended_from_uint(10);
    EXPECT_EQ(ten, e(0x4002, 0xA000000000000000u));
    EXPECT_EQ(multiply(ten, ten), extended_from_uint(100));
    EXPECT_EQ(add(extended_from_uint(7), negate(extended_from_uint(7))), e(0x0000, 0));
    // 1/3 at 64 bits: 0xAAAA...AB, rounded up.
    EXPECT_EQ(divide(extended_from_uint(1), extended_from_uint(3)), e(0x3FFD, 0xAAAAAAAAAAAAAAABu));
    // 2^64 - 1 + 1/2 ties to even 2^64.
    EXPECT_EQ(add(extended_from_uint(0xFFFFFFFFFFFFFFFFu), extended_from_double(0.5)), e(0x403F, 0x8000000000000000u));
    // The largest value times 2 overflows to infinity; the smallest subnormal halves to zero (tie to even).
    EXPECT_EQ(multiply(e(0x7FFE, 0xFFFFFFFFFFFFFFFFu), extended_from_uint(2)), e(0x7FFF, 0x8000000000000000u));
    EXPECT_EQ(multiply(e(0x0000, 1), extended_from_double(0.5)), e(0x0000, 0));
    EXPECT_EQ(multiply(e(0x0000, 1), extended_from_double(1.5)), e(0x0000, 2));
    EXPECT_EQ(round_to_integer(extended_from_double(2.5)), extended_from_uint(2));
    EXPECT_EQ(round_to_integer(extended_from_double(-0.5)), e(0x8000, 0));
    EXPECT_EQ(narrow_to_double(e(0x3FFF, 0x8000000000000400u)), 1.0);  // tie to even
    EXPECT_EQ(narrow_to_double(e(0x3FFF, 0x8000000000000C00u)), 1.0 + 0x1p-51);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(narrow_to_double(e(16383 - 1074, 0x8000000000000000u))), 1u);
    EXPECT_TRUE(is_less(e(0x8000, 0), extended_from_uint(1)));
    EXPECT_FALSE(is_less(e(0x8000, 0), e(0x0000, 0)));
    EXPECT_FALSE(is_less(e(0x7FFF, 0xC000000000000000u), extended_from_uint(1)));
}

TEST_F(ExtendedTest, IntegerValueIsTheWholeNumberBack) {
    for (const std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{100000}, std::uint64_t{999999},
                                  std::uint64_t{1} << 63, ~std::uint64_t{0}}) {
        EXPECT_EQ(integer_value(extended_from_uint(n)), n);
    }
    EXPECT_EQ(integer_value(e(0x8000, 0)), 0u);  // -0
}

TEST_F(ExtendedTest, PrecisionControlKeepsTheExponentRange) {
    // Under 24-bit precision 10^40 is rounded to 24 bits but does not overflow a float.
    x87::set_control_word(kAllMasked | x87::kPrecision24);
    const Extended big = multiply(extended_from_double(1e20), extended_from_double(1e20));
    EXPECT_EQ(big.significand & 0xFFFFFFFFFFu, 0u);
    EXPECT_EQ(big.biased_exponent(), 16383 + 132);
}

TEST_F(ExtendedTest, WideningFromDoubleIsExact) {
    const double values[] = {1.0, -2.5, 0x1p-1074, 0x1.fffffffffffffp+1023, 0x1p-1022, -0.0};
    for (const double v : values) {
        const Extended wide = extended_from_double(v);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(narrow_to_double(wide)), std::bit_cast<std::uint64_t>(v)) << v;
    }
    EXPECT_EQ(extended_from_double(0x1p-1074), e(16383 - 1074, 0x8000000000000000u));
}

}  // namespace
}  // namespace potencia
