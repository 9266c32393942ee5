#include "extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "operand_generator.h"
#include "x87_hardware.h"

namespace potencia {
namespace {

using testing::OperandGenerator;

std::string hex(Extended v) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, v.sign_exponent, v.significand);
    return text;
}

// Restores the software control word after each test.
class ExtendedTest : public ::testing::Test {
protected:
    void TearDown() override { x87::set_control_word(x87::kInitialControlWord); }
};

constexpr std::uint16_t kPrecisions[] = {x87::kPrecision24, x87::kPrecision53, x87::kPrecision64};
constexpr std::uint16_t kRoundings[] = {x87::kRoundNearest, x87::kRoundDown, x87::kRoundUp, x87::kRoundTowardZero};
constexpr std::uint16_t kAllMasked = 0x007F;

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

#if POTENCIA_HAVE_X87

constexpr int kCasesPerSetting = 100000;

struct Mismatches {
    int count = 0;
    void report(const char* what, std::uint16_t cw, Extended a, Extended b, const std::string& soft,
                const std::string& hard) {
        if (++count <= 10) {
            ADD_FAILURE() << what << " cw=" << std::hex << cw << " a=" << hex(a) << " b=" << hex(b)
                          << " software=" << soft << " x87=" << hard;
        }
    }
};

Extended software_binary(x87_hardware::Op op, Extended a, Extended b) {
    switch (op) {
        case x87_hardware::Op::multiply: return multiply(a, b);
        case x87_hardware::Op::divide: return divide(a, b);
        default: return add(a, b);
    }
}

// A second operand that puts the result near the bottom or the top of the
// range, or that cancels in an addition; otherwise any operand.
Extended second_operand(x87_hardware::Op op, OperandGenerator& gen, Extended a) {
    const int ea = a.biased_exponent();
    switch (gen.below(4)) {
        case 0:  // result exponent near the subnormal range
            return op == x87_hardware::Op::divide ? gen.with_exponent(ea + 16383) : gen.with_exponent(16383 - ea);
        case 1:  // result exponent near overflow
            return op == x87_hardware::Op::divide ? gen.with_exponent(ea + 16383 - 0x7FFE)
                                                  : gen.with_exponent(0x7FFE + 16383 - ea);
        case 2:
            if (op == x87_hardware::Op::add) {
                Extended b = gen.with_exponent(ea - static_cast<int>(gen.below(70)));
                if (!b.is_zero() && b.biased_exponent() != 0x7FFF)
                    b = a.is_negative() == b.is_negative() ? negate(b) : b;
                return b;
            }
            return gen.operand();
        default: return gen.operand();
    }
}

class ExtendedAgainstX87 : public ExtendedTest, public ::testing::WithParamInterface<x87_hardware::Op> {};

TEST_P(ExtendedAgainstX87, EveryPrecisionAndRounding) {
    const x87_hardware::Op op = GetParam();
    Mismatches mismatches;
    OperandGenerator gen(0x5EED0000u + static_cast<unsigned>(op));
    for (const std::uint16_t precision : kPrecisions) {
        for (const std::uint16_t rounding : kRoundings) {
            const std::uint16_t cw = kAllMasked | precision | rounding;
            x87::set_control_word(cw);
            for (int i = 0; i < kCasesPerSetting; ++i) {
                const Extended a = gen.operand();
                const Extended b = second_operand(op, gen, a);
                const Extended soft = software_binary(op, a, b);
                const Extended hard = x87_hardware::binary(op, a, b, cw);
                if (soft != hard) mismatches.report("binary", cw, a, b, hex(soft), hex(hard));
            }
        }
    }
    EXPECT_EQ(mismatches.count, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, ExtendedAgainstX87,
                         ::testing::Values(x87_hardware::Op::multiply, x87_hardware::Op::divide,
                                           x87_hardware::Op::add));

TEST_F(ExtendedTest, RoundToIntegerAndNarrowingAgainstX87) {
    Mismatches mismatches;
    OperandGenerator gen(0xC0FFEEu);
    for (const std::uint16_t precision : kPrecisions) {
        for (const std::uint16_t rounding : kRoundings) {
            const std::uint16_t cw = kAllMasked | precision | rounding;
            x87::set_control_word(cw);
            for (int i = 0; i < kCasesPerSetting; ++i) {
                const Extended r = gen.for_rounding();
                const Extended soft_round = round_to_integer(r);
                const Extended hard_round = x87_hardware::round_to_integer(r, cw);
                if (soft_round != hard_round) mismatches.report("frndint", cw, r, r, hex(soft_round), hex(hard_round));

                const Extended n = gen.for_narrowing();
                const std::uint64_t soft_bits = std::bit_cast<std::uint64_t>(narrow_to_double(n));
                const std::uint64_t hard_bits = x87_hardware::narrow_to_double_bits(n, cw);
                if (soft_bits != hard_bits) {
                    mismatches.report("fstp m64", cw, n, n, std::to_string(soft_bits), std::to_string(hard_bits));
                }

                const std::uint64_t d = gen.next();
                const Extended soft_wide = extended_from_double(std::bit_cast<double>(d));
                const Extended hard_wide = x87_hardware::widen_double(d, cw);
                if (soft_wide != hard_wide)
                    mismatches.report("fld m64", cw, soft_wide, soft_wide, hex(soft_wide), hex(hard_wide));
            }
        }
    }
    EXPECT_EQ(mismatches.count, 0);
}

TEST_F(ExtendedTest, ComparisonAgainstX87) {
    OperandGenerator gen(0xC0DEu);
    int mismatches = 0;
    for (int i = 0; i < kCasesPerSetting; ++i) {
        const Extended a = gen.operand();
        const Extended b =
            gen.coin() ? gen.operand() : OperandGenerator::make(gen.coin(), a.biased_exponent(), gen.significand());
        const int hard = x87_hardware::compare(a, b);
        const int soft = is_less(a, b) ? -1 : is_greater(a, b) ? 1 : (hard == 2 ? 2 : 0);
        if (soft != hard && ++mismatches <= 10) ADD_FAILURE() << hex(a) << " vs " << hex(b);
    }
    EXPECT_EQ(mismatches, 0);
}

#endif

}  // namespace
}  // namespace potencia
