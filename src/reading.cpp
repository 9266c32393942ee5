#include "reading.h"

#include <string_view>

#include "extended.h"
#include "powers_of_ten.h"

namespace potencia {
namespace {

// 10^-2466, the nearest 80-bit value: half the format's decimal range, so
// that a very small scale is applied in two parts that each stay in range.
constexpr Extended kTenToMinus2466{0x1FFF, 0x8B9DA28954454685u};
constexpr std::int32_t kHalfDecimalRange = 2466;  // 4932 / 2
// The largest finite 80-bit value, about 1.18973e4932.
constexpr Extended kLargestExtended{0x7FFE, 0xFFFFFFFFFFFFFFFFu};
// The largest finite binary64 value, 1.7976931348623157e308: what a
// magnitude beyond binary64 reads as.
constexpr Extended kLargestDouble{0x43FE, 0xFFFFFFFFFFFFF800u};

// The exponent part's digits are taken while the exponent is below 49320
// (later ones are consumed and ignored), so it stays at most 493199; the
// scale is then held within +-493200 (100 times the decimal range). Both
// bounds lie far beyond every scale that still changes the value: from
// 4933 up every nonzero mantissa (a whole number, at least 1) reads as the
// largest binary64, and below -7397 (-4931 - 2466) as zero. They only keep
// the sums within 32 bits however many digits come.
constexpr std::int64_t kExponentDigitLimit = 49320;
constexpr std::int64_t kScaleLimit = 493200;

bool is_decimal(int c) { return c >= '0' && c <= '9'; }

int hex_value(int c) {
    if (is_decimal(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The mantissa's digits, folded one at a time: value = round(round(value *
// 10) + digit). While the value is a whole number that the current
// precision holds exactly, a 64-bit integer does the same work without
// rounding (a fast path that gives the 80-bit steps' bits, which the tests
// hold it to); from then on the 80-bit steps take over.
// While an integer is at most this, ten times it plus a digit is still
// exact with `bits` significand bits: (2^bits - 1 - 9) / 10.
constexpr std::uint64_t exact_fold_limit(int bits) { return ((~std::uint64_t{0} >> (64 - bits)) - 9) / 10; }

class Accumulator {
public:
    Accumulator() : fast_limit_(at_precision_in_force<exact_fold_limit>()) {}

    // False when the fold would leave the 80-bit range: the digit is dropped.
    bool fold(int digit) {
        if (in_integer_ && integer_ <= fast_limit_) {
            integer_ = integer_ * 10 + static_cast<unsigned>(digit);
            return true;
        }
        if (in_integer_) {
            in_integer_ = false;
            value_ = extended_from_uint(integer_);
        }
        const Extended scaled = multiply(value_, kTen);
        if (scaled.is_infinity()) return false;
        value_ = add(scaled, extended_from_uint(static_cast<unsigned>(digit)));
        return true;
    }

    [[nodiscard]] Extended value() const { return in_integer_ ? extended_from_uint(integer_) : value_; }

private:
    std::uint64_t integer_ = 0;
    std::uint64_t fast_limit_;
    bool in_integer_ = true;
    Extended value_{};
};

// The mantissa (a whole number) times 10^scale in 80-bit arithmetic: one
// rounded product or quotient by the power of ten, which must itself be
// finite (|scale| <= 4932).
Extended scale_mantissa(Extended mantissa, std::int32_t scale) {
    // From 10^-4931 down the divisor would come within a decade of the
    // largest power: a first factor of 10^-2466 takes half of the scale.
    constexpr std::int32_t kSmallestDirectScale = 1 - kLargestDecimalExponent;  // -4931
    if (scale <= kSmallestDirectScale) {
        mantissa = multiply(mantissa, kTenToMinus2466);
        scale += kHalfDecimalRange;
    }
    // Still beyond: the value is below 10^4933 * 10^-2466 * 10^-4932, far
    // below binary64's least subnormal.
    if (scale < kSmallestDirectScale) return Extended{};
    // A zero mantissa stays zero however large its scale.
    if (scale > kLargestDecimalExponent) return mantissa.is_zero() ? Extended{} : kLargestDouble;
    if (scale == 0) return mantissa;
    const auto [power, reciprocal] = power_of_ten_by_squaring(scale < 0 ? -scale : scale);
    if (scale < 0) return divide(mantissa, power, reciprocal);
    // Beyond the range when the power exceeds the largest value over the
    // mantissa. That needs the exponents (unbiased, p and a) to sum past
    // 16381: below, power < 2^(p+1) <= 2^(16382-a), while the quotient is
    // at least 2^(16383-a) less a rounding, so the division is not needed.
    const int exponents = power.biased_exponent() + mantissa.biased_exponent() - 2 * kExponentBias;
    if (exponents > 16381 && is_greater(mantissa, kOne) && is_greater(power, divide(kLargestExtended, mantissa)))
        return kLargestDouble;
    return multiply(power, mantissa);
}

// Hands each decimal digit from the current character on to `take`, and
// consumes it, until a character that is no digit or a digit that `take`
// refuses (that one is left unread); returns that character, kEnd at the end
// of input. The digits are scanned in the buffer itself, the position
// written back once per run: a run of digits is the read's main work.
template <typename Take>
int take_digits(InputStream& in, Take take) {
    for (;;) {
        const std::string_view bytes = in.buffered();
        for (std::size_t used = 0; used < bytes.size(); ++used) {
            const int c = static_cast<unsigned char>(bytes[used]);
            if (!is_decimal(c) || !take(c - '0')) {
                in.consume(used);
                return c;
            }
        }
        in.consume(bytes.size());
        if (const int c = in.peek(); !is_decimal(c)) return c;  // peek refills an empty buffer
    }
}

// An optional "+" or "-" at c; true for "-". Leaves c at the next character.
bool consume_sign(InputStream& in, int& c) {
    if (c != '+' && c != '-') return false;
    const bool negative = c == '-';
    in.advance();
    c = in.peek();
    return negative;
}

double narrow_clamped(Extended value) {
    // Below the largest binary64's binade no value can exceed it: the comparisons are not needed.
    if (value.biased_exponent() < kLargestDouble.biased_exponent()) return narrow_to_double(value);
    if (is_greater(value, kLargestDouble)) return narrow_to_double(kLargestDouble);
    if (is_less(value, negate(kLargestDouble))) return narrow_to_double(negate(kLargestDouble));
    return narrow_to_double(value);
}

// The value the read gives for its mantissa, scale and sign.
double real_value(Extended mantissa, std::int64_t scale, bool negative) {
    // The common case at the program's own setting: the power is exact
    // (the squaring loop's result too) and one product or quotient rounds.
    // A quotient by at most 10^27 cannot leave the range; a product beyond
    // it is an infinity here, where the general path below makes the
    // largest binary64 at once, and the clamped narrowing gives that too.
    if (scale >= -kLargestExactPowerOfTen && scale <= kLargestExactPowerOfTen && !mantissa.is_zero() &&
        at_own_setting()) {
        const PowerOfTen power = kExactPowersOfTen[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
        const Extended value =
            scale < 0 ? divide(mantissa, power.value, power.reciprocal) : multiply(power.value, mantissa);
        return narrow_clamped(negative ? negate(value) : value);
    }
    if (scale > kScaleLimit) scale = kScaleLimit;
    if (scale < -kScaleLimit) scale = -kScaleLimit;
    Extended value = scale_mantissa(mantissa, static_cast<std::int32_t>(scale));
    if (negative) value = negate(value);
    return narrow_clamped(value);
}

// Folds the digits from p into `integer` as the read does, stopping at the
// first non-digit or at `last` (some byte must follow the text). Whether
// every step was exact is decided once, after the runs
// (fast_fold_is_exact): the integer may wrap meanwhile, but is then not used.
void fold_digit_run(const char*& p, const char* last, std::uint64_t& integer) {
    for (; p < last; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9) break;
        integer = integer * 10 + digit;
    }
}

// The most digits that always fold exactly with `bits` significand bits:
// the integer before the last of them is at most 10^(digits - 1) - 1, which
// must not exceed exact_fold_limit (7 digits at 24 bits, 15 at 53, 19 at 64).
constexpr std::size_t exact_fold_digits(int bits) {
    std::size_t digits = 1;
    for (std::uint64_t before_last = 9; before_last <= exact_fold_limit(bits); before_last = before_last * 10 + 9)
        ++digits;
    return digits;
}

// Whether the digits from `first` to `last`, a point among them skipped,
// fold exactly: the integer is at most exact_fold_limit before each step.
// Only texts with more digits than exact_fold_digits need the test.
bool fast_fold_is_exact(const char* first, const char* last) {
    const std::uint64_t limit = at_precision_in_force<exact_fold_limit>();
    std::uint64_t integer = 0;
    for (const char* p = first; p < last; ++p) {
        if (*p == '.') continue;
        if (integer > limit) return false;
        integer = integer * 10 + static_cast<unsigned>(*p - '0');
    }
    return true;
}

// The common text in one pass over the buffered bytes: an optional sign,
// digits, optionally a point and digits, optionally an exponent part, all
// in the buffer together with the byte that ends them, and every mantissa
// digit folding exactly into the 64-bit integer. It gives what the
// character-at-a-time read below gives for such a text; for every other
// text it returns false having consumed nothing, and that read starts.
bool read_plain_real(InputStream& in, double& x) {
    const std::string_view bytes = in.buffered();
    const char* const end = bytes.data() + bytes.size();
    const char* p = bytes.data();
    const auto digit_at = [&](const char* at) { return at + 1 < end && is_decimal(static_cast<unsigned char>(*at)); };
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    std::uint64_t integer = 0;
    std::int64_t scale = 0;
    const char* const first_digit = p;
    fold_digit_run(p, end - 1, integer);
    auto digits = static_cast<std::size_t>(p - first_digit);
    if (p + 1 < end && *p == '.') {
        const char* const first_fraction = ++p;
        fold_digit_run(p, end - 1, integer);
        scale = first_fraction - p;
        digits += static_cast<std::size_t>(p - first_fraction);
    }
    if (digits == 0 || p + 1 >= end) return false;
    if (digits > at_precision_in_force<exact_fold_digits>() && !fast_fold_is_exact(first_digit, p)) return false;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool exponent_negative = false;
        if (q < end && (*q == '+' || *q == '-')) exponent_negative = *q++ == '-';
        if (!digit_at(q)) return false;  // a failure, or a text that goes on past the buffer
        std::int64_t exponent = 0;
        for (; digit_at(q); ++q) {
            if (exponent < kExponentDigitLimit) exponent = exponent * 10 + (*q - '0');
        }
        if (q + 1 >= end) return false;
        scale += exponent_negative ? -exponent : exponent;
        p = q;
    }
    in.consume(static_cast<std::size_t>(p - bytes.data()));
    x = real_value(extended_from_uint(integer), scale, negative);
    return true;
}

}  // namespace

InputStream& read_real(InputStream& in, double& x) {
    if (!in.begin_read()) return in;
    if (read_plain_real(in, x)) return in;
    int c = in.peek();
    const bool negative = consume_sign(in, c);
    Accumulator mantissa;
    bool dropping = false;   // the accumulator is full: later digits are dropped
    std::int64_t scale = 0;  // the power of ten; no input length can make it wrap
    bool any_digit = is_decimal(c);
    c = take_digits(in, [&](int digit) { return mantissa.fold(digit); });
    if (is_decimal(c)) {
        // The accumulator is full: the rest of the digits only count, each
        // dropped integer digit for one power of ten.
        dropping = true;
        scale += static_cast<std::int64_t>(in.skip_digits());
        c = in.peek();
    }
    if (c == '.') {
        in.advance();
        c = in.peek();
        any_digit = any_digit || is_decimal(c);
        c = take_digits(in, [&](int digit) {
            if (dropping || !mantissa.fold(digit)) return false;
            --scale;
            return true;
        });
        if (is_decimal(c)) {
            in.skip_digits();  // dropped fraction digits count for nothing
            c = in.peek();
        }
    }
    if (!any_digit) {
        in.fail_at(c);
        return in;
    }
    if (c == 'e' || c == 'E') {
        in.advance();
        c = in.peek();
        const bool exponent_negative = consume_sign(in, c);
        if (!is_decimal(c)) {
            in.fail_at(c);
            return in;
        }
        std::int64_t exponent = 0;
        c = take_digits(in, [&](int digit) {
            if (exponent < kExponentDigitLimit) exponent = exponent * 10 + digit;
            return true;
        });
        scale += exponent_negative ? -exponent : exponent;
    }
    x = real_value(mantissa.value(), scale, negative);
    return in;
}

InputStream& read_whole(InputStream& in, std::int32_t& n) {
    if (!in.begin_read()) return in;
    int c = in.peek();
    const bool negative = consume_sign(in, c);
    std::uint32_t value = 0;  // wraps modulo 2^32, as a 32-bit integer read does
    if (c != '0') {
        if (!is_decimal(c)) {
            in.fail_at(c);
            return in;
        }
        for (; is_decimal(c); c = in.peek()) {
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            in.advance();
        }
    } else {
        in.advance();
        c = in.peek();
        if (c == 'x' || c == 'X') {
            in.advance();
            c = in.peek();
            if (hex_value(c) < 0) {
                in.fail_at(c);
                return in;
            }
            for (; hex_value(c) >= 0; c = in.peek()) {
                value = value * 16 + static_cast<std::uint32_t>(hex_value(c));
                in.advance();
            }
        } else {
            for (; c >= '0' && c <= '7'; c = in.peek()) {
                value = value * 8 + static_cast<std::uint32_t>(c - '0');
                in.advance();
            }
        }
    }
    if (negative) value = 0u - value;
    n = static_cast<std::int32_t>(value);
    return in;
}

}  // namespace potencia
