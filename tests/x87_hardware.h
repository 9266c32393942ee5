// The x87 unit itself, for comparing the software arithmetic with it bit for
// bit. Each helper loads the given control word, does one instruction on
// 80-bit memory operands and restores the previous word. x86 hosts only.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define POTENCIA_HAVE_X87 1

#include <cstdint>
#include <cstring>

#include "extended/extended.h"

namespace potencia::x87_hardware {

static_assert(sizeof(long double) >= 10, "long double must be the x87 format here");

inline long double to_long_double(Extended value) {
    long double result = 0;
    std::memcpy(&result, &value.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&result) + 8, &value.sign_exponent, 2);
    return result;
}

inline Extended from_long_double(long double value) {
    Extended result{};
    std::memcpy(&result.significand, &value, 8);
    std::memcpy(&result.sign_exponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return result;
}

enum class Op { multiply, divide, add };

// st(0) = x, st(1) = y; the non-popping form with %st as destination
// computes st(0) = st(0) op st(1) unambiguously.
#define POTENCIA_X87_BINARY(instruction)                                                        \
    __asm__ volatile("fnstcw %[saved]\n\tfldcw %[cw]\n\tfldt %[y]\n\tfldt %[x]\n\t" instruction \
                     " %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\tfnclex\n\tfldcw %[saved]" \
                     : [r] "=m"(result), [saved] "=m"(saved)                                    \
                     : [x] "m"(x), [y] "m"(y), [cw] "m"(control_word))

inline Extended binary(Op op, Extended a, Extended b, std::uint16_t control_word) {
    long double x = to_long_double(a);
    long double y = to_long_double(b);
    long double result;
    std::uint16_t saved;
    switch (op) {
        case Op::multiply: POTENCIA_X87_BINARY("fmul"); break;
        case Op::divide: POTENCIA_X87_BINARY("fdiv"); break;
        case Op::add: POTENCIA_X87_BINARY("fadd"); break;
    }
    return from_long_double(result);
}

#undef POTENCIA_X87_BINARY

// The power loop's product: two binary64 loads (each quiets a signaling
// NaN, as the software's widening does), fmulp, a binary64 store.
inline std::uint64_t multiply_to_double_bits(std::uint64_t a, std::uint64_t b, std::uint16_t control_word) {
    std::uint64_t result;
    std::uint16_t saved;
    __asm__ volatile(
        "fnstcw %[saved]\n\tfldcw %[cw]\n\tfldl %[a]\n\tfldl %[b]\n\tfmulp\n\tfstpl %[r]\n\tfnclex\n\tfldcw %[saved]"
        : [r] "=m"(result), [saved] "=m"(saved)
        : [a] "m"(a), [b] "m"(b), [cw] "m"(control_word));
    return result;
}

inline Extended round_to_integer(Extended a, std::uint16_t control_word) {
    long double x = to_long_double(a);
    long double result;
    std::uint16_t saved;
    __asm__ volatile("fnstcw %[saved]\n\tfldcw %[cw]\n\tfldt %[x]\n\tfrndint\n\tfstpt %[r]\n\tfnclex\n\tfldcw %[saved]"
                     : [r] "=m"(result), [saved] "=m"(saved)
                     : [x] "m"(x), [cw] "m"(control_word));
    return from_long_double(result);
}

inline std::uint64_t narrow_to_double_bits(Extended a, std::uint16_t control_word) {
    long double x = to_long_double(a);
    std::uint64_t result;
    std::uint16_t saved;
    __asm__ volatile("fnstcw %[saved]\n\tfldcw %[cw]\n\tfldt %[x]\n\tfstpl %[r]\n\tfnclex\n\tfldcw %[saved]"
                     : [r] "=m"(result), [saved] "=m"(saved)
                     : [x] "m"(x), [cw] "m"(control_word));
    return result;
}

inline Extended widen_double(std::uint64_t bits, std::uint16_t control_word) {
    long double result;
    std::uint16_t saved;
    __asm__ volatile("fnstcw %[saved]\n\tfldcw %[cw]\n\tfldl %[x]\n\tfstpt %[r]\n\tfnclex\n\tfldcw %[saved]"
                     : [r] "=m"(result), [saved] "=m"(saved)
                     : [x] "m"(bits), [cw] "m"(control_word));
    return from_long_double(result);
}

// Compare as the x87 does (fucomi): -1 less, 0 equal, 1 greater, 2 unordered.
inline int compare(Extended a, Extended b) {
    const long double x = to_long_double(a);
    const long double y = to_long_double(b);
    if (x < y) return -1;
    if (x > y) return 1;
    if (x == y) return 0;
    return 2;
}

}  // namespace potencia::x87_hardware

#endif
