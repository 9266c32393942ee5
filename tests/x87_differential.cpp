#include "x87_differential.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "extended/extended.h"
#include "floating_point.h"
#include "operand_generator.h"
#include "power.h"
#include "x87_hardware.h"

namespace potencia::testing {
namespace {

using testing::kAllMasked;
constexpr std::uint16_t kPrecisions[] = {x87::kPrecision24, x87::kPrecision53, x87::kPrecision64};
constexpr std::uint16_t kRoundings[] = {x87::kRoundNearest, x87::kRoundDown, x87::kRoundUp, x87::kRoundTowardZero};

int precision_bits(std::uint16_t precision) {
    return precision == x87::kPrecision24 ? 24 : precision == x87::kPrecision53 ? 53 : 64;
}

std::string hex(Extended v) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, v.sign_exponent, v.significand);
    return text;
}

std::string hex64(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIX64, v);
    return text;
}

// A second operand that puts the result near the bottom or the top of the
// range, makes an exact tie (a quotient as near one as it can be), or
// cancels in an addition; otherwise any operand.
std::pair<Extended, Extended> binary_operands(Operation op, OperandGenerator& gen, int precision) {
    const Extended a = gen.operand();
    const int ea = a.biased_exponent();
    switch (gen.below(6)) {
        case 0:  // result exponent near the subnormal range
            return {a, op == Operation::divide ? gen.with_exponent(ea + 16383) : gen.with_exponent(16383 - ea)};
        case 1:  // result exponent near overflow
            return {a, op == Operation::divide ? gen.with_exponent(ea + 16383 - 0x7FFE)
                                               : gen.with_exponent(0x7FFE + 16383 - ea)};
        case 2:
            if (op == Operation::add) {
                Extended b = gen.with_exponent(ea - static_cast<int>(gen.below(70)));
                if (!b.is_zero() && b.biased_exponent() != 0x7FFF && a.is_negative() == b.is_negative()) b = negate(b);
                return {a, b};
            }
            return {a, gen.operand()};
        case 3:
            if (op == Operation::add) return gen.sum_tie(precision);
            if (op == Operation::multiply) return gen.product_tie(precision);
            return gen.quotient_near_half();
        default: return {a, gen.operand()};
    }
}

// One case each: empty when the software and the x87 agree under `cw`
// (already loaded for the software), else the operands and both results.
std::string check_binary(Operation op, Extended a, Extended b, std::uint16_t cw) {
    const auto hardware_op = op == Operation::multiply ? x87_hardware::Op::multiply
                             : op == Operation::divide ? x87_hardware::Op::divide
                                                       : x87_hardware::Op::add;
    const Extended soft = op == Operation::multiply ? multiply(a, b)
                          : op == Operation::divide ? divide(a, b)
                                                    : add(a, b);
    const Extended hard = x87_hardware::binary(hardware_op, a, b, cw);
    if (soft != hard) return hex(a) + " " + hex(b) + " software " + hex(soft) + " x87 " + hex(hard);
    // A normal divisor is also tried through its reciprocal.
    if (op == Operation::divide && b.biased_exponent() != 0 && b.biased_exponent() != 0x7FFF &&
        (b.significand >> 63) != 0) {
        const Extended by_reciprocal = divide(a, b, wide::reciprocal(b.significand));
        if (by_reciprocal != hard)
            return hex(a) + " " + hex(b) + " by reciprocal " + hex(by_reciprocal) + " x87 " + hex(hard);
    }
    return {};
}

std::string check_rounding(Extended a, std::uint16_t cw) {
    const Extended soft = potencia::round_to_integer(a);
    const Extended hard = x87_hardware::round_to_integer(a, cw);
    return soft == hard ? std::string() : hex(a) + " software " + hex(soft) + " x87 " + hex(hard);
}

