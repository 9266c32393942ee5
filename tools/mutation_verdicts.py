"""The judged survivors of tools/mutate.py, so that a later pass lists only
the mutants nobody has judged yet. Each key is the file, the change (its
column may be left out) and a piece of the original line's text, so that a
verdict still matches after lines move; the value is the verdict and why."""
E = "equivalent"
M = "missing case, added"
S = "caught only by the sanitize preset"
U = "cannot be provoked"
V = {
 ("src/byte_scan.h", "8 -> 9"): (S, "memcpy of 9 bytes into an 8-byte word: a stack overflow with no visible effect in an optimised build; AddressSanitizer should report it in every ConsoleTest (not checked)"),
 ("src/console.cpp", "|| -> &&", "if (failed_ || used_ == 0) return;"): (M, "an empty flush passed a zero-length write on: ConsoleTest.WriteThroughPassesEveryWriteOnAtOnce now counts the writes after it"),
 ("src/console.cpp", "< -> <=", "for (std::size_t run = 1;"): (S, "reads the byte at end_, within the allocation except when the buffer is full (AddressSanitizer then, not checked); a stale blank skipped there is undone by the refill that resets the position"),
 ("src/console.cpp", "1 -> 2", "for (std::size_t run = 1;"): (E, "moves where the 32-byte scan starts within a run of blanks; only speed changes"),
 ("src/console.cpp", "1 -> 0", "for (std::size_t run = 1;"): (E, "as above"),
 ("src/console.cpp", "== -> !=", "if (run == 16) {"): (E, "the 32-byte scan is tried at other places of a run; it only ever skips blanks, so the result is the same"),
 ("src/console.cpp", "16 -> 15", "if (run == 16) {"): (E, "as above"),
 ("src/console.cpp", ">= -> <", "byte_scan::all_white_space"): (S, "a block read past the data: blanks past the end are stale bytes the refill discards, so nothing changes but the read past the allocation, which AddressSanitizer reports in ConsoleTest.AReadSkipsExactlyTheWhiteSpaceBytes (checked by hand for the 31 variant)"),
 ("src/console.cpp", "+ -> - @76", "byte_scan::all_white_space"): (S, "reads before the buffer; AddressSanitizer (not checked)"),
 ("src/console.cpp", "- -> +", "byte_scan::all_white_space"): (S, "block reads past the data as above (not checked)"),
 ("src/console.cpp", "32 -> 31 @36", "byte_scan::all_white_space"): (S, "checked: AddressSanitizer reports the heap-buffer-overflow in ConsoleTest.AReadSkipsExactlyTheWhiteSpaceBytes"),
 ("src/console.cpp", "32 -> 31 @89", "byte_scan::all_white_space"): (E, "steps 31 of 32 known blanks; the next block or the byte loop takes the rest"),
 ("src/console.cpp", ">= -> >", "byte_scan::all_digits"): (E, "the block scan is left one block earlier; the byte loop counts the same digits"),
 ("src/console.cpp", "32 -> 33", "byte_scan::all_digits"): (E, "as above"),
 ("src/console.cpp", "32 -> 31 @76", "byte_scan::all_digits"): (E, "steps 31 of 32 known digits"),
 ("src/console.cpp", "delete statement", "byte_scan::all_digits"): (E, "no block scan: the byte loop alone gives the same count"),
 ("src/console.cpp", "> -> >=", "if (kept > 0) return"): (M, "a request that keeps no byte returned its first raw byte (26 or CR) as a character: ConsoleTest.AByte26EndsTheInputForGoodInWhicheverRequestItComes, '-' then a lone byte 26 and '-' then only CRs (checked)"),
 ("src/console.cpp", "false -> true", "bool input_echoed = false;"): (E, "set at start-up before any use"),
 ("src/console.cpp", "false -> true", "bool output_shown = false;"): (E, "set at start-up before any use"),
 ("src/console.cpp", "false -> true", "bool error_shown = false;"): (E, "set at start-up before any use"),
 ("src/console.cpp", "", "constexpr std::size_t kInputBufferSize"): (E, "buffer size: no output depends on it"),
 ("src/console.cpp", "", "constexpr std::size_t kOutputBufferSize"): (E, "buffer size: no output depends on it (only how a pipe's reader sees it split)"),
 ("src/console.cpp", "delete statement", "output_stream->set_write_through"): (E, "the tie writes everything out before each read and the end writes the rest; the program never waits between them, so no run tells write-through from not"),
 ("src/console.h", "delete statement", "~ByteSource() = default;"): (E, "a protected destructor only forbids deletion through the base at compile time"),
 ("src/console.h", "delete statement", "~ByteSink() = default;"): (E, "as above"),
 ("src/console.h", "0 -> 1", "int error_ = 0;"): (E, "error() is read only once failed() is true, and the refusal sets it"),
 ("src/console.h", "- -> +", "static constexpr int kEnd = -1;"): (M, "byte 1 became the end of input: ReadingTest.RealNumberTable rows \\x01 and \\x7F (checked); kEnd = 0 (NUL) is the golden case fails_shows_nul"),
 ("src/console.h", "0 -> 1", "std::size_t position_ = 0;"): (M, "buffered() of a fresh stream was a huge view: ConsoleTest.TextModeInput checks it is empty (checked); every read refills first, so the program itself cannot tell"),
 ("src/diagnostics.cpp", "- -> +", "const std::size_t room = sizeof text_ - used_;"): (E, "the bound only matters for a message near 192 bytes; the longest is under 100"),
 ("src/diagnostics.cpp", "< -> <=", "const std::size_t count = size < room ? size : room;"): (E, "the same count when size equals room"),
 ("src/diagnostics.cpp", "11 -> 10", "char digits[11];"): (S, "a ten-digit code overruns by its terminator; DialogueTest.TheCausesNoRunHereCanProvoke now shows 2147942405, and AddressSanitizer should report the overrun (not checked; in the optimised build the byte lands unseen)"),
 ("src/diagnostics.cpp", "11 -> 12", "char digits[11];"): (E, "a larger buffer"),
 ("src/diagnostics.cpp", "", "char text_[192] = {};"): (E, "buffer size; no message comes near it"),
 ("src/diagnostics.cpp", "", "char text[7] = {"): (E, "the size, or an initial byte that is always overwritten before the terminator the text needs"),
 ("src/platform_posix.cpp", "0 -> 1", "pollfd request{descriptor, events, 0};"): (E, "revents is written by poll"),
 ("src/platform_posix.cpp", ">= -> >", "if (::poll(&request, 1, -1) >= 0) return true;"): (E, "poll without a timeout never returns 0"),
 ("src/platform_posix.cpp", "1 -> 2", "if (::poll(&request, 1, -1) >= 0) return true;"): (E, "every negative timeout waits without end"),
 ("src/platform_posix.cpp", "!= -> ==", "if (errno != EINTR) return false;"): (U, "poll fails here only when interrupted, and the program installs no handler that could interrupt it"),
 ("src/platform_posix.cpp", "false -> true", "if (errno != EINTR) return false;"): (U, "as above: no failing poll can be provoked"),
 ("src/platform_posix.cpp", "< -> <=", "if (count < 0) {"): (U, "write returns 0 only for a count of 0, which is never asked; no device here returns 0 for more"),
 ("src/platform_posix.cpp", "0 -> 1", "if (count < 0) {"): (U, "as above"),
 ("src/power.cpp", "if negated", "if (is_normal_from_twice_least(host)) [[likely]] {"): (U, "a normal product takes the exact path (same bits); a subnormal one keeps the host's single rounding only where the 53-bit midpoint test says no, which differs from the x87 only when the 64-bit rounding meets a midpoint of the subnormal grid: none in 5*10^7 random subnormal squares; left as a known gap"),
 ("src/power.cpp", "true -> false", "return true;"): (E, "the loop leaves its fast path after a product it kept: the general loop goes on from the same state"),
 ("src/power.cpp", "> -> >=", "auto bits = static_cast<std::uint32_t>(n > 0 ? n : 0);"): (E, "n = 0 gives 0 either way"),
 ("src/power.cpp", "if negated", "if ((bits & 1) != 0 && !product_stays_normal(pot, ter, pot)) [[unlikely]] {"): (E, "leaves the fast path early from the same state; when the product leaves the range the square (never larger in magnitude below the range, never smaller above) leaves it too and the next test stops the fast path"),
 ("src/power.cpp", "delete statement", "ter = multiply_to_double(ter, ter);"): (E, "after pot leaves the range every later product is 0 or an infinity whichever square it meets: below the range ter <= sqrt(pot) <= 2^-510, above it pot is infinite"),
 ("src/power.cpp", "if negated", "if (!product_stays_normal(ter, ter, ter)) [[unlikely]] {"): (E, "the fast path is left early (same state), or goes on with a square out of range, whose next products the host marks out of range and takes exactly"),
 ("src/rendering.cpp", "6 -> 7", "char digit[6];"): (E, "a larger array"),
 ("src/rendering.cpp", "6 -> 5", "char digit[6];"): (S, "the sixth digit lands in the struct's padding; UndefinedBehaviorSanitizer's bounds check should report it (not checked)"),
}
V.update({
 ("src/rendering.cpp", "65535 -> 65534", "int position = (estimate + 65535) >> 16;"): (E, "19728 e + 154 t is always even, so it is never 1 modulo 65536, the one residue where the two roundings differ"),
 ("src/rendering.cpp", "", "text[length++] = exponent < 0 ? '-' : '+';"): (E, "exponent notation is used only for positions below -3 or above 6, so the exponent is never 0"),
 ("src/rendering.cpp", "0 -> 1", "if (exponent < 0) exponent = -exponent;"): (E, "as above: the exponent is never 0, and -0 is 0"),
})
V.update({
    ("src/wide.h", "0 -> 1", "std::uint64_t quotient = 0;"): (E, "the restoring division shifts the quotient 64 times, so its first value is shifted out"),
    ("src/wide.h", "0 -> 1", "std::uint64_t remainder = 0;"): (E, "the remainder is only written by the division"),
    ("src/wide.h", "> -> >=", "rest > estimate.low"): (E, "the remainder candidate never equals the estimate's low word (Moller and Granlund's analysis; none in 10^8 random and near-multiple dividends)"),
})
V.update({
    ("src/byte_scan.h", "32 -> 33", "std::memcpy(words, bytes, 32);"): (S, "one byte past the words on the stack, and one past the block; AddressSanitizer should report it (not checked)"),
    ("src/console.cpp", "< -> <=", "const std::size_t chunk = size < capacity_ - used_"): (E, "the same chunk when the size equals the room"),
    ("src/console.cpp", "++ -> --", "for (std::size_t run = 1;"): (E, "the run count never reaches 16, so the 32-byte scan is never tried; the byte loop skips the same blanks"),
    ("src/console.cpp", "16 -> 17", "if (run == 16) {"): (E, "the 32-byte scan starts one byte later; only speed changes"),
    ("src/console.cpp", "if negated", "if (run == 16) {"): (E, "the 32-byte scan is tried at every other place of a run; it only ever skips blanks"),
    ("src/console.cpp", ">= -> >", "byte_scan::all_white_space"): (E, "the block scan stops one block earlier; the byte loop skips the rest"),
    ("src/console.cpp", "32 -> 33 @36", "byte_scan::all_white_space"): (E, "as above"),
    ("src/console.cpp", "delete statement", "byte_scan::all_white_space"): (E, "no block scan: the byte loop alone skips the same blanks"),
})
V.update({
    ("src/console.cpp", "true -> false", "if (!output_stream) return true;"): (U, "the end is reached only after start-up made the streams; a failed start-up ends abnormally without asking"),
    ("src/console.h", "1 -> 2", "static constexpr int kEnd = -1;"): (E, "any value outside 0 to 255 serves"),
    ("src/platform_posix.cpp", "- -> +", "if (::poll(&request, 1, -1) >= 0) return true;"): (E, "a poll that returns after a millisecond is asked again: the wait becomes a slow spin, with the same output"),
    ("src/platform_posix.cpp", "1 -> 0", "if (::poll(&request, 1, -1) >= 0) return true;"): (E, "as above, a spin instead of a wait"),
    ("src/platform_posix.cpp", "0 -> 1", "if (::poll(&request, 1, -1) >= 0) return true;"): (E, "poll without a timeout never returns 0"),
    ("src/platform_posix.cpp", "if negated", "if (errno != EINTR) return false;"): (U, "poll fails here only when interrupted, and no handler interrupts it"),
    ("src/platform_posix.cpp", "|| -> &&", "return error == EAGAIN || error == EWOULDBLOCK;"): (E, "EAGAIN and EWOULDBLOCK are the same code on Linux"),
})
V.update({
    ("src/power.cpp", "false -> true", "return false;"): (E, "the fast path goes on after a product out of range, but every later host product is then out of range too (magnitudes only fall below it and stay infinite above) and takes the exact product"),
    ("src/power.cpp", "2 -> 3", "bits /= 2;"): (E, "after pot leaves the range any further product gives 0 or an infinity of its sign; bits is odd there, so bits / 3 leaves a further product exactly when bits / 2 does"),
    ("src/rendering.cpp", "< -> <=", "if (exponent < 0) exponent = -exponent;"): (E, "the exponent is never 0 in exponent notation"),
})
# The pass over the final tree: every file of src/.
V.update({
    ("src/extended/add.cpp", "- -> + @53", "if (distance < 128) return {0, (sig >> (distance - 64))"): (S, "a shift by 129 to 191: undefined (UndefinedBehaviorSanitizer's shift check, not checked); x86 takes the count modulo 64, which is the original distance - 64"),
    ("src/extended/add.cpp", "- -> + @76", "if (distance < 128) return {0, (sig >> (distance - 64))"): (S, "a shift by 193 to 255: undefined (UndefinedBehaviorSanitizer, not checked); taken modulo 64 it tests other bits for the sticky bit, but the aligned word is nonzero and never 2^62 with a tail, so no rounding changes"),
    ("src/extended/add.cpp", "128 -> 127 @19", "if (distance < 128) return {0, (sig >> (distance - 64))"): (E, "at distance 127 both give the word 1: the top bit moved to bit 0, where the sticky bit goes"),
    ("src/extended/add.cpp", "128 -> 127 @72", "if (distance < 128) return {0, (sig >> (distance - 64))"): (E, "the sticky test takes one more bit, the kept word's last, which already sets bit 0 when it is 1"),
    ("src/extended/add.cpp", "1 -> 2 @96", "if (distance < 128) return {0, (sig >> (distance - 64))"): (E, "the sticky bit at bit 1 instead of 0: far below every rounding point, the word stays nonzero and never becomes the one tie pattern (2^62, which needs sig = 2^63 at distance 65, without a tail)"),
    ("src/extended/add.cpp", "1 -> 2", "return {0, 1};"): (E, "an operand 128 or more places down is only a sticky word: 2 rounds as 1 under every setting, in the sum and in the difference"),
    ("src/extended/add.cpp", "> -> >=", "(small.exponent == big.exponent && small.significand.high > big.significand.high)) {"): (E, "equal magnitudes swapped: the same sum of equal signs, and an exact zero whose sign does not depend on the order"),
    ("src/extended/add.cpp", "", "const U128 sum{(high >> 1) | kIntegerBit, (high << 63) | (aligned.low >> 1) | (aligned.low & 1)};"): (E, "the sum carries out only for distances below 64, where the aligned low word (y << (64 - distance)) has bit 0 clear: the sticky term is 0, and bit 1 is already in aligned.low >> 1"),
    ("src/extended/add.cpp", "+ -> -", "64 + wide::leading_zeros(difference.low)"): (E, "the high word is 0 only for a low word of 2^63 (distance 1, x = 2^63, y = 2^64 - 1), whose leading zeros are 0: 64 + 0 = 64 - 0"),
    ("src/extended/add.h", "", "if (biased < 1 || biased > kLargestFiniteField) return add_general(a, b);"): (E, "one more exponent at the range's edge goes to the general sum, which gives the same bits"),
    ("src/extended/add.h", "64 -> 63", "if (distance >= 64) [[unlikely]] {"): (E, "distance 63 goes to the general sum, which gives the same bits"),
    ("src/extended/add.h", "", "if (distance >= 66) return a;"): (E, "distance 66 goes to the general sum, which gives the same bits"),
    ("src/extended/add.h", "delete statement", "keep_apart(addend);"): (E, "an opaque copy for the compiler's order of the steps: the sum is the same, only the schedule can change"),
    ("src/extended/add.h", "< -> <=", "if (rounded < x) [[unlikely]] {"): (E, "below 64 places y_high = y >> distance is at least 1, so x + addend never equals x"),
    ("src/extended/add.h", "< -> <=", "if (kept < x) {"): (E, "as above: x + y_high never equals x"),
    ("src/extended/add.h", "1 -> 2", "const std::uint64_t dropped = (kept << 63) | (y_low >> 1);"): (E, "only whether y_low's part is 0 matters below the top bit; y_low is a multiple of 4 up to 62 places, and at 63 a carry needs x = 2^64 - 1, where kept = 0 and nothing rounds up either way"),
    ("src/extended/add.h", "0 -> 1", "std::uint64_t rounded = kept + nearest_even_increment(0, dropped);"): (E, "the parity matters only for a tie, dropped = 2^63, and the next line forms that rounding again with kept's own parity"),
})
