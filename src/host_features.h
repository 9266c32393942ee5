// What the host offers the program, detected in one place; the rest of the
// program tests these macros, never the compiler's own.
#pragma once

#include <cfloat>

// GCC's inline assembly (GCC and Clang), for the x86-64 pieces below and
// for an empty statement that the compiler must take as opaque.
#if defined(__GNUC__)
#define POTENCIA_GNU_ASM 1
#endif

// The compiler's 128-bit integer, and on x86-64 (GCC or Clang) the inline
// assembly of the 80-bit unit: one divq for a 128/64 division, the
// product's rounding, the quotient's numerator. POTENCIA_PORTABLE_WIDE
// switches all of these off, so that the portable C++ runs, and is proven
// against the x87, on a host that has them.
#if defined(__SIZEOF_INT128__) && !defined(POTENCIA_PORTABLE_WIDE)
#define POTENCIA_WIDE_NATIVE 1
#if (defined(__x86_64__) || defined(_M_X64)) && defined(POTENCIA_GNU_ASM)
#define POTENCIA_X86_64_ASM 1
#endif
#endif

// double arithmetic evaluated in binary64 itself, not in wider registers
// as on the x87: a product of two doubles is then rounded once, to binary64.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
#define POTENCIA_HOST_BINARY64 1
#endif

// SSE2's 16-byte integer compares, for the console's scan of white space.
#if defined(__SSE2__)
#define POTENCIA_SSE2 1
#endif
