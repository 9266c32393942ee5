// The input stream's 32-byte scans: whether a block of bytes is all white
// space or all decimal digits. The portable code, eight bytes to a word, is
// always compiled; SSE2 is used where it exists. Both give the same answers,
// and the tests hold both to the same table on every host that has them.
#pragma once

#include <cstdint>
#include <cstring>

#include "host_features.h"

#if defined(POTENCIA_SSE2)
#include <emmintrin.h>
#endif

namespace potencia::byte_scan {

namespace portable {

// The white space bytes (9 to 13 and 32) of an eight-byte word, as its
// bytes' top bits, on every byte at once: with the top bits cleared, adding
// 0x77 sets a byte's top bit exactly when it is 9 or more and adding 0x72
// when it is 14 or more (no byte below 0x80 carries into the next); a byte
// equal to 0x20 leaves no bit after the exclusive or. A byte with its top
// bit set is never white space. The same in either byte order.
inline std::uint64_t white_space_bytes(const char* bytes) {
    constexpr std::uint64_t kTop = 0x8080808080808080u, kLow = 0x7F7F7F7F7F7F7F7Fu;
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    const std::uint64_t low = word & kLow;
    const std::uint64_t from_9 = low + 0x7777777777777777u;
    const std::uint64_t from_14 = low + 0x7272727272727272u;
    const std::uint64_t blank = low ^ 0x2020202020202020u;
    const std::uint64_t not_blank = (blank + kLow) | blank;
    return ((from_9 & ~from_14) | ~not_blank) & ~word & kTop;
}

// Whether all 32 bytes at `bytes` are white space (is_white_space).
inline bool all_white_space(const char* bytes) {
    constexpr std::uint64_t kTop = 0x8080808080808080u;
    return (white_space_bytes(bytes) & white_space_bytes(bytes + 8) & white_space_bytes(bytes + 16) &
            white_space_bytes(bytes + 24)) == kTop;
}

// Whether all 32 bytes at `bytes` are decimal digits: each byte must be 0x30
// to 0x39, so its high nibble is 3 before and after adding 6.
inline bool all_digits(const char* bytes) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u, kThrees = 0x3030303030303030u;
    constexpr std::uint64_t kSixes = 0x0606060606060606u;
    std::uint64_t words[4];
    std::memcpy(words, bytes, 32);
    std::uint64_t wrong = 0;
    for (const std::uint64_t word : words) wrong |= ((word & kHigh) ^ kThrees) | (((word + kSixes) & kHigh) ^ kThrees);
    return wrong == 0;
}

}  // namespace portable

#if defined(POTENCIA_SSE2)
namespace sse2 {

// Whether all 32 bytes at `bytes` are white space (9 to 13 or 32), sixteen
// at a time: a byte less 9 is at most 4, unsigned, exactly for 9 to 13.
inline bool all_white_space(const char* bytes) {
    const auto white = [](const char* at) {
        const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i from_nine = _mm_sub_epi8(value, _mm_set1_epi8(9));
        const __m128i in_range = _mm_cmpeq_epi8(_mm_min_epu8(from_nine, _mm_set1_epi8(4)), from_nine);
        return _mm_or_si128(in_range, _mm_cmpeq_epi8(value, _mm_set1_epi8(' ')));
    };
    return _mm_movemask_epi8(_mm_and_si128(white(bytes), white(bytes + 16))) == 0xFFFF;
}

// Whether all 32 bytes at `bytes` are decimal digits: a byte less '0' is at
// most 9, unsigned.
inline bool all_digits(const char* bytes) {
    const auto digit = [](const char* at) {
        const __m128i from_zero =
            _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_set1_epi8('0'));
        return _mm_cmpeq_epi8(_mm_min_epu8(from_zero, _mm_set1_epi8(9)), from_zero);
    };
    return _mm_movemask_epi8(_mm_and_si128(digit(bytes), digit(bytes + 16))) == 0xFFFF;
}

}  // namespace sse2
#endif

inline bool all_white_space(const char* bytes) {
#if defined(POTENCIA_SSE2)
    return sse2::all_white_space(bytes);
#else
    return portable::all_white_space(bytes);
#endif
}

inline bool all_digits(const char* bytes) {
#if defined(POTENCIA_SSE2)
    return sse2::all_digits(bytes);
#else
    return portable::all_digits(bytes);
#endif
}

}  // namespace potencia::byte_scan
