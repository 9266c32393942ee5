// Operands for differential tests of the 80-bit arithmetic, aimed at the hard
// cases: whole-range random patterns, subnormals, short significands (which
// make exact ties), exponents at the edges of the format and of binary64.
#pragma once

#include <cstdint>
#include <iterator>
#include <utility>

#include "extended/extended.h"

namespace potencia::testing {

class OperandGenerator {
public:
    explicit OperandGenerator(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        // splitmix64: small, fast and good enough for test operands.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    bool coin() { return (next() & 1) != 0; }

    // A significand with the integer bit and a random count of significant bits.
    std::uint64_t significand() {
        std::uint64_t sig = next() | 0x8000000000000000u;
        if (below(3) == 0) {
            const unsigned low_zeros = static_cast<unsigned>(below(64));
            sig &= ~((std::uint64_t{1} << low_zeros) - 1);
            sig |= 0x8000000000000000u;
        }
        if (below(16) == 0) sig = 0xFFFFFFFFFFFFFFFFu << below(64) | 0x8000000000000000u;
        return sig;
    }

    // Each draw in a statement of its own, so that the operands are the same
    // whatever order a compiler gives a call's arguments.
    Extended signed_value(int biased, std::uint64_t sig) {
        const bool negative = coin();
        return make(negative, biased, sig);
    }
    Extended normal(int biased) {
        const std::uint64_t sig = significand();
        return signed_value(biased, sig);
    }

    static Extended make(bool negative, int biased, std::uint64_t sig) {
        return {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased), sig};
    }

    Extended special() {
        switch (below(6)) {
            case 0: return signed_value(0, 0);
            case 1: return signed_value(0x7FFF, 0x8000000000000000u);
            case 2: return signed_value(0x7FFF, 0xC000000000000000u | (next() >> 2));
            case 3: return signed_value(0x7FFF, 0x8000000000000000u | ((next() >> 2) | 1));  // signaling
            case 4: {                                                                        // subnormal
                const std::uint64_t bits = next();
                return signed_value(0, bits >> (1 + below(63)));
            }
            default: return normal(1);  // smallest normals
        }
    }

    // Any operand, biased to the interesting regions.
    Extended operand() {
        switch (below(8)) {
            case 0: return special();
            case 1: return normal(static_cast<int>(1 + below(80)));
            case 2: return normal(static_cast<int>(0x7FFE - below(80)));
            case 3: return normal(static_cast<int>(16383 - 1100 + below(2200)));
            default: return normal(static_cast<int>(1 + below(0x7FFE)));
        }
    }

    // A normal operand with about the given biased exponent (any operand when
    // that is outside the range).
    Extended with_exponent(int biased) {
        biased += static_cast<int>(below(5)) - 2;
        if (biased < 1 || biased > 0x7FFE) return operand();
        return normal(biased);
    }

    // A value for narrowing to binary64: near its subnormal range, its
    // overflow edge, or with a tail that makes a double-rounding tie.
    Extended for_narrowing() {
        Extended value = operand();
        switch (below(4)) {
            case 0:
                value.sign_exponent =
                    static_cast<std::uint16_t>((value.sign_exponent & 0x8000) | (16383 - 1022 - below(70)));
                break;
            case 1:
                value.sign_exponent =
                    static_cast<std::uint16_t>((value.sign_exponent & 0x8000) | (16383 + 1020 + below(8)));
                break;
            case 2:
                value.significand = (value.significand & ~std::uint64_t{0x7FF}) | 0x400;  // exact tie
                value.sign_exponent =
                    static_cast<std::uint16_t>((value.sign_exponent & 0x8000) | (16383 - 1100 + below(2200)));
                break;
            default: break;
        }
        if (value.biased_exponent() != 0 && value.biased_exponent() != 0x7FFF) {
            value.significand |= 0x8000000000000000u;
        }
        return value;
    }

    // Whole numbers, half-integers and values near them, for frndint.
    Extended for_rounding() {
        const int exponent = static_cast<int>(below(70)) - 3;
        std::uint64_t sig = significand();
        if (coin() && exponent >= 0 && exponent < 63) {
            const int fraction_bits = 63 - exponent;
            sig &= ~((std::uint64_t{1} << fraction_bits) - 1);
            if (coin()) sig |= std::uint64_t{1} << (fraction_bits - 1);  // exactly one half
        }
        if (below(10) == 0) return special();
        return signed_value(16383 + exponent, sig);
    }

    // An odd integer of exactly `bits` bits, placed at the top of a significand.
    std::uint64_t odd_top(int bits) {
        std::uint64_t value = (next() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1)) | 1;
        return value << (64 - bits);
    }

    // Two factors whose exact product has `precision` + 1 significant bits
    // ending in a one (or one fewer): a tie, or nearly, at that precision.
    std::pair<Extended, Extended> product_tie(int precision) {
        const int first_bits = 1 + static_cast<int>(below(static_cast<std::uint64_t>(precision)));
        const int second_bits = precision + 1 - first_bits;
        const int biased = 16383 - 200 + static_cast<int>(below(400));
        const Extended first = signed_value(biased, odd_top(first_bits));
        const Extended second = signed_value(biased, odd_top(second_bits));
        return {first, second};
    }