std::string check_narrowing(Extended a, std::uint16_t cw) {
    const std::uint64_t soft = std::bit_cast<std::uint64_t>(narrow_to_double(a));
    const std::uint64_t hard = x87_hardware::narrow_to_double_bits(a, cw);
    return soft == hard ? std::string() : hex(a) + " software " + hex64(soft) + " x87 " + hex64(hard);
}

std::string check_product_to_double(std::uint64_t a, std::uint64_t b, std::uint16_t cw) {
    const auto soft =
        std::bit_cast<std::uint64_t>(multiply_to_double(std::bit_cast<double>(a), std::bit_cast<double>(b)));
    const std::uint64_t hard = x87_hardware::multiply_to_double_bits(a, b, cw);
    return soft == hard ? std::string()
                        : hex64(a) + " " + hex64(b) + " software " + hex64(soft) + " x87 " + hex64(hard);
}

std::string check_widening(std::uint64_t bits, std::uint16_t cw) {
    const Extended soft = extended_from_double(std::bit_cast<double>(bits));
    const Extended hard = x87_hardware::widen_double(bits, cw);
    return soft == hard ? std::string() : hex64(bits) + " software " + hex(soft) + " x87 " + hex(hard);
}

std::string check_comparison(Extended a, Extended b) {
    const int hard = x87_hardware::compare(a, b);
    const int soft = is_unordered(a, b) ? 2 : is_less(a, b) ? -1 : is_greater(a, b) ? 1 : 0;
    return soft == hard ? std::string()
                        : hex(a) + " " + hex(b) + " software " + std::to_string(soft) + " x87 " + std::to_string(hard);
}

// Significands whose tails decide a rounding: the integer bit alone or with
// the last bit, all ones, the halfway points of 24 and 53 bits and their
// neighbours, a bit pattern with every tail nonzero.
constexpr std::uint64_t kEdgeSignificands[] = {
    0x8000000000000000u, 0x8000000000000001u, 0xFFFFFFFFFFFFFFFFu, 0xC000000000000000u, 0x8000008000000000u,
    0x8000007FFFFFFFFFu, 0x8000000000000400u, 0x80000000000003FFu, 0xFFFFFFFFFFFFF800u, 0xAAAAAAAAAAAAAAABu,
};

// Operands the x87 treats as special: zeros, infinities, NaNs quiet and
// signaling with equal and different payloads, and the encodings with the
// integer bit wrong for their exponent (unnormals, pseudo-infinities and
// pseudo-NaNs, pseudo-denormals, a pseudo-zero).
std::vector<Extended> special_operands() {
    std::vector<Extended> values;
    for (const bool negative : {false, true}) {
        for (const auto& [biased, sig] : std::initializer_list<std::pair<int, std::uint64_t>>{
                 {0, 0},
                 {0x7FFF, 0x8000000000000000u},
                 {0x7FFF, 0xC000000000000000u},
                 {0x7FFF, 0xC000000000000001u},
                 {0x7FFF, 0x8000000000000001u},
                 {0x7FFF, 0xA000000000000000u},
                 {0x7FFF, 0x0000000000000000u},
                 {0x7FFF, 0x4000000000000000u},
                 {0x3FFF, 0x4000000000000000u},
                 {0x0001, 0x0000000000000001u},
                 {0x3FFF, 0x0000000000000000u},
                 {0x0000, 0x8000000000000000u},
                 {0x0000, 0x8000000000000001u},
                 {0x0000, 0x0000000000000001u},
                 {0x0000, 0x7FFFFFFFFFFFFFFFu},
             }) {
            values.push_back(OperandGenerator::make(negative, biased, sig));
        }
    }
    return values;
}

