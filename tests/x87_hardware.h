// The x87 unit itself, for comparing the software arithmetic with it bit for
// bit. Each helper loads the given control word, does one instruction on
// 80-bit memory operands and restores the previous word. x86 hosts only.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define POTENCIA_HAVE_X87 1

#include <cstdint>
#include <cstring>

#include "extended.h"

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

inline Extended binary(Op op, Extended a, Extended b, std::uint16_t control_word) {
    long double x = to_long_double(a);
    long double y = to_long_double(b);
    long double result;
    std::uint16_t saved;
    // st(0) = x, st(1) = y; the non-popping forms with %st as destination
    // compute st(0) = st(0) op st(1) unambiguously.
    switch (op) {
        case Op::multiply:
            __asm__ volatile(
                "fnstcw %[saved]\n\tfldcw %[cw]\n\tfldt %[y]\n\tfldt %[x]\n\t"
                "fmul %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\tfnclex\n\tfldcw %[saved]"
                : [r] "=m"(result), [saved] "=m"(saved)
                : [x] "m"(x), [y] "m"(y), [cw] "m"(control_word));
            break;
        case Op::divide:
            __asm__ volatile(
                "fnstcw %[saved]\n\tfldcw %[cw]\n\tfldt %[y]\n\tfldt %[x]\n\t"
                "fdiv %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\tfnclex\n\tfldcw %[saved]"
                : [r] "=m"(result), [saved] "=m"(saved)
                : [x] "m"(x), [y] "m"(y), [cw] "m"(control_word));
            break;
        case Op::add:
            __asm__ volatile(
                "fnstcw %[saved]\n\tfldcw %[cw]\n\tfldt %[y]\n\tfldt %[x]\n\t"
                "fadd %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\tfnclex\n\tfldcw %[saved]"
                : [r] "=m"(result), [saved] "=m"(saved)
                : [x] "m"(x), [y] "m"(y), [cw] "m"(control_word));
            break;
    }
    return from_long_double(result);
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
