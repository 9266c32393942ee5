#include "reading.h"

#include <string_view>

#include "extended/extended.h"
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

int hex_value(int c) {
    if (is_decimal_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// While an integer is at most this, ten times it plus a digit is still
// exact with `bits` significand bits: (2^bits - 1 - 9) / 10.
constexpr std::uint64_t exact_fold_limit(int bits) { return ((~std::uint64_t{0} >> (64 - bits)) - 9) / 10; }

// The most digits that always fold exactly with `bits` significand bits:
// the integer before the last of them is at most 10^(digits - 1) - 1, which
// must not exceed exact_fold_limit (7 digits at 24 bits, 15 at 53, 19 at 64).
constexpr std::size_t exact_fold_digits(int bits) {
    std::size_t digits = 1;
    for (std::uint64_t before_last = 9; before_last <= exact_fold_limit(bits); before_last = before_last * 10 + 9)
        ++digits;
    return digits;
}

// The mantissa's digits, folded one at a time: value = round(round(value *
// 10) + digit). While the value is a whole number that the precision in
// force holds exactly, those steps round nothing and a 64-bit integer gives
// their bits (the tests hold it to them); from then on the 80-bit steps
// take over.
class Accumulator {
public:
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
    std::uint64_t fast_limit_ = at_precision_in_force<exact_fold_limit>();
    bool in_integer_ = true;
    Extended value_{};
};

// The one pass's mantissa: every digit folded into the 64-bit integer with
// no test. With at most exact_fold_digits digits every step was exact; the
// read leaves a longer mantissa (even one that folds exactly, after leading
// zeros) to the stream read and its accumulator.
struct IntegerFold {
    std::uint64_t integer = 0;
    bool fold(int digit) {
        integer = integer * 10 + static_cast<unsigned>(digit);
        return true;
    }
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

double narrow_clamped(Extended value) {
    // Below the largest binary64's binade no value can exceed it: the comparisons are not needed.
    if (value.biased_exponent() < kLargestDouble.biased_exponent()) return narrow_to_double(value);
    if (is_greater(value, kLargestDouble)) return narrow_to_double(kLargestDouble);
    if (is_less(value, negate(kLargestDouble))) return narrow_to_double(negate(kLargestDouble));
    return narrow_to_double(value);
}

// The value the read gives for its mantissa, scale and sign.
double real_value(Extended mantissa, std::int64_t scale, bool negative) {
    // The fast path at 64 bits, to nearest (the setting start-up loads): the power is exact
    // (the squaring loop's result too) and one product or quotient rounds.
    // A quotient by at most 10^27 cannot leave the range; a product beyond
    // it is an infinity here, where the general path below makes the
    // largest binary64 at once, and the clamped narrowing gives that too.
    if (scale >= -kLargestExactPowerOfTen && scale <= kLargestExactPowerOfTen && !mantissa.is_zero() &&
        x87::at_64_bits_to_nearest()) {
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

// The two sources of a number's characters, for the grammar below: the
// input stream itself, and its buffered bytes read in place. Each gives the
// current character (peek) and consumes it (advance); consumes a run of
// digits and tells its length (skip_digits); and hands a run of digits to a
// callable, which may refuse one (take_digits).

// A run of digits as take_digits leaves it: the character that ended it,
// left unread, and how many digits it took, counted in 64 bits also where
// size_t has 32: a run of zeros can be longer than 2^32.
struct DigitRun {
    int stop;
    std::uint64_t length;
};

// Hands each decimal digit from the current character on to `take`, and
// consumes it, until a character that is no digit or a digit that `take`
// refuses (that one is left unread; kEnd at the end of input). The digits
// are scanned in the buffer itself, the position written back once per
// run: a run of digits is the read's main work.
template <typename Take>
DigitRun take_digits(InputStream& in, Take take) {
    std::uint64_t length = 0;
    for (;;) {
        const std::string_view bytes = in.buffered();
        for (std::size_t used = 0; used < bytes.size(); ++used) {
            const int c = static_cast<unsigned char>(bytes[used]);
            if (!is_decimal_digit(c) || !take(c - '0')) {
                in.consume(used);
                return {c, length + used};
            }
        }
        in.consume(bytes.size());
        length += bytes.size();
        if (const int c = in.peek(); !is_decimal_digit(c)) return {c, length};  // peek refills an empty buffer
    }
}

// The buffered bytes, up to the last one and without it: a number is only
// known to end inside the buffer where a byte follows it there. The last
// byte reads as kBeyond, which continues no number.
class BufferedText {
public:
    static constexpr int kBeyond = -2;

    explicit BufferedText(std::string_view bytes)
        : first_(bytes.data()), at_(first_), last_(first_ + (bytes.empty() ? 0 : bytes.size() - 1)) {}

    [[nodiscard]] int peek() const { return at_ < last_ ? static_cast<unsigned char>(*at_) : kBeyond; }
    void advance() { ++at_; }
    std::uint64_t skip_digits() {
        const char* const start = at_;
        while (is_decimal_digit(peek())) ++at_;
        return static_cast<std::uint64_t>(at_ - start);
    }
    template <typename Take>
    DigitRun take_digits(Take take) {
        const char* const start = at_;
        for (; at_ < last_; ++at_) {
            const int c = static_cast<unsigned char>(*at_);
            if (!is_decimal_digit(c) || !take(c - '0')) return {c, static_cast<std::size_t>(at_ - start)};
        }
        return {kBeyond, static_cast<std::size_t>(at_ - start)};
    }
    // How many bytes were consumed.
    [[nodiscard]] std::size_t used() const { return static_cast<std::size_t>(at_ - first_); }

private:
    const char* first_;
    const char* at_;
    const char* last_;
};

template <typename Take>
DigitRun take_digits(BufferedText& text, Take take) {
    return text.take_digits(take);
}

// An optional "+" or "-" at c; true for "-". Leaves c at the next character.
template <typename Text>
bool take_sign(Text& text, int& c) {
    if (c != '+' && c != '-') return false;
    const bool negative = c == '-';
    text.advance();
    c = text.peek();
    return negative;
}

// What the real-number grammar found: the character it stopped at, left
// unread; whether the text is a number; its sign; its scale, the power of
// ten by which the mantissa's digits, taken as a whole number, are to be
// multiplied (no input length can make it wrap); and how many digits the
// mantissa has, leading zeros and dropped digits included.
struct RealText {
    int stop;
    bool accepted = false;
    bool negative = false;
    std::int64_t scale = 0;
    std::uint64_t digits = 0;
};

// The real-number grammar, for both reads: an optional sign; digits with at
// most one point among them and at least one digit; optionally "e" or "E",
// an optional sign and at least one digit. The mantissa's digits go to
// `mantissa.fold`, in order. Once it refuses one (it is full), the rest are
// consumed and only counted, each integer digit for one power of ten.
template <typename Text, typename Mantissa>
[[gnu::always_inline]] inline RealText scan_real(Text& text, Mantissa& mantissa) {
    const auto fold = [&](int digit) { return mantissa.fold(digit); };
    int c = text.peek();
    const bool negative = take_sign(text, c);
    std::int64_t scale = 0;
    DigitRun run = take_digits(text, fold);
    std::uint64_t digits = run.length;
    c = run.stop;
    const bool full = is_decimal_digit(c);
    if (full) {
        const std::uint64_t dropped = text.skip_digits();
        digits += dropped;
        scale += static_cast<std::int64_t>(dropped);
        c = text.peek();
    }
    if (c == '.') {
        text.advance();
        c = text.peek();
        if (!full) {
            run = take_digits(text, fold);
            digits += run.length;
            scale -= static_cast<std::int64_t>(run.length);
            c = run.stop;
        }
        if (is_decimal_digit(c)) {
            digits += text.skip_digits();  // dropped fraction digits count for nothing
            c = text.peek();
        }
    }
    if (digits == 0) return {c};
    if (c == 'e' || c == 'E') {
        text.advance();
        c = text.peek();
        const bool exponent_negative = take_sign(text, c);
        if (!is_decimal_digit(c)) return {c};
        std::int64_t exponent = 0;
        c = take_digits(text, [&](int digit) {
                if (exponent < kExponentDigitLimit) exponent = exponent * 10 + digit;
                return true;
            }).stop;
        scale += exponent_negative ? -exponent : exponent;
    }
    return {c, true, negative, scale, digits};
}

// The common text in one pass over the buffered bytes: a number that ends
// inside the buffer, before its last byte, with a mantissa short enough to
// fold exactly into the 64-bit integer. It gives what the stream read below
// gives for such a text; for every other text it returns false having
// consumed nothing, and that read starts.
bool read_plain_real(InputStream& in, double& x) {
    BufferedText text(in.buffered());
    IntegerFold mantissa;
    const RealText found = scan_real(text, mantissa);
    if (!found.accepted || found.stop == BufferedText::kBeyond ||
        found.digits > at_precision_in_force<exact_fold_digits>())
        return false;
    in.consume(text.used());
    x = real_value(extended_from_uint(mantissa.integer), found.scale, found.negative);
    return true;
}

// Any text, from the stream: where the one pass does not apply. Kept out of
// the read's own body, whose common path stays small.
[[gnu::noinline]] void read_any_real(InputStream& in, double& x) {
    Accumulator mantissa;
    const RealText found = scan_real(in, mantissa);
    if (!found.accepted) {
        in.fail_at(found.stop);
        return;
    }
    x = real_value(mantissa.value(), found.scale, found.negative);
}

}  // namespace

InputStream& read_real(InputStream& in, double& x) {
    if (in.begin_read() && !read_plain_real(in, x)) read_any_real(in, x);
    return in;
}

InputStream& read_whole(InputStream& in, std::int32_t& n) {
    if (!in.begin_read()) return in;
    int c = in.peek();
    const bool negative = take_sign(in, c);
    std::uint32_t value = 0;  // wraps modulo 2^32, as a 32-bit integer read does
    if (c != '0') {
        if (!is_decimal_digit(c)) {
            in.fail_at(c);
            return in;
        }
        for (; is_decimal_digit(c); c = in.peek()) {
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