// Pairs for one binary operation: every edge significand against every other
// with both signs, at each exponent distance 0 to 131 (where an addition
// aligns and its sticky bit forms) and, for products and quotients, results
// at each distance 0 to 131 below the smallest normal (where denormalising
// shifts and jams) and at the top of the range; then every special operand
// against a few ordinary ones and against each other.
std::vector<std::pair<Extended, Extended>> edge_pairs(Operation op) {
    std::vector<std::pair<Extended, Extended>> pairs;
    constexpr int kOne = 0x3FFF;
    for (const std::uint64_t sa : kEdgeSignificands) {
        for (const std::uint64_t sb : kEdgeSignificands) {
            for (const bool negative : {false, true}) {
                const Extended a = OperandGenerator::make(false, kOne, sa);
                for (int distance = 0; distance <= 131; ++distance) {
                    if (op == Operation::add) {
                        pairs.emplace_back(a, OperandGenerator::make(negative, kOne - distance, sb));
                        continue;
                    }
                    // A result exponent of (biased 1) - distance - {0, 1}.
                    const int a_biased = 0x2000;
                    const int b_biased =
                        op == Operation::multiply ? 1 - distance - a_biased + kOne : a_biased - (1 - distance) + kOne;
                    if (b_biased > 0 && b_biased < 0x7FFF) {
                        pairs.emplace_back(OperandGenerator::make(false, a_biased, sa),
                                           OperandGenerator::make(negative, b_biased, sb));
                    }
                }
                // Results at the largest exponents, where a carry overflows.
                for (int top = 0x7FFC; top <= 0x7FFF; ++top) {
                    const int b_biased = op == Operation::multiply ? top - 0x4000 + kOne : 0x4000 - top + kOne;
                    if (op != Operation::add && b_biased > 0 && b_biased < 0x7FFF) {
                        pairs.emplace_back(OperandGenerator::make(false, 0x4000, sa),
                                           OperandGenerator::make(negative, b_biased, sb));
                    }
                }
                if (op == Operation::add) {
                    pairs.emplace_back(OperandGenerator::make(false, 0x7FFE, sa),
                                       OperandGenerator::make(negative, 0x7FFE - (sb & 3), sb));
                }
            }
        }
    }
    const std::vector<Extended> specials = special_operands();
    std::vector<Extended> others = specials;
    for (const std::uint64_t sig : {0x8000000000000000u, 0xC000000000000000u, 0xFFFFFFFFFFFFFFFFu}) {
        for (const int biased : {1, 0x3FFF, 0x7FFE}) {
            others.push_back(OperandGenerator::make(false, biased, sig));
            others.push_back(OperandGenerator::make(true, biased, sig));
        }
    }
    for (const Extended a : specials) {
        for (const Extended b : others) {
            pairs.emplace_back(a, b);
            pairs.emplace_back(b, a);
        }
    }
    return pairs;
}

// Single operands for the rounding to a whole number and the narrowing:
// each edge significand at every exponent around the places where whole
// numbers, binary64's subnormals and its overflow begin, and the specials.
std::vector<Extended> edge_singles(Operation op) {
    std::vector<Extended> values = special_operands();
    const int low = op == Operation::narrow ? 0x3FFF - 1022 - 60 : 0x3FFF - 3;
    const int high = op == Operation::narrow ? 0x3FFF - 1022 + 2 : 0x3FFF + 66;
    for (const std::uint64_t sig : kEdgeSignificands) {
        for (const bool negative : {false, true}) {
            for (int biased = low; biased <= high; ++biased)
                values.push_back(OperandGenerator::make(negative, biased, sig));
            if (op == Operation::narrow) {
                for (int biased = 0x3FFF + 1020; biased <= 0x3FFF + 1026; ++biased)
                    values.push_back(OperandGenerator::make(negative, biased, sig));
            }
        }
    }
    return values;
}

