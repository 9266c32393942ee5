#include "extended/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "floating_point.h"
#include "operand_generator.h"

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

#if defined(POTENCIA_X86_64_ASM)
// Significands at the edges of the product's and the quotient's cases
// (the smallest and largest, halves that carry, neighbours), then random
// ones.
std::vector<std::uint64_t> twin_significands() {
    std::vector<std::uint64_t> values{kIntegerBit,         kIntegerBit + 1,     0xFFFFFFFFFFFFFFFFu,
                                      0xFFFFFFFFFFFFFFFEu, 0xB504F333F9DE6484u, 0xB504F333F9DE6485u,
                                      0xC000000000000000u, 0xAAAAAAAAAAAAAAABu};
    testing::OperandGenerator random(22);
    for (int i = 0; i < 200; ++i) values.push_back(random.significand());
    return values;
}

// Each piece of assembly against its C++ twin, on the operands its callers
// give it: the same bits, or the fast paths would differ by host.
TEST(ExtendedAssemblyTest, EachAssemblyFormGivesItsCppTwinsBits) {
    const std::vector<std::uint64_t> values = twin_significands();
    int rounding_cases = 0;
    const auto expect_same_rounding = [&](std::uint64_t high, std::uint64_t rotated_low) {
        if (rotated_low == 1) return;  // a tie, which the caller rounds itself
        std::uint32_t asm_exponent = 0x3FFF;
        std::uint32_t cpp_exponent = 0x3FFF;
        const std::uint64_t by_asm = detail::round_product_to_nearest_asm(high, rotated_low, asm_exponent);
        const std::uint64_t by_cpp = detail::round_product_to_nearest_cpp(high, rotated_low, cpp_exponent);
        ASSERT_TRUE(by_asm == by_cpp && asm_exponent == cpp_exponent) << std::hex << high << ":" << rotated_low;
        ++rounding_cases;
    };
    for (const std::uint64_t a : values) {
        for (const std::uint64_t b : values) {
            std::uint64_t asm_high = 0, asm_rotated = 0, cpp_high = 0, cpp_rotated = 0;
            detail::multiply_rotating_low_asm(a, b, asm_high, asm_rotated);
            detail::multiply_rotating_low_cpp(a, b, cpp_high, cpp_rotated);
            ASSERT_TRUE(asm_high == cpp_high && asm_rotated == cpp_rotated) << std::hex << a << " * " << b;
            expect_same_rounding(cpp_high, cpp_rotated);
            const wide::U128 by_asm = detail::numerator_of_asm(a, b);
            const wide::U128 by_cpp = detail::numerator_of_cpp(a, b);
            ASSERT_TRUE(by_asm.high == by_cpp.high && by_asm.low == by_cpp.low) << std::hex << a << " / " << b;
        }
    }
    // Products at the edges of the rounding's two places: the least and the
    // largest high halves, the one whose rounding at 126 carries to 2^127
    // (2^63 - 1), and low halves about a half.
    for (const std::uint64_t high : {std::uint64_t{1} << 62, kIntegerBit - 1, kIntegerBit, ~std::uint64_t{1}}) {
        for (const std::uint64_t low : {std::uint64_t{0}, std::uint64_t{1}, kIntegerBit - 1, kIntegerBit,
                                        kIntegerBit + 1, ~std::uint64_t{0}, std::uint64_t{1} << 62}) {
            // (2^64 - 1)^2, the largest product, has the low half 1.
            if (high == ~std::uint64_t{1} && low > 1) continue;
            expect_same_rounding(high, std::rotl(low, 1));
        }
    }
    EXPECT_GT(rounding_cases, static_cast<int>(values.size() * values.size()) / 2);
}
#endif

}  // namespace
}  // namespace potencia
