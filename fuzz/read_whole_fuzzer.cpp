// The whole-number read on any input: it consumes what the grammar accepts,
// leaves the stream good, failed or failed at the end of input as that text
// calls for, and stores the value modulo 2^32.
#include <cstdint>
#include <cstdlib>

#include "read_target.h"
#include "reading.h"

namespace {

// The accepted text's value modulo 2^32, by the base its prefix chooses.
std::uint32_t expected_value(const std::string& number) {
    std::size_t i = number.find_first_not_of(" \t\n\v\f\r");
    const bool negative = number[i] == '-';
    if (number[i] == '+' || number[i] == '-') ++i;
    unsigned base = 10;
    if (number[i] == '0') {
        base = 8;
        ++i;
        if (i < number.size() && (number[i] == 'x' || number[i] == 'X')) {
            base = 16;
            ++i;
        }
    }
    std::uint64_t value = 0;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        const unsigned d = c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
        value = (value * base + d) % 0x100000000u;
    }
    return static_cast<std::uint32_t>(negative ? (0x100000000u - value) % 0x100000000u : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    potencia::fuzzing::fuzz_one_read<std::int32_t>(
        data, size, potencia::fuzzing::recognise_whole,
        [](potencia::InputStream& in, std::int32_t& n) { potencia::read_whole(in, n); },
        [](const std::string& number, std::int32_t n) {
            if (static_cast<std::uint32_t>(n) != expected_value(number)) std::abort();
        });
    return 0;
}
