// The x87 80-bit extended format in software: a sign bit, a 15-bit exponent
// biased by 16383 and a 64-bit significand with an explicit integer bit.
// Every operation rounds as the x87 does under the current control word:
// its precision control (24, 53 or 64 bits, exponent range kept) and its
// rounding control. Exceptions get the x87's masked response (underflow is
// gradual, overflow gives infinity or the largest value by rounding direction).
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <type_traits>

#include "wide.h"

namespace potencia {

// The exponent field: a normal value is significand / 2^63 * 2^(field -
// kExponentBias). Field 0 holds zeros and subnormals (weighing as field 1),
// field 0x7FFF infinities and NaNs.
inline constexpr int kExponentBias = 16383;
inline constexpr int kLargestFiniteField = 0x7FFE;
inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;

struct Extended {
    std::uint16_t sign_exponent;  // bit 15: sign; bits 0-14: biased exponent
    std::uint64_t significand;    // bit 63: the explicit integer bit

    [[nodiscard]] constexpr bool is_negative() const { return (sign_exponent & 0x8000) != 0; }
    [[nodiscard]] constexpr int biased_exponent() const { return sign_exponent & 0x7FFF; }
    [[nodiscard]] constexpr bool is_zero() const { return biased_exponent() == 0 && significand == 0; }
    [[nodiscard]] constexpr bool is_infinity() const {
        return biased_exponent() == 0x7FFF && significand == kIntegerBit;
    }
    [[nodiscard]] constexpr bool is_nan() const { return biased_exponent() == 0x7FFF && !is_infinity(); }
    friend bool operator==(const Extended&, const Extended&) = default;  // same bits
};

// The x87 control word. Bits 8-9 select the precision (0: 24 bits, 2: 53,
// 3: 64), bits 10-11 the rounding (0: nearest even, 1: down, 2: up, 3: toward
// zero). The word starts as the unit's initialisation leaves it.
namespace x87 {
inline constexpr std::uint16_t kInitialControlWord = 0x037F;
inline constexpr std::uint16_t kPrecisionMask = 0x0300;
inline constexpr std::uint16_t kRoundingMask = 0x0C00;
inline constexpr std::uint16_t kPrecision64 = 0x0300;
inline constexpr std::uint16_t kPrecision53 = 0x0200;
inline constexpr std::uint16_t kPrecision24 = 0x0000;
inline constexpr std::uint16_t kRoundNearest = 0x0000;
inline constexpr std::uint16_t kRoundDown = 0x0400;
inline constexpr std::uint16_t kRoundUp = 0x0800;
inline constexpr std::uint16_t kRoundTowardZero = 0x0C00;

// The program's own setting: 64 bits, to nearest, whatever the exception
// masks.
constexpr bool selects_own_setting(std::uint16_t word) {
    return (word & (kPrecisionMask | kRoundingMask)) == (kPrecision64 | kRoundNearest);
}

// Like the unit's own control word, each thread has one. Beside it a flag
// says whether it selects the own setting: the own cases test that before
// every operation, and one flag is fewer steps than the masked comparison.
namespace detail {
extern thread_local constinit std::uint16_t control_word;
extern thread_local constinit bool at_own_setting;
}  // namespace detail
inline std::uint16_t control_word() { return detail::control_word; }
// precision_bits: the same two are being added with the control word's own
// file; on merging, one definition stays.
// The significand bits that the precision control selects: 24, 53 or 64
// (the reserved setting rounds at 64, as everywhere in the unit).
constexpr int precision_bits(std::uint16_t word) {
    switch (word & kPrecisionMask) {
        case kPrecision24: return 24;
        case kPrecision53: return 53;
        default: return 64;
    }
}
inline int precision_bits() { return precision_bits(control_word()); }
// (end of precision_bits)
inline void set_control_word(std::uint16_t word) {
    detail::control_word = word;
    detail::at_own_setting = selects_own_setting(word);
}
}  // namespace x87

// Exact conversions into the format.
Extended extended_from_double(double value);
Extended extended_from_uint(std::uint64_t value);

// Rounded to an integer, as the x87's frndint; multiply, add, divide and
// the narrowing (fmul, fadd, fdiv, fst m64) are inline at the end, since
// their own cases are a few instructions.
Extended round_to_integer(Extended a);

inline Extended negate(Extended a) { return {static_cast<std::uint16_t>(a.sign_exponent ^ 0x8000), a.significand}; }

// The integer value of a finite, non-negative whole number below 2^64.
std::uint64_t integer_value(Extended whole);

namespace detail {
// Rounding to nearest, ties to even, where `dropped` holds the bits below
// kept's last one, left-aligned: 1 when they exceed half a last place
// (2^63), or equal it and kept is odd. The own cases and the packing share
// it; the one general rule is rounds_up in extended.cpp.
constexpr std::uint64_t nearest_even_increment(std::uint64_t kept, std::uint64_t dropped) {
    return static_cast<std::uint64_t>(dropped > kIntegerBit - (kept & 1));
}

// The product of two significands as its high half and its low half
// rotated left by one place, the form the rounding below takes. On x86-64
// the rotation is in the same asm as mul, so that the compiler tests the
// rotated half for the tie (1, one small constant) and does not turn the
// test back into a comparison of the low half with 2^63.
constexpr void multiply_rotating_low(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                                     std::uint64_t& rotated_low) {
#if defined(POTENCIA_X86_64_ASM)
    if (!std::is_constant_evaluated()) {
        rotated_low = a;
        __asm__("mulq %[b]\n\trol $1, %[low]" : [low] "+a"(rotated_low), "=d"(high) : [b] "r"(b) : "cc");
        return;
    }
#endif
    const wide::U128 product = wide::multiply(a, b);
    high = product.high;
    rotated_low = std::rotl(product.low, 1);
}

// The 64 leading bits of the product of two normal significands, which
// lies in [2^126, 2^128), rounded to nearest. It takes the product's high
// half and its low half rotated left by one place, for a low half that is
// not exactly 2^63 (rotated, 1: the caller's tie, below). When the result's
// leading bit is the product's bit 127 it adds 1 to `sign_exponent`, the
// exponent's increase; when it is bit 126 it leaves it.
//
// Both places are rounded side by side and the right one taken last, so
// that the choice waits on no rounding:
// - at 127, high is kept and low dropped. With low not exactly half, to
//   nearest is to add low's top bit, the rotated half's last bit. The
//   product is at most (2^64 - 1)^2, so high is at most 2^64 - 2 and this
//   never carries out.
// - at 126, the kept bits are 2 high + low's top bit, and the increment is
//   whether the dropped bits, low << 1, with the last kept bit added, exceed
//   half (2^63): that sum is the rotated half, compared. The sum high +
//   (high + low's top bit) + increment then carries out of 64 bits exactly
//   when the leading bit is at 127 (high's top bit) or when rounding at 126
//   carried up to 2^127, which needs high = 2^63 - 1 and low's top bit set,
//   so that the place-127 rounding, 2^63, is the result then too. That one
//   carry chooses the result and raises the exponent.
// Without branches on the data: whether the product reaches 2, and whether
// it rounds up, have no pattern a branch could learn. On x86-64 the carry
// goes straight into a conditional move and into the exponent, which
// compilers do not do for the same C++; other targets, the portable build
// and constant evaluation use the C++.
constexpr std::uint64_t round_product_to_nearest(std::uint64_t high, std::uint64_t rotated_low,
                                                 std::uint32_t& sign_exponent) {
#if defined(POTENCIA_X86_64_ASM)
    if (!std::is_constant_evaluated()) {
        std::uint64_t rounded = high;
        std::uint64_t rounded_at_top = high;
        // bt copies low's top bit into the carry; the rotated half exceeds
        // 2^63 when adding 2^63 - 1 to it carries. The result stays in rdx,
        // where mul left high, so that high is copied once (rounded_at_top).
        __asm__(
            "bt $0, %[rotated]\n\t"
            "adc $0, %[at_top]\n\t"
            "add %[half_less_one], %[rotated]\n\t"
            "adc %[at_top], %[rounded]\n\t"
            "cmovc %[at_top], %[rounded]\n\t"
            "adc $0, %[sign_exponent]"
            : [rounded] "+d"(rounded), [at_top] "+&r"(rounded_at_top), [rotated] "+r"(rotated_low),
              [sign_exponent] "+r"(sign_exponent)
            : [half_less_one] "r"(kIntegerBit - 1)
            : "cc");
        return rounded;
    }
#endif
    const std::uint64_t rounded_at_top = high + (rotated_low & 1);
    const auto up_below = static_cast<std::uint64_t>(rotated_low > kIntegerBit);
    // rounded_at_top reaches 2^64 - 1 only for high = 2^64 - 2 with low's top
    // bit set, beyond (2^64 - 1)^2, so the addend does not wrap.
    const std::uint64_t addend = rounded_at_top + up_below;
    const std::uint64_t rounded_below = high + addend;
    const auto carried = static_cast<std::uint64_t>(rounded_below < high);
    sign_exponent += static_cast<std::uint32_t>(carried);
    const std::uint64_t mask = 0 - carried;
    return (rounded_at_top & mask) | (rounded_below & ~mask);
}
}  // namespace detail

// The product of two normal values at 64 bits to nearest, for operands
// whose biased exponents sum, less the bias, to 1 to 0x7FFD: no result is
// then subnormal or beyond the range, even after rounding (which moves the
// exponent up by one at most). It is multiply's own case, and a constant
// expression, so that tables of products can be made by the compiler.
constexpr Extended multiply_normal_to_nearest(Extended a, Extended b) {
    // The sign and the exponent as one 16-bit sum: the fields, whose sum
    // less the bias (plus the rounding's 1) fits in 15 bits, add below bit
    // 15, where the two signs add to their exclusive or, the carry falling
    // out of the 16 bits.
    std::uint32_t sign_exponent = std::uint32_t{a.sign_exponent} + b.sign_exponent - kExponentBias;
    std::uint64_t high = 0;
    std::uint64_t rotated_low = 0;
    detail::multiply_rotating_low(a.significand, b.significand, high, rotated_low);
    std::uint64_t rounded = 0;
    if (rotated_low == 1) [[unlikely]] {
        // Exactly half of the top place: at 127 a tie, which goes to the
        // even neighbour (high is at most 2^64 - 2, so that does not carry
        // out); at 126 nothing is dropped.
        const std::uint64_t carried = high >> 63;
        sign_exponent += static_cast<std::uint32_t>(carried);
        rounded = carried != 0 ? high + (high & 1) : (high << 1) | 1;
    } else {
        rounded = detail::round_product_to_nearest(high, rotated_low, sign_exponent);
    }
    return {static_cast<std::uint16_t>(sign_exponent), rounded};
}

// Finite, nonzero and normal: the operands that need no special handling.
constexpr bool both_normal(Extended a, Extended b) {
    // A field from 1 to 0x7FFE, as one unsigned comparison each.
    const unsigned ea = static_cast<unsigned>(a.biased_exponent()) - 1;
    const unsigned eb = static_cast<unsigned>(b.biased_exponent()) - 1;
    return ea < kLargestFiniteField && eb < kLargestFiniteField && (a.significand & b.significand & kIntegerBit) != 0;
}

// Numeric comparisons; a NaN compares unordered, so both give false.
bool is_less(Extended a, Extended b);
inline bool is_greater(Extended a, Extended b) { return is_less(b, a); }
bool is_unordered(Extended a, Extended b);

// The product of two binary64 values as fmul followed by fst m64 gives it:
// rounded at the current precision, then to binary64. It is the power
// loop's every step, so its common case is inline.
//
// Where double arithmetic is evaluated in binary64 itself (not in wider
// registers, as on the x87), the host's product, rounded once to nearest,
// is that result at the program's own setting (64 bits, to nearest) unless
// the first rounding, to 64 bits, lands on a midpoint of binary64's grid:
// rounding twice differs from rounding once only then. Both operands must
// be normal, and the product normal from 2^-1021 up and finite, so that
// both roundings cut where the host's does. Every other case, and the few
// that may meet a midpoint, take multiply_to_double_exact.
double multiply_to_double_exact(double a, double b);

#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
#define POTENCIA_HOST_BINARY64 1
#endif

inline bool at_own_setting() { return x87::detail::at_own_setting; }

// A normal binary64 value from 2^-1021 up, of either sign: a biased
// exponent from 2 to 0x7FE, tested on the bits without the sign.
inline bool is_normal_from_twice_least(double value) {
    const std::uint64_t unsigned_bits = std::bit_cast<std::uint64_t>(value) << 1;
    return unsigned_bits - (std::uint64_t{2} << 53) < (std::uint64_t{0x7FD} << 53);
}

// For normal operands: whether rounding their exact product to 64 bits may
// land on a midpoint of binary64's grid. It can only when the eleven bits
// below binary64's last bit, in the 64 it keeps, are 0x3FF or 0x400; their
// middle nine bits are then all ones or all zeros. Those are bits 42 to 50
// of the significands' product wherever binary64's last bit falls (bit 52
// or 53), and they depend only on the product of the fraction fields: the
// implicit bits add multiples of 2^52, and so do the sign and exponent
// fields, so the product of the whole encodings modulo 2^64 serves. Adding
// 2^42 leaves bits 43 to 50 all zero in exactly those two cases: nine ones
// carry out past bit 50, nine zeros become 1. About one product in 256
// passes.
inline bool first_rounding_may_reach_a_midpoint(double a, double b) {
    const std::uint64_t low = std::bit_cast<std::uint64_t>(a) * std::bit_cast<std::uint64_t>(b);
    return ((low + (std::uint64_t{1} << 42)) & (std::uint64_t{0xFF} << 43)) == 0;
}

inline double multiply_to_double(double a, double b) {
#if defined(POTENCIA_HOST_BINARY64)
    constexpr std::uint64_t kExponentField = 0x7FF0000000000000u;
    const double product = a * b;
    if (at_own_setting() && is_normal_from_twice_least(product) &&
        (std::bit_cast<std::uint64_t>(a) & kExponentField) != 0 &&
        (std::bit_cast<std::uint64_t>(b) & kExponentField) != 0 && !first_rounding_may_reach_a_midpoint(a, b)) {
        return product;
    }
#endif
    return multiply_to_double_exact(a, b);
}

namespace detail {
// The numerator: d * 2^63 when d >= v (halved), else d * 2^64. Whether a
// dividend halves has no pattern a branch could learn; on x86-64 the choice
// is one comparison and two conditional moves, which compilers make a
// branch for the same C++.
constexpr wide::U128 numerator_of(std::uint64_t dividend, std::uint64_t divisor) {
#if defined(POTENCIA_X86_64_ASM)
    if (!std::is_constant_evaluated()) {
        std::uint64_t high = dividend;
        std::uint64_t low = 0;
        __asm__(
            "cmp %[divisor], %[dividend]\n\t"
            "cmovae %[halved_high], %[high]\n\t"
            "cmovae %[halved_low], %[low]"
            : [high] "+&r"(high), [low] "+&r"(low)
            : [dividend] "r"(dividend), [divisor] "r"(divisor), [halved_high] "r"(dividend >> 1),
              [halved_low] "r"(dividend << 63)
            : "cc");
        return {high, low};
    }
#endif
    return dividend >= divisor ? wide::U128{dividend >> 1, dividend << 63} : wide::U128{dividend, 0};
}

// The two ways to divide a 128-bit numerator by a significand above its
// high word, each giving the quotient and storing the remainder: one
// division instruction where the host has one, or two products and a
// correction by the divisor's reciprocal, known in advance (usable at
// compile time).
struct DivideByInstruction {
    std::uint64_t operator()(wide::U128 numerator, std::uint64_t divisor, std::uint64_t& remainder) const {
        return wide::divide(numerator, divisor, remainder);
    }
};
struct DivideByReciprocal {
    std::uint64_t reciprocal;
    constexpr std::uint64_t operator()(wide::U128 numerator, std::uint64_t divisor, std::uint64_t& remainder) const {
        return wide::divide_by_reciprocal(numerator, divisor, reciprocal, remainder);
    }
};

// The quotient of two normal values at 64 bits to nearest, for operands
// whose biased exponents differ, plus the bias, by 2 to 0x7FFE: no result
// is then subnormal or beyond the range. `divide_significands(numerator,
// divisor, remainder)` is one exact 128/64 division. The significands'
// quotient d / v lies in (1/2, 2): a dividend at least the divisor is
// halved first, so that the 64-bit quotient q of N = d * 2^63 (halved) or
// d * 2^64 has its top bit set; its remainder r rounds it up when 2r > v,
// that is when r > floor(v / 2), which waits on r alone.
// Nothing else can happen at 64 bits:
// - no tie: 2r = v would make 2N = (2q + 1) v, but 2N has at least 64
//   factors of 2 and (2q + 1) v at most 63;
// - no carry out of q: that needs N / v >= 2^64 - 1/2, so d > 2v - 1 when
//   halved (then d >= 2v >= 2^64) and d > v - 1/2 otherwise (then d >= v,
//   which is halved).
template <typename DivideSignificands>
[[gnu::always_inline]] constexpr Extended quotient_normal_to_nearest(Extended a, Extended b,
                                                                     DivideSignificands divide_significands) {
    const std::uint64_t dividend = a.significand;
    const std::uint64_t divisor = b.significand;
    const bool halved = dividend >= divisor;
    const wide::U128 numerator = numerator_of(dividend, divisor);
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = divide_significands(numerator, divisor, remainder);
    const auto up = static_cast<std::uint64_t>(remainder > divisor >> 1);
    const int biased = a.biased_exponent() - b.biased_exponent() + kExponentBias - static_cast<int>(!halved);
    const auto sign = static_cast<std::uint16_t>((a.sign_exponent ^ b.sign_exponent) & 0x8000);
    return {static_cast<std::uint16_t>(sign | biased), quotient + up};
}
}  // namespace detail

// The divide's own case, by a known reciprocal or by one division.
constexpr Extended divide_normal_to_nearest(Extended a, Extended b, std::uint64_t reciprocal) {
    return detail::quotient_normal_to_nearest(a, b, detail::DivideByReciprocal{reciprocal});
}
inline Extended divide_normal_to_nearest(Extended a, Extended b) {
    return detail::quotient_normal_to_nearest(a, b, detail::DivideByInstruction{});
}

namespace detail {
// Keeps the compiler from folding `value` into the expressions that use it:
// it reassociated x + (y_high + increment) into (x + y_high) + increment,
// which puts two steps after x instead of one and keeps x + y_high alive
// for a rare path.
constexpr void keep_apart(std::uint64_t& value) {
#if defined(__GNUC__)
    if (!std::is_constant_evaluated()) __asm__("" : "+r"(value));
#else
    (void)value;
#endif
}

// The sum a + b: a's sign and exponent moved by `places` (the leading
// bit's move) on `significand`, or general(a, b) where that leaves the
// normal range.
template <typename General>
[[gnu::always_inline]] constexpr Extended moved_from(Extended a, Extended b, int places, std::uint64_t significand,
                                                     General general) {
    const int biased = a.biased_exponent() + places;
    if (biased < 1 || biased > kLargestFiniteField) return general(a, b);
    return {static_cast<std::uint16_t>(a.sign_exponent + places), significand};
}

// add_normal_to_nearest's work once |a| >= |b|. Inlined at both of its
// calls, so that neither order meets the other's values at a join, where
// compilers passed the exponents through memory. Where the leading bit
// stays in place the sum takes a's sign and exponent unchanged, which a
// normal a keeps in range: the common paths test no range and pack no
// fields.
template <typename General>
[[gnu::always_inline]] constexpr Extended add_ordered_normal_to_nearest(Extended a, Extended b, General general) {
    const auto distance = static_cast<unsigned>(a.biased_exponent() - b.biased_exponent());
    const std::uint64_t x = a.significand;
    const std::uint64_t y = b.significand;
    if (distance >= 64) [[unlikely]] {
        // From 66 places down, y is below a quarter of x's last place: the
        // sum rounds to x, and so does the difference (at x's binade's
        // bottom, y is below half a last place of the binade under it).
        if (distance >= 66) return a;
        return general(a, b);
    }
    const std::uint64_t y_high = y >> distance;
    // y << (64 - distance), 0 at distance 0; 63 - distance is distance ^ 63.
    const std::uint64_t y_low = (y << 1) << (distance ^ 63);
    // Rounding to nearest adds 1 when the dropped bits exceed half a last
    // place; only exactly half, a tie, needs the kept bits' parity. What is
    // dropped comes from y and the distance alone, so the increment is known
    // before x arrives, and on the common paths the rounded result is one
    // step from x.
    if (((a.sign_exponent ^ b.sign_exponent) & 0x8000) == 0) {
        // y_high plus the increment does not wrap: at distance 0 nothing is
        // dropped, and at any other y_high is below 2^63.
        std::uint64_t addend = y_high + static_cast<std::uint64_t>(y_low > kIntegerBit);
        keep_apart(addend);
        std::uint64_t rounded = x + addend;
        if (rounded < x) [[unlikely]] {
            const std::uint64_t kept = x + y_high;
            if (kept < x) {
                // The sum carried out: one place right. y_low's last bit is
                // clear (y moved at most 63 places), so nothing falls off.
                const std::uint64_t dropped = (kept << 63) | (y_low >> 1);
                const std::uint64_t shifted = (kept >> 1) | kIntegerBit;
                return moved_from(a, b, 1, shifted + nearest_even_increment(shifted, dropped), general);
            }
            // Only rounding carried: 2^64 - 1 rounded up.
            return moved_from(a, b, 1, kIntegerBit, general);
        }
        if (y_low == kIntegerBit) [[unlikely]] {
            // A tie goes to the even neighbour, 2^64 for 2^64 - 1.
            rounded += rounded & 1;
            if (rounded == 0) return moved_from(a, b, 1, kIntegerBit, general);
        }
        return {a.sign_exponent, rounded};
    }
    // |a| >= |b|, so (x, 0) - (y_high, y_low) never borrows out.
    const std::uint64_t kept = x - y_high - static_cast<std::uint64_t>(y_low != 0);
    const std::uint64_t dropped = 0 - y_low;
    if ((kept & kIntegerBit) != 0) {
        // Rounding up cannot carry out: kept = 2^64 - 1 needs x = 2^64 - 1
        // with nothing taken away, and then nothing is dropped either.
        std::uint64_t rounded = kept + static_cast<std::uint64_t>(dropped > kIntegerBit);
        if (dropped == kIntegerBit) [[unlikely]] {
            rounded += kept & 1;  // a tie: to the even neighbour
        }
        return {a.sign_exponent, rounded};
    }
    if ((kept & (kIntegerBit >> 1)) != 0) {
        // The common loss of one leading bit: dropped's top bit moves into
        // kept, and is then its last bit, which the increment needs.
        const std::uint64_t last = dropped >> 63;
        const std::uint64_t rounded = (kept << 1) + (last + nearest_even_increment(last, dropped << 1));
        // 2^64 - 1 rounded up wraps to 0: the leading bit is back in place.
        if (rounded == 0) [[unlikely]]
            return {a.sign_exponent, kIntegerBit};
        return moved_from(a, b, -1, rounded, general);
    }
    // More, which only distances 0 and 1 can lose: dropped is then 0 or
    // 2^63, and moves whole into kept, so the result is exact. A difference
    // that kept no bit of x's word is left to the general path.
    if (kept == 0) return general(a, b);
    const int shift = std::countl_zero(kept);  // 2 to 63
    return moved_from(a, b, -shift, (kept << shift) | (dropped >> (64 - shift)), general);
}
}  // namespace detail

// The sum of two normal values at 64 bits to nearest, where it is normal
// and the operands' exponents lie within 63 of each other or 66 or more
// apart; every other case (a zero, subnormal or overflowing sum, a
// difference that cancels all of the larger operand's bits, distances 64
// and 65) returns general(a, b), the general path's sum, in either order
// (normal operands sum alike in both). Calling it where a case is found,
// rather than marking the result for the caller to test, lets the common
// paths end at their result. It branches: the order, the signs and the
// place of the leading bit decide which few steps run, and a chain of sums
// meets one pattern of them again and again, where a prediction takes the
// choice off the dependent path.
template <typename General>
[[gnu::always_inline]] constexpr Extended add_normal_to_nearest(Extended a, Extended b, General general) {
    if (b.biased_exponent() > a.biased_exponent() ||
        (b.biased_exponent() == a.biased_exponent() && b.significand > a.significand)) {
        return detail::add_ordered_normal_to_nearest(b, a, general);
    }
    return detail::add_ordered_normal_to_nearest(a, b, general);
}

namespace detail {
// Every operand and setting (extended.cpp). The multiply's and the add's
// are cold for the compiler: at the program's own setting they take only
// the rare operands, and the compiler would otherwise prepare their
// arguments on the own case's path.
[[gnu::cold]] Extended add_general(Extended a, Extended b);
[[gnu::cold]] Extended multiply_general(Extended a, Extended b);
// A reciprocal of 0 stands for none known.
Extended divide_general(Extended a, Extended b, std::uint64_t reciprocal);
double narrow_to_double_general(Extended a);
}  // namespace detail

inline Extended multiply(Extended a, Extended b) {
    if (both_normal(a, b) && at_own_setting()) {
        // The product's biased exponent before rounding is this or one more.
        const int biased = a.biased_exponent() + b.biased_exponent() - kExponentBias;
        if (biased >= 1 && biased < kLargestFiniteField) return multiply_normal_to_nearest(a, b);
    }
    return detail::multiply_general(a, b);
}

// Always inline, and its own case too: compilers otherwise called either
// one out of line in some loops, which nearly doubled a chain of sums.
[[gnu::always_inline]] inline Extended add(Extended a, Extended b) {
    // No captures: a closure holding the operands was stored on every sum's
    // path.
    const auto general = [](Extended x, Extended y) { return detail::add_general(x, y); };
    if (both_normal(a, b) && at_own_setting()) return add_normal_to_nearest(a, b, general);
    return general(a, b);
}

inline Extended divide(Extended a, Extended b) {
    if (both_normal(a, b) && at_own_setting()) {
        // The quotient's biased exponent is this or one less.
        const int biased = a.biased_exponent() - b.biased_exponent() + kExponentBias;
        if (biased >= 2 && biased <= kLargestFiniteField) return divide_normal_to_nearest(a, b);
    }
    return detail::divide_general(a, b, 0);
}

// The same quotient as divide(a, b) for a normal divisor whose
// significand's reciprocal is known in advance: wide::reciprocal(
// b.significand), or 0 for not known (a reciprocal is never 0). Two
// products and a correction instead of a division.
inline Extended divide(Extended a, Extended b, std::uint64_t reciprocal) {
    if (reciprocal != 0 && both_normal(a, b) && at_own_setting()) {
        // The quotient's biased exponent is this or one less.
        const int biased = a.biased_exponent() - b.biased_exponent() + kExponentBias;
        if (biased >= 2 && biased <= kLargestFiniteField) return divide_normal_to_nearest(a, b, reciprocal);
    }
    return detail::divide_general(a, b, reciprocal);
}

// To binary64 as fst m64 stores it. Inline: to nearest, for a normal
// operand with an exponent from -1022 to 1023, binary64's normal range; a
// carry at 1023 gives the field 0x7FF with a zero fraction, the infinity
// that overflow gives when rounding to nearest.
inline double narrow_to_double(Extended a) {
    const int exponent = a.biased_exponent() - kExponentBias;
    if ((x87::control_word() & x87::kRoundingMask) == x87::kRoundNearest && (a.significand & kIntegerBit) != 0 &&
        exponent >= -1022 && exponent <= 1023) {
        const std::uint64_t sign = a.is_negative() ? std::uint64_t{1} << 63 : 0;
        std::uint64_t kept = a.significand >> 11;  // 53 bits, the integer bit at bit 52
        const std::uint64_t tail = a.significand & 0x7FF;
        kept += static_cast<std::uint64_t>(tail > 0x400) | (static_cast<std::uint64_t>(tail == 0x400) & kept & 1);
        // The field holds exponent + 1023; kept's integer bit, added at bit
        // 52, supplies the 1. A carry into bit 53 adds one more, which is the
        // exponent's increase.
        return std::bit_cast<double>(sign + (static_cast<std::uint64_t>(exponent + 1022) << 52) + kept);
    }
    return detail::narrow_to_double_general(a);
}

}  // namespace potencia