    // A dividend and a divisor whose quotient at 64 bits lies as near
    // halfway between two values as a quotient can without a tie: the
    // divisor v is odd and the dividend d makes twice the numerator N
    // (d * 2^64 when d < v, d * 2^63 when d >= v) one less or one more than
    // a multiple of v, so that N's remainder is (v - 1) / 2 or (v + 1) / 2.
    std::pair<Extended, Extended> quotient_near_half() {
        for (;;) {
            const std::uint64_t divisor = next() | 0x8000000000000001u;
            const bool halved = coin();
            // 2^-k modulo v, halving 1 k times: an odd x halves to (x + v) / 2.
            std::uint64_t inverse = 1;
            for (int k = 0; k < (halved ? 64 : 65); ++k) {
                inverse = (inverse & 1) != 0 ? (inverse >> 1) + (divisor >> 1) + 1 : inverse >> 1;
            }
            // 2N = d * 2^k is -1 modulo v for d = v - 2^-k, +1 for d = 2^-k.
            const std::uint64_t residue = coin() ? divisor - inverse : inverse;
            if (!halved && residue < 0x8000000000000000u) continue;
            if (halved && residue > ~divisor) continue;
            const std::uint64_t dividend = halved ? residue + divisor : residue;
            const Extended a = signed_value(16383 - 100 + static_cast<int>(below(200)), dividend);
            const Extended b = signed_value(16383 - 100 + static_cast<int>(below(200)), divisor);
            return {a, b};
        }
    }

    // Two addends whose exact sum falls halfway between values of `precision` bits.
    std::pair<Extended, Extended> sum_tie(int precision) {
        const int biased = 16383 - 200 + static_cast<int>(below(400));
        const Extended big = signed_value(biased, significand() | 1);
        // Half a unit in the last place of `big` at this precision, with either sign.
        const int half_ulp_exponent = biased - precision;
        const std::uint64_t sig = below(2) == 0 ? 0x8000000000000000u : odd_top(1 + static_cast<int>(below(8)));
        return {big, signed_value(half_ulp_exponent, sig)};
    }

    // Two binary64 operands (as bits) for the power loop's product. Their
    // product's exponent lies near binary64's underflow or overflow, or
    // anywhere; half the time the low 52 bits of the significands' product
    // are chosen (b's significand times the inverse of a's, which is odd,
    // modulo 2^52) so that the rounding to 64 bits, or the one to 53 bits
    // after it, meets a tie or just misses one; now and then a special value.
    std::pair<std::uint64_t, std::uint64_t> double_product_operands() {
        constexpr std::uint64_t kFraction = 0x000FFFFFFFFFFFFFu;
        constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
        const auto special = [this]() -> std::uint64_t {
            constexpr std::uint64_t kSpecials[] = {0,
                                                   0x3FF0000000000000u,
                                                   0x7FF0000000000000u,
                                                   0x7FF8000000000000u,
                                                   0x7FF0000000000001u,
                                                   0x0000000000000001u,
                                                   0x000FFFFFFFFFFFFFu,
                                                   0x0010000000000000u};
            return kSpecials[below(std::size(kSpecials))] | (coin() ? kSign : 0);
        };
        if (below(16) == 0) return coin() ? std::pair{special(), next()} : std::pair{next(), special()};
        const int a_field = 1 + static_cast<int>(below(0x7FE));
        int product_exponent;  // of the significands' product below 2
        switch (below(3)) {
            case 0: product_exponent = -1030 + static_cast<int>(below(16)); break;
            case 1: product_exponent = 1014 + static_cast<int>(below(14)); break;
            default: product_exponent = static_cast<int>(below(2046)) - 1023; break;
        }
        int b_field = product_exponent + 2 * 1023 - a_field;
        if (b_field < 1 || b_field > 0x7FE) b_field = 1 + static_cast<int>(below(0x7FE));
        const std::uint64_t a_fraction = (next() & kFraction) | (coin() ? 1 : 0);
        std::uint64_t b_fraction = next() & kFraction;
        const std::uint64_t a_significand = a_fraction | (kFraction + 1);
        if (coin() && (a_significand & 1) != 0) {
            // The 64-bit rounding's half bit at 40 or 41 (a product below or
            // above 2); below it nothing, one or all ones; above it the
            // eleven bits that binary64 drops next.
            const int half = 40 + static_cast<int>(below(2));
            constexpr std::uint64_t kNext[] = {0x3FF, 0x400, 0x7FF, 0x000, 0x401, 0x3FE};
            const std::uint64_t below_half = below(3) == 0 ? 0 : below(2) == 0 ? 1 : (std::uint64_t{1} << half) - 1;
            const std::uint64_t target = (kNext[below(std::size(kNext))] << (half + 1)) |
                                         (static_cast<std::uint64_t>(coin()) << half) | below_half;
            std::uint64_t inverse = a_significand;  // Newton's iteration for the inverse modulo 2^64
            for (int i = 0; i < 5; ++i) inverse *= 2 - a_significand * inverse;
            b_fraction = (target * inverse) & kFraction;
        }
        const auto pack = [this](int field, std::uint64_t fraction) {
            return (coin() ? kSign : 0) | (static_cast<std::uint64_t>(field) << 52) | fraction;
        };
        return {pack(a_field, a_fraction), pack(b_field, b_fraction)};
    }

private:
    std::uint64_t state_;
};

}  // namespace potencia::testing
