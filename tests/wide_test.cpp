// The 128-bit helpers, every path there is, against the compiler's 128-bit
// integer where it has one, and against the identities of a product and a
// division everywhere: edge operands (zero, all ones, powers of two, halves
// that carry, divisors just above the high word) and random ones.
#include "extended/wide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace potencia {
namespace {

std::vector<std::uint64_t> edge_operands() {
    std::vector<std::uint64_t> values = {0,
                                         1,
                                         2,
                                         3,
                                         ~std::uint64_t{0},
                                         ~std::uint64_t{0} - 1,
                                         0xFFFFFFFFu,
                                         0x100000000u,
                                         0x100000001u,
                                         0xFFFFFFFF00000000u,
                                         0x8000000080000000u,
                                         0xAAAAAAAAAAAAAAAAu,
                                         0x5555555555555555u};
    for (int bit = 0; bit < 64; ++bit) {
        const std::uint64_t power = std::uint64_t{1} << bit;
        values.insert(values.end(), {power, power - 1, power + 1, ~power});
    }
    return values;
}

struct Operands {
    std::vector<std::uint64_t> values = edge_operands();
    Operands() {
        std::mt19937_64 random(12345);
        for (int i = 0; i < 500; ++i) values.push_back(random() >> (random() % 64));
    }
};

void expect_product(std::uint64_t a, std::uint64_t b) {
    const wide::U128 used = wide::multiply(a, b);
    const wide::U128 portable = wide::portable::multiply(a, b);
    ASSERT_EQ(portable.low, a * b) << std::hex << a << " * " << b;
    ASSERT_TRUE(used.high == portable.high && used.low == portable.low) << std::hex << a << " * " << b;
#if defined(__SIZEOF_INT128__)
    __extension__ const unsigned __int128 exact = static_cast<unsigned __int128>(a) * b;
    ASSERT_EQ(portable.high, static_cast<std::uint64_t>(exact >> 64)) << std::hex << a << " * " << b;
#endif
#if defined(POTENCIA_WIDE_NATIVE)
    const wide::U128 native = wide::native::multiply(a, b);
    ASSERT_TRUE(native.high == portable.high && native.low == portable.low) << std::hex << a << " * " << b;
#endif
}

void expect_quotient(wide::U128 dividend, std::uint64_t divisor) {
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = wide::portable::divide(dividend, divisor, remainder);
    // quotient * divisor + remainder == dividend, remainder < divisor.
    const wide::U128 back = wide::portable::multiply(quotient, divisor);
    const std::uint64_t low = back.low + remainder;
    const std::uint64_t high = back.high + (low < back.low ? 1 : 0);
    ASSERT_TRUE(remainder < divisor && high == dividend.high && low == dividend.low)
        << std::hex << dividend.high << ":" << dividend.low << " / " << divisor;
    std::uint64_t used_remainder = 0;
    ASSERT_EQ(wide::divide(dividend, divisor, used_remainder), quotient);
    ASSERT_EQ(used_remainder, remainder);
    if ((divisor >> 63) != 0) {
        std::uint64_t by_reciprocal_remainder = 0;
        ASSERT_EQ(wide::divide_by_reciprocal(dividend, divisor, wide::reciprocal(divisor), by_reciprocal_remainder),
                  quotient)
            << std::hex << dividend.high << ":" << dividend.low << " / " << divisor;
        ASSERT_EQ(by_reciprocal_remainder, remainder);
    }
#if defined(POTENCIA_WIDE_NATIVE)
    std::uint64_t native_remainder = 0;
    ASSERT_EQ(wide::native::divide(dividend, divisor, native_remainder), quotient);
    ASSERT_EQ(native_remainder, remainder);
#endif
#if defined(POTENCIA_X86_64_ASM)
    std::uint64_t divq_remainder = 0;
    ASSERT_EQ(wide::native::divide_divq(dividend, divisor, divq_remainder), quotient);
    ASSERT_EQ(divq_remainder, remainder);
#endif
}

TEST(WideTest, ProductsOfEdgeAndRandomOperands) {
    const Operands operands;
    for (const std::uint64_t a : operands.values) {
        for (const std::uint64_t b : operands.values) expect_product(a, b);
    }
}

TEST(WideTest, QuotientsOfEdgeAndRandomOperands) {
    const Operands operands;
    for (const std::uint64_t divisor : operands.values) {
        if (divisor == 0) continue;
        for (const std::uint64_t low : operands.values) {
            // The largest high word the quotient allows, its neighbours and a few below.
            for (const std::uint64_t high :
                 {divisor - 1, divisor / 2, divisor - 1 - (low % divisor), std::uint64_t{0}}) {
                expect_quotient({high, low}, divisor);
            }
        }
    }
}

// The reciprocal is floor((2^128 - 1) / divisor) - 2^64 exactly, for every
// normalized divisor tried, all ones among them (whose reciprocal is 1): the
// corrections of divide_by_reciprocal hide a reciprocal one off for most
// dividends, so the quotients alone do not show it.
TEST(WideTest, ReciprocalsAreExact) {
    const Operands operands;
    int checked = 0;
    for (std::uint64_t divisor : operands.values) {
        divisor |= std::uint64_t{1} << 63;
        const std::uint64_t reciprocal = wide::reciprocal(divisor);
        // (reciprocal + 2^64) * divisor <= 2^128 - 1 < that plus divisor.
        wide::U128 product = wide::portable::multiply(reciprocal, divisor);
        ASSERT_GE(product.high + divisor, divisor) << std::hex << divisor;
        product.high += divisor;
        ASSERT_TRUE(product.high == ~std::uint64_t{0} && ~product.low < divisor) << std::hex << divisor;
        ++checked;
    }
    EXPECT_GT(checked, 500);
    EXPECT_EQ(wide::reciprocal(~std::uint64_t{0}), 1u);
}

// Dividends, exact multiples of their divisors, whose estimated quotient is
// still one too small after the first correction: the last correction
// takes the remainder from the divisor itself to zero.
TEST(WideTest, QuotientsThatNeedTheLastCorrection) {
    const struct {
        wide::U128 dividend;
        std::uint64_t divisor;
    } cases[] = {
        {{0x3B30888C8E284DBFu, 0xFC756F7D15CE28EAu}, 0x83972FC55120DCC6u},
        {{0x7FFFFFFFFFFFFC44u, 0xFFFFFFFFCA0EAC80u}, 0x8000000000005140u},
        {{0x80000000000081A2u, 0xFFFFFFFFEAABC360u}, 0x8000000000009413u},
        {{0x8000000000005324u, 0xFFFFFFFFDB479180u}, 0x80000000000079C0u},
    };
    for (const auto& c : cases) {
        std::uint64_t remainder = 1;
        wide::divide_by_reciprocal(c.dividend, c.divisor, wide::reciprocal(c.divisor), remainder);
        EXPECT_EQ(remainder, 0u) << std::hex << c.dividend.high << ":" << c.dividend.low << " / " << c.divisor;
        expect_quotient(c.dividend, c.divisor);
    }
}

TEST(WideTest, LeadingZeros) {
    for (int bit = 0; bit < 64; ++bit) {
        EXPECT_EQ(wide::leading_zeros(std::uint64_t{1} << bit), 63 - bit);
        EXPECT_EQ(wide::leading_zeros(~std::uint64_t{0} >> (63 - bit)), 63 - bit);
    }
}

}  // namespace
}  // namespace potencia
