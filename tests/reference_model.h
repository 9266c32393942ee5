// A second implementation of the program's three numeric paths on the x87's
// own long double, written apart from the program's code and without its
// fast paths: the real-number read (digit by digit, powers of ten by the
// loop), the power loop and the six-digit rendering.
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
