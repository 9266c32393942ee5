// The real-number read on any input: it consumes what the grammar accepts,
// leaves the stream good, failed or failed at the end of input as that text
// calls for, and stores a value within the largest binary64 of either sign.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "read_target.h"
#include "reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    potencia::fuzzing::fuzz_one_read<double>(
        data, size, potencia::fuzzing::recognise_real,
        [](potencia::InputStream& in, double& x) { potencia::read_real(in, x); },
        [](const std::string& number, double x) {
            if (!std::isfinite(x)) std::abort();
            // The sign of the value, zero included, is the sign of the text.
            const std::size_t first = number.find_first_not_of(" \t\n\v\f\r");
            if (std::signbit(x) != (number[first] == '-')) std::abort();
        });
    return 0;
}
