/*
 * Holds each thread's control word and its flag, both initialised from one constant so they agree.
 */
#include "extended/control_word.h"

namespace potencia::x87::detail {

thread_local constinit std::uint16_t control_word = kInitialControlWord;
thread_local constinit bool at_64_bits_to_nearest = selects_64_bits_to_nearest(kInitialControlWord);

}  // namespace potencia::x87::detail