// Pairs for the power loop's product: edge fractions against each other at
// every product exponent from 60 below binary64's subnormals begin to past
// its overflow, and binary64's special values against each other.
std::vector<std::pair<std::uint64_t, std::uint64_t>> edge_double_pairs() {
    constexpr std::uint64_t kFractions[] = {0,
                                            1,
                                            0x000FFFFFFFFFFFFFu,
                                            0x0008000000000000u,
                                            0x000FFFFFFFFFFFFEu,
                                            0x0005555555555555u,
                                            0x0007FFFFFFFFFFFFu,
                                            0x0008000000000001u};
    constexpr std::uint64_t kSpecials[] = {0,
                                           1,
                                           0x000FFFFFFFFFFFFFu,
                                           0x0010000000000000u,
                                           0x3FF0000000000000u,
                                           0x7FEFFFFFFFFFFFFFu,
                                           0x7FF0000000000000u,
                                           0x7FF8000000000000u,
                                           0x7FF0000000000001u};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
    for (const std::uint64_t fa : kFractions) {
        for (const std::uint64_t fb : kFractions) {
            for (int exponent = -1022 - 60; exponent <= 1025;
                 exponent += exponent < -1012 || exponent > 1015 ? 1 : 97) {
                const std::uint64_t a = (std::uint64_t{1023} << 52) | fa;
                const int b_field = exponent + 1023;
                if (b_field >= 1 && b_field <= 0x7FE)
                    pairs.emplace_back(a, (static_cast<std::uint64_t>(b_field) << 52) | fb);
            }
        }
    }
    for (const std::uint64_t a : kSpecials) {
        for (const std::uint64_t b : kSpecials) pairs.emplace_back(a, b | (std::uint64_t{1} << 63));
        for (const std::uint64_t b : kSpecials) pairs.emplace_back(a, b);
    }
    return pairs;
}

// Binary64 operands for the widening, both signs: zeros; a subnormal with
// its leading bit at every place, so that each normalising shift from 1 to
// 52 places occurs, and the largest subnormal; the smallest and largest
// normal values and 1; infinity; quiet NaNs; and signaling NaNs with
// payloads at both ends of the fraction, which the widening must quieten
// (set the fraction's top bit) and carry over whole.
std::vector<std::uint64_t> edge_widening_operands() {
    std::vector<std::uint64_t> magnitudes = {0,
                                             0x000FFFFFFFFFFFFFu,
                                             0x0005555555555555u,
                                             0x0010000000000000u,
                                             0x3FF0000000000000u,
                                             0x7FEFFFFFFFFFFFFFu,
                                             0x7FF0000000000000u,
                                             0x7FF8000000000000u,
                                             0x7FF8000000000001u,
                                             0x7FFFFFFFFFFFFFFFu,
                                             0x7FF0000000000001u,
                                             0x7FF0000000000800u,
                                             0x7FF4000000000000u,
                                             0x7FF7FFFFFFFFFFFFu};
    for (int place = 0; place < 52; ++place) magnitudes.push_back(std::uint64_t{1} << place);
    std::vector<std::uint64_t> operands;
    for (const std::uint64_t magnitude : magnitudes) {
        operands.push_back(magnitude);
        operands.push_back(magnitude | (std::uint64_t{1} << 63));
    }
    return operands;
}

}  // namespace

const char* operation_name(Operation operation) {
    switch (operation) {
        case Operation::multiply: return "multiply";
        case Operation::divide: return "divide";
        case Operation::add: return "add";
        case Operation::round_to_integer: return "round_to_integer";
        case Operation::narrow: return "narrow_to_double";
        case Operation::widen: return "extended_from_double";
        case Operation::compare: return "compare";
        case Operation::multiply_to_double: return "multiply_to_double";
    }
    return "?";
}

