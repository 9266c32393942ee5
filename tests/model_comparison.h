// One case of each numeric path compared with the long double reference:
// the program's answer and the reference's, and whether they agree bit for
// bit. Shared by the sampled model tests and the exhaustive runs. x86 only.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "memory_streams.h"
#include "power.h"
#include "reading.h"
#include "reference_model.h"
#include "rendering.h"

namespace potencia::testing {

// Empty when the real-number read of `text` (all the input there is) agrees
// with the reference in the value's bits, what is left unread and the
// condition; else a line that says how they differ.
inline std::string compare_real_read(std::string_view text) {
    constexpr std::uint64_t kUntouched = 0x7FF4000000000001u;  // a NaN no read stores
    const reference::RealReadOutcome expected = reference::read_real(text);
    MemorySource source(std::string(text), 4096);
    InputStream in(source, 8192);
    double x = std::bit_cast<double>(kUntouched);
    read_real(in, x);
    const std::size_t unread = drain(in).size();
    const bool stored = std::bit_cast<std::uint64_t>(x) != kUntouched;
    const bool agree = stored == expected.stored &&
                       (!stored || std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(expected.value)) &&
                       unread == text.size() - expected.consumed &&
                       (in.condition() == InputStream::Condition::good) == expected.stored &&
                       (in.condition() == InputStream::Condition::failed_at_end) == expected.failed_at_end;
    if (agree) return {};
    std::ostringstream line;
    line << std::hexfloat << "read \"" << text.substr(0, 80) << "\" (" << text.size() << " chars): program " << x
         << " unread " << unread << " condition " << static_cast<int>(in.condition()) << "; reference "
         << expected.value << " unread " << text.size() - expected.consumed << " stored " << expected.stored
         << " at end " << expected.failed_at_end;
    return line.str();
}

// Empty when the power loop agrees with the reference bit for bit (any NaN
// agrees with any NaN).
inline std::string compare_power(double x, std::int32_t n) {
    const double expected = reference::raise(x, n);
    const double got = potencia::raise(x, n);
    if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected) ||
        (std::isnan(got) && std::isnan(expected))) {
        return {};
    }
    std::ostringstream line;
    line << std::hexfloat << "power " << x << " ^ " << n << ": program " << got << " reference " << expected;
    return line.str();
}

// Empty when the six-digit text agrees with the reference's.
inline std::string compare_rendering(double value) {
    char text[kMaxRenderedLength];
    const std::string got(text, render(value, text));
    const std::string expected = reference::render(value);
    if (got == expected) return {};
    std::ostringstream line;
    line << std::hexfloat << "render " << value << ": program " << got << " reference " << expected;
    return line.str();
}

}  // namespace potencia::testing
