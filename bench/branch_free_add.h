// The add without branches on its operands' values, for the benchmarks only
// (x86-64): the other side of the program's add, which branches on the
// signs, on a sum's carry and on a difference's leading bit. On new operands
// with mixed signs those branches have no pattern and mispredict; this form
// has none, and shows what that costs instead: more instructions, and one
// long dependent path through the ordering, the alignment, the sum, the
// leading bit's count, the shift and the rounding. It is written in
// assembly, with the instructions the program may use, so that its flags
// and selections take the fewest instructions and no register spills.
//
// Its bits are the program's add's. For the cases it does not form
// (operands that are not both normal, another setting, exponents 64 or more
// apart, a difference whose high word cancels to 0 or 1, a result out of
// range) it calls that add, behind branches that new operands of close
// exponents never take.
#pragma once

#include <cstdint>

#include "extended/extended.h"

#if defined(__x86_64__)

namespace potencia::bench {

// The program's add, out of line: inlined, its branches would crowd the
// registers of the path around it.
[[gnu::noinline, gnu::cold]] inline Extended add_called(Extended a, Extended b) { return add(a, b); }

[[gnu::always_inline]] inline Extended add_without_branches(Extended a, Extended b) {
    if (!(both_normal(a, b) && x87::at_64_bits_to_nearest())) [[unlikely]]
        return add_called(a, b);
    std::uint64_t x = a.significand, y = b.significand;
    std::uint64_t x_sign_exponent = a.sign_exponent, y_sign_exponent = b.sign_exponent;
    std::uint64_t exponent, rare, count, t, high, low, flip;
    // x, y become the larger and the smaller magnitude, then the rounded
    // significand in y; exponent is the result's; rare is the distance, or
    // all ones where the high word cancels to 0 or 1.
    __asm__(
        // The exponent fields, their distance both ways, and the order.
        "mov %[xs], %[exponent]\n\t"
        "and $0x7FFF, %[exponent]\n\t"
        "mov %[ys], %[t]\n\t"
        "and $0x7FFF, %[t]\n\t"
        "mov %[exponent], %[count]\n\t"
        "sub %[t], %[count]\n\t"
        "mov %[count], %[flip]\n\t"
        "neg %[flip]\n\t"
        "cmp %[y], %[x]\n\t"
        "mov %[exponent], %[high]\n\t"
        "sbb %[t], %[high]\n\t"  // carry: (exponent, x) < (t, y), so swap
        "cmovc %[flip], %[count]\n\t"
        "cmovc %[t], %[exponent]\n\t"
        "mov %[x], %[high]\n\t"
        "cmovc %[y], %[x]\n\t"
        "cmovc %[high], %[y]\n\t"
        "mov %[xs], %[high]\n\t"
        "cmovc %[ys], %[xs]\n\t"
        "mov %[count], %[rare]\n\t"
        // ys becomes 1 for a difference (the signs differ in either
        // order), flip its mask.
        "xor %[high], %[ys]\n\t"
        "shr $15, %[ys]\n\t"
        "and $1, %[ys]\n\t"
        "mov %[ys], %[flip]\n\t"
        "neg %[flip]\n\t"
        // y moved right by the distance as (high, low), complemented for a
        // difference, and added to x: x + ~y + 1 is x - y in two words.
        "mov %[y], %[high]\n\t"
        "shr %%cl, %[high]\n\t"
        "lea (%[y],%[y]), %[low]\n\t"
        "xor $63, %%ecx\n\t"
        "shl %%cl, %[low]\n\t"
        "xor %[flip], %[high]\n\t"
        "xor %[flip], %[low]\n\t"
        "add %[ys], %[low]\n\t"
        "adc %[x], %[high]\n\t"
        // A difference of |x| >= |y| always carries out; a carry left after
        // the xor is a sum's, which moves the result one place right.
        "sbb %[ys], %[ys]\n\t"
        "xor %[flip], %[ys]\n\t"
        "cmp $2, %[high]\n\t"
        "sbb %[t], %[t]\n\t"
        "or %[t], %[rare]\n\t"
        // Moved left by its leading zeros: kept in y, dropped in x.
        "mov %[high], %[t]\n\t"
        "or $1, %[t]\n\t"
        "bsr %[t], %[t]\n\t"
        "xor $63, %[t]\n\t"
        "mov %[t], %%rcx\n\t"
        "mov %[low], %[x]\n\t"
        "shl %%cl, %[x]\n\t"
        "mov %[high], %[y]\n\t"
        "shl %%cl, %[y]\n\t"
        "xor $63, %%ecx\n\t"
        "shr $1, %[low]\n\t"
        "mov %[low], %[flip]\n\t"
        "shr %%cl, %[flip]\n\t"
        "or %[flip], %[y]\n\t"
        // Moved one place right: kept in high, dropped in low.
        "mov %[high], %[flip]\n\t"
        "shl $63, %[flip]\n\t"
        "or %[flip], %[low]\n\t"
        "shr $1, %[high]\n\t"
        "bts $63, %[high]\n\t"
        "lea 1(%[exponent]), %[flip]\n\t"
        "sub %[t], %[exponent]\n\t"
        "test %[ys], %[ys]\n\t"
        "cmovnz %[high], %[y]\n\t"
        "cmovnz %[low], %[x]\n\t"
        "cmovnz %[flip], %[exponent]\n\t"
        // To nearest, ties to even: up where the dropped word is above
        // half a last place less the kept word's last bit. A carry out
        // leaves the kept word 0: the next binade's first value.
        "mov %[y], %[t]\n\t"
        "and $1, %[t]\n\t"
        "movabs $0x8000000000000000, %[low]\n\t"
        "sub %[t], %[low]\n\t"
        "cmp %[x], %[low]\n\t"
        "adc $0, %[y]\n\t"
        "sbb %[t], %[t]\n\t"
        "adc $0, %[exponent]\n\t"
        "shl $63, %[t]\n\t"
        "or %[t], %[y]"
        : [x] "+r"(x), [y] "+r"(y), [xs] "+r"(x_sign_exponent), [ys] "+r"(y_sign_exponent), [exponent] "=&r"(exponent),
          [rare] "=&r"(rare), [count] "=&c"(count), [t] "=&r"(t), [high] "=&r"(high), [low] "=&r"(low),
          [flip] "=&r"(flip)
        :
        : "cc");
    if (((rare >> 6) | static_cast<std::uint64_t>(exponent - 1 >= kLargestFiniteField)) != 0) [[unlikely]]
        return add_called(a, b);
    return {static_cast<std::uint16_t>((x_sign_exponent & 0x8000) | exponent), y};
}

}  // namespace potencia::bench

#endif
