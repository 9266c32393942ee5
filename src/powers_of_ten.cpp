#include "powers_of_ten.h"

#include <array>
#include <bit>
#include <cstddef>
#include <utility>

namespace potencia {
namespace {

// The squaring loop with the given product: square-and-multiply from the
// lowest bit of k.
template <typename Multiply>
constexpr Extended squaring_loop(std::int32_t k, Multiply multiply_by) {
    Extended power = kOne;
    Extended square = kTen;
    while (k > 0) {
        if ((k & 1) != 0) power = multiply_by(square, power);
        k /= 2;
        if (k > 0) square = multiply_by(square, square);
    }
    return power;
}

// The loop at 64 bits, to nearest (the setting start-up loads), as a
// constant expression: every square and product of it is normal and far
// inside the range, so multiply gives multiply_normal_to_nearest's bits.
constexpr Extended squaring_loop_at_64_bits_to_nearest(int k) { return squaring_loop(k, multiply_normal_to_nearest); }

template <std::size_t... K>
constexpr std::array<PowerOfTen, sizeof...(K)> powers_at_64_bits_to_nearest(std::index_sequence<K...>) {
    return {detail::with_reciprocal(squaring_loop_at_64_bits_to_nearest(static_cast<int>(K)))...};
}

// The loop's results up to 10^400, made by the compiler: the scales of
// every text whose value binary64 can hold (down to 10^-343 with 20
// significant digits, up to 10^308) and some beyond; larger ones take the
// loop.
constexpr int kLargestTabledPower = 400;
constexpr auto kPowersAt64BitsToNearest =
    powers_at_64_bits_to_nearest(std::make_index_sequence<kLargestTabledPower + 1>());

// 10^(2^b) for b = 3 to 8: 10^8 and 10^16 exact, the others the nearest 80-bit value.
constexpr Extended kBinaryPowers[] = {
    {0x4019, 0xBEBC200000000000u},  // 10^8
    {0x4034, 0x8E1BC9BF04000000u},  // 10^16
    {0x4069, 0x9DC5ADA82B70B59Eu},  // 10^32
    {0x40D3, 0xC2781F49FFCFA6D5u},  // 10^64
    {0x41A8, 0x93BA47C980E98CE0u},  // 10^128
    {0x4351, 0xAA7EEBFB9DF9DE8Eu},  // 10^256
};

// The rendering's rule with the given product.
template <typename Multiply>
constexpr Extended binary_powers_rule(int s, Multiply multiply_by) {
    Extended power = kExactPowersOfTen[static_cast<std::size_t>(s & 7)].value;
    for (int b = 3; b <= 8; ++b) {
        if ((s >> b & 1) != 0) power = multiply_by(power, kBinaryPowers[b - 3]);
    }
    return power;
}

template <std::size_t... S>
constexpr std::array<PowerOfTen, sizeof...(S)> rendering_powers_at_64_bits_to_nearest(std::index_sequence<S...>) {
    return {detail::with_reciprocal(binary_powers_rule(static_cast<int>(S), multiply_normal_to_nearest))...};
}

// The rule's every result at 64 bits, to nearest, made by the
// compiler (its products are normal and far inside the range).
constexpr auto kRenderingPowersAt64BitsToNearest =
    rendering_powers_at_64_bits_to_nearest(std::make_index_sequence<512>());

}  // namespace

PowerOfTen power_of_ten_by_squaring(std::int32_t k) {
    if (k <= kLargestTabledPower && x87::at_64_bits_to_nearest())
        return kPowersAt64BitsToNearest[static_cast<std::size_t>(k)];
    // Every square and product the loop forms is 10^j with j <= k: exact
    // while 10^k is.
    if (k <= at_precision_in_force<largest_exact_power_of_ten>()) return kExactPowersOfTen[static_cast<std::size_t>(k)];
    return {power_of_ten_by_squaring_loop(k), 0};
}

Extended power_of_ten_by_squaring_loop(std::int32_t k) {
    return squaring_loop(k, [](Extended a, Extended b) { return multiply(a, b); });
}

PowerOfTen power_of_ten_from_binary_powers(int s) {
    if (x87::at_64_bits_to_nearest()) return kRenderingPowersAt64BitsToNearest[static_cast<std::size_t>(s)];
    return {binary_powers_rule(s, [](Extended a, Extended b) { return multiply(a, b); }), 0};
}

Extended power_of_ten_from_binary_powers_by_products(int s) {
    return binary_powers_rule(s, [](Extended a, Extended b) { return multiply(a, b); });
}

}  // namespace potencia
