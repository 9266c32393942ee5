// A reference of the program's three numeric paths written on the x87's own
// long double, step by step from the rules and independent of the program's
// code: the real-number read, the power loop and the six-digit rendering.
// x86 hosts only; each function loads the control word it relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace potencia::reference {

struct RealReadOutcome {
    bool stored = false;
    double value = 0;
    std::size_t consumed = 0;    // characters taken, white space included
    bool failed_at_end = false;  // failed, and at the end of the text
};

// The text is all the input there is (its end is the end of input).
RealReadOutcome read_real(std::string_view text);

double raise(double x, std::int32_t n);

std::string render(double value);

}  // namespace potencia::reference