namespace {

// One generated case of `op` under `cw` (already loaded for the software):
// empty when the software and the x87 agree.
std::string random_case(Operation op, OperandGenerator& gen, std::uint16_t cw, int precision) {
    switch (op) {
        case Operation::multiply:
        case Operation::divide:
        case Operation::add: {
            const auto [a, b] = binary_operands(op, gen, precision);
            return check_binary(op, a, b, cw);
        }
        case Operation::round_to_integer: return check_rounding(gen.for_rounding(), cw);
        case Operation::narrow: return check_narrowing(gen.for_narrowing(), cw);
        case Operation::widen: return check_widening(gen.below(4) == 0 ? gen.next() >> gen.below(64) : gen.next(), cw);
        case Operation::compare: {
            const Extended a = gen.operand();
            const Extended b = gen.coin() ? gen.operand()
                                          : OperandGenerator::make(gen.coin(), a.biased_exponent(),
                                                                   gen.coin() ? a.significand : gen.significand());
            return check_comparison(a, b);
        }
        case Operation::multiply_to_double: {
            const auto [a, b] = gen.double_product_operands();
            return check_product_to_double(a, b, cw);
        }
    }
    return {};
}

// Calls `run(cw, setting)` under each of the twelve settings with the
// software's control word loaded, and restores the word after.
template <typename Run>
void for_each_setting(Operation op, Run run) {
    const std::uint16_t saved = x87::control_word();
    for (const std::uint16_t precision : kPrecisions) {
        for (const std::uint16_t rounding : kRoundings) {
            const std::uint16_t cw = kAllMasked | precision | rounding;
            x87::set_control_word(cw);
            run(cw, precision_bits(precision), std::string(operation_name(op)) + " cw=" + hex64(cw).substr(12) + " ");
        }
    }
    x87::set_control_word(saved);
}

}  // namespace

DifferentialTotals run_x87_differential(Operation op, std::uint64_t cases_per_setting, std::uint64_t seed,
                                        const std::function<void(const std::string&)>& report) {
    DifferentialTotals totals;
    OperandGenerator gen(seed * 0x100 + static_cast<std::uint64_t>(op));
    for_each_setting(op, [&](std::uint16_t cw, int precision, const std::string& setting) {
        for (std::uint64_t i = 0; i < cases_per_setting; ++i) {
            ++totals.cases;
            const std::string mismatch = random_case(op, gen, cw, precision);
            if (!mismatch.empty()) {
                ++totals.mismatches;
                report(setting + mismatch);
            }
        }
    });
    return totals;
}

}  // namespace potencia::testing

namespace potencia::testing {

DifferentialTotals run_x87_edge_sweep(Operation op, const std::function<void(const std::string&)>& report) {
    DifferentialTotals totals;
    const bool binary = op == Operation::multiply || op == Operation::divide || op == Operation::add;
    const std::vector<std::pair<Extended, Extended>> pairs = binary ? edge_pairs(op) : decltype(pairs){};
    const std::vector<Extended> singles =
        op == Operation::round_to_integer || op == Operation::narrow ? edge_singles(op) : std::vector<Extended>{};
    // Comparisons: the specials against each other and against ordinary
    // values, and ordinary values with equal exponents or significands.
    const std::vector<std::pair<Extended, Extended>> comparisons =
        op == Operation::compare ? edge_pairs(Operation::add) : decltype(comparisons){};
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> double_pairs =
        op == Operation::multiply_to_double ? edge_double_pairs() : decltype(double_pairs){};
    const std::vector<std::uint64_t> widened =
        op == Operation::widen ? edge_widening_operands() : std::vector<std::uint64_t>{};
    for_each_setting(op, [&](std::uint16_t cw, int, const std::string& setting) {
        const auto count = [&](const std::string& mismatch) {
            ++totals.cases;
            if (!mismatch.empty()) {
                ++totals.mismatches;
                report(setting + mismatch);
            }
        };
        for (const auto& [a, b] : pairs) count(check_binary(op, a, b, cw));
        for (const auto& [a, b] : comparisons) count(check_comparison(a, b));
        for (const auto& [a, b] : double_pairs) count(check_product_to_double(a, b, cw));
        for (const std::uint64_t bits : widened) count(check_widening(bits, cw));
        for (const Extended a : singles) {
            count(op == Operation::round_to_integer ? check_rounding(a, cw) : check_narrowing(a, cw));
        }
    });
    return totals;
}

}  // namespace potencia::testing
