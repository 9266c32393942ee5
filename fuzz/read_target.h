// The common body of the two read targets: feed the input in chunks whose
// size the first byte chooses, read once, and check the outcome against the
// recogniser.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "grammar.h"
#include "memory_streams.h"
#include "runtime.h"

namespace potencia::fuzzing {

template <typename Value, typename Read, typename Check>
void fuzz_one_read(const std::uint8_t* data, std::size_t size, Recognised (*recognise)(std::string_view), Read read,
                   Check check_value) {
    if (size == 0) return;
    runtime::_fpreset();
    const std::size_t chunk = 1 + data[0] % 16;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Text mode first: carriage returns vanish, byte 26 ends the input.
    std::string delivered;
    for (const char c : text) {
        if (c == '\x1A') break;
        if (c != '\r') delivered += c;
    }
    testing::MemorySource source(text, chunk);
    InputStream in(source, 1 + data[0] % 64);
    Value value{};
    const Value untouched = value;
    read(in, value);
    const std::string rest = testing::drain(in);
    const Recognised expected = recognise(delivered);
    const bool consumed_right = rest.size() == delivered.size() - expected.consumed;
    const InputStream::Condition condition = in.condition();
    const bool condition_right =
        expected.accepted ? condition == InputStream::Condition::good
                          : condition == (expected.consumed == delivered.size() ? InputStream::Condition::failed_at_end
                                                                                : InputStream::Condition::failed);
    if (!consumed_right || !condition_right) std::abort();
    if (expected.accepted) {
        check_value(delivered.substr(0, expected.consumed), value);
    } else if (std::memcmp(&value, &untouched, sizeof value) != 0) {
        std::abort();  // a failed read must not store
    }
}

}  // namespace potencia::fuzzing
