#include "rendering.h"

#include <bit>
#include <cstdint>

#include "extended.h"

namespace potencia {
namespace {

// 10^0 to 10^7, exact.
constexpr Extended kSmallPowers[8] = {
    {0x3FFF, 0x8000000000000000u}, {0x4002, 0xA000000000000000u}, {0x4005, 0xC800000000000000u},
    {0x4008, 0xFA00000000000000u}, {0x400C, 0x9C40000000000000u}, {0x400F, 0xC350000000000000u},
    {0x4012, 0xF424000000000000u}, {0x4016, 0x9896800000000000u},
};

// 10^(2^k) for k = 3 to 12: 10^8 and 10^16 exact, the others the nearest 80-bit value.
constexpr Extended kLargePowers[10] = {
    {0x4019, 0xBEBC200000000000u},  // 10^8
    {0x4034, 0x8E1BC9BF04000000u},  // 10^16
    {0x4069, 0x9DC5ADA82B70B59Eu},  // 10^32
    {0x40D3, 0xC2781F49FFCFA6D5u},  // 10^64
    {0x41A8, 0x93BA47C980E98CE0u},  // 10^128
    {0x4351, 0xAA7EEBFB9DF9DE8Eu},  // 10^256
    {0x46A3, 0xE319A0AEA60E91C7u},  // 10^512
    {0x4D48, 0xC976758681750C17u},  // 10^1024
    {0x5A92, 0x9E8B3B5DC53D5DE5u},  // 10^2048
    {0x7525, 0xC46052028A20979Bu},  // 10^4096
};

constexpr Extended kTen = kSmallPowers[1];
constexpr Extended kHundredThousand = kSmallPowers[5];
constexpr Extended kMillion = kSmallPowers[6];

// 10^s for s from 0 to 4932: the exact 10^(s mod 8), then one rounded
// product per set bit from bit 3 upward.
Extended power_of_ten(int s) {
    Extended power = kSmallPowers[s & 7];
    for (int k = 3; k <= 12; ++k) {
        if ((s >> k & 1) != 0) power = multiply(power, kLargePowers[k - 3]);
    }
    return power;
}

struct Digits {
    char digit[6];
    int position;  // D: the value is 0.d1d2d3d4d5d6 * 10^D
};

Digits generate_digits(Extended v) {
    // First estimate of D from the binary exponent and the top seven
    // fraction bits: 19728 / 65536 and 154 / 65536 approximate log10(2)
    // and its share per 1/128 of a binade.
    const int exponent = v.biased_exponent() - 16383;
    const int top_bits = static_cast<int>((v.significand >> 56) & 0x7F);
    const std::int32_t estimate = 19728 * exponent + 154 * top_bits;
    int position = (estimate + 65535) >> 16;  // rounded up, also for negative values

    const int scale = 6 - position;
    if (scale > 0) v = multiply(v, power_of_ten(scale));
    if (scale < 0) v = divide(v, power_of_ten(-scale));

    if (is_greater(v, kMillion)) {
        ++position;
        v = divide(v, kTen);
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
        // The first D digits always stand, zeros included; the fraction loses its trailing zeros.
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
