#include "rendering.h"

#include <bit>
#include <cstdint>

#include "extended/extended.h"
#include "powers_of_ten.h"

namespace potencia {
namespace {

constexpr std::uint64_t kTenReciprocal = wide::reciprocal(kTen.significand);

struct Digits {
    char digit[6];
    int position;  // the value is 0.ddddd * 10^position: 10^(position - 1) <= value < 10^position
};

Digits generate_digits(Extended v) {
    // A first estimate of the position from the binary exponent e and the
    // seven fraction bits t below the integer bit, v in [2^e (1 + t/128),
    // 2^e (1 + (t+1)/128)): log10(v) is about (19728 e + 154 t) / 65536,
    // rounded up. 19728 / 65536 is log10(2) less 4.6e-6 (at most 0.005 over
    // binary64's exponents, -1074 to 1023); 154 t / 65536 runs just below the
    // chord of log10(1 + t/128), which lies below the curve by up to 0.026;
    // the seven bits leave up to log10(129/128) = 0.0034 unseen. So the sum
    // lies within 0.035 of log10(v), the estimate is the position or one off
    // either way (a test checks every binade and interval), and after scaling
    // by 10^(6 - estimate) one step by ten, up or down, brings v into
    // [10^5, 10^6].
    const int exponent = v.biased_exponent() - kExponentBias;
    const int top_bits = static_cast<int>((v.significand >> 56) & 0x7F);
    const std::int32_t estimate = 19728 * exponent + 154 * top_bits;
    int position = (estimate + 65535) >> 16;  // rounded up, also for negative values

    const int scale = 6 - position;  // from -303 to 329 for binary64 values
    if (scale > 0) v = multiply(v, power_of_ten_from_binary_powers(scale).value);
    if (scale < 0) {
        const auto [power, reciprocal] = power_of_ten_from_binary_powers(-scale);
        v = divide(v, power, reciprocal);
    }

    if (is_greater(v, kMillion)) {
        ++position;
        v = divide(v, kTen, kTenReciprocal);
    } else if (is_less(v, kHundredThousand)) {
        --position;
        v = multiply(v, kTen);
    }
    std::uint64_t whole = integer_value(round_to_integer(v));
    if (whole == 1000000) {  // rounding carried into a seventh digit
        ++position;
        whole = 100000;
    }
    Digits digits{};
    digits.position = position;
    for (int i = 5; i >= 0; --i) {
        digits.digit[i] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    }
    return digits;
}

std::size_t copy(const char* from, char* to) {
    std::size_t length = 0;
    for (; from[length] != '\0'; ++length) to[length] = from[length];
    return length;
}

}  // namespace

std::size_t render(double value, char* text) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const std::uint64_t magnitude = bits & 0x7FFFFFFFFFFFFFFFu;
    if (magnitude == 0x7FF0000000000000u) return copy(negative ? "-INF" : "+INF", text);
    if (magnitude > 0x7FF0000000000000u) return copy(negative ? "-NAN" : "+NAN", text);
    if (magnitude == 0) return copy("0", text);

    const Digits digits = generate_digits(extended_from_double(std::bit_cast<double>(magnitude)));
    std::size_t length = 0;
    if (negative) text[length++] = '-';
    int significant = 6;  // digits left after trailing zeros are removed
    while (digits.digit[significant - 1] == '0') --significant;
    const int position = digits.position;
    if (position < -3 || position > 6) {
        text[length++] = digits.digit[0];
        if (significant > 1) {
            text[length++] = '.';
            for (int i = 1; i < significant; ++i) text[length++] = digits.digit[i];
        }
        text[length++] = 'e';
        int exponent = position - 1;
        text[length++] = exponent < 0 ? '-' : '+';
        if (exponent < 0) exponent = -exponent;
        if (exponent >= 100) text[length++] = static_cast<char>('0' + exponent / 100);
        text[length++] = static_cast<char>('0' + exponent / 10 % 10);
        text[length++] = static_cast<char>('0' + exponent % 10);
    } else if (position <= 0) {
        text[length++] = '0';
        text[length++] = '.';
        for (int i = 0; i < -position; ++i) text[length++] = '0';
        for (int i = 0; i < significant; ++i) text[length++] = digits.digit[i];
    } else {
        // The digits before the point always stand, zeros included; the fraction loses its trailing zeros.
        for (int i = 0; i < position; ++i) text[length++] = digits.digit[i];
        if (significant > position) {
            text[length++] = '.';
            for (int i = position; i < significant; ++i) text[length++] = digits.digit[i];
        }
    }
    return length;
}

OutputStream& operator<<(OutputStream& out, double value) {
    char text[kMaxRenderedLength];
    out.write(text, render(value, text));
    return out;
}

}  // namespace potencia
