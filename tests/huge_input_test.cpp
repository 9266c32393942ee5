// Huge inputs, end to end: each run ends with its result and status, in
// constant memory. Gigabytes through a pipe: too slow for the quick suite.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>

#include "child_process.h"
#include "dialogue_texts.h"

namespace potencia {
namespace {

using namespace testing;  // NOLINT: the child-process helpers

const std::string kProgram = POTENCIA_PROGRAM;

#if defined(POTENCIA_SANITIZED)
constexpr std::size_t kHuge = std::size_t{64} << 20;  // instrumented builds stream less
#else
constexpr std::size_t kHuge = std::size_t{1} << 30;
#endif
constexpr long kPeakLimitKib = 8 * 1024;

class HugeInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
    // Sanitizers and memory checkers make the child larger and slower.
    static bool measured() {
#if defined(POTENCIA_SANITIZED)
        return false;
#else
        return wrapper_command() == nullptr;
#endif
    }
    // A gigabyte through a memory checker would take many minutes.
    static bool streams_fast() { return wrapper_command() == nullptr; }
};

// `prefix`, then `filler` repeated up to `total` bytes, then `suffix`.
auto repeated(std::string prefix, std::string filler, std::size_t total, std::string suffix) {
    std::string block;
    while (block.size() < (1u << 16)) block += filler;
    return [prefix, block, total, suffix, sent = std::size_t{0}, stage = 0]() mutable -> std::string {
        if (stage == 0) {
            stage = 1;
            if (!prefix.empty()) return prefix;
        }
        if (stage == 1 && sent < total) {
            const std::size_t count = std::min(block.size(), total - sent);
            sent += count;
            return block.substr(0, count);
        }
        if (stage <= 1) {
            stage = 2;
            return suffix;
        }
        return std::string();
    };
}

// Huge inputs streamed into the program: each ends with its result and
// status, in constant memory. The expected output, `repeats` exponent
// prompts between the base prompt and the result, is built only after the
// run: a child forked from a large parent would count the parent's pages in
// its own peak.
TEST_F(HugeInputTest, StreamsInConstantMemory) {
    const struct {
        const char* what;
        std::string prefix, filler;
        std::size_t total;
        std::string suffix;
        std::size_t repeats;
        std::string result;
        bool gigabyte;  // too slow under a memory checker
    } cases[] = {
        {"a gigabyte of white space before the base", "", " \n\t", kHuge, "3 2\n", 1, "9", true},
        {"a gigabyte-long mantissa scaled back down", "1", "0123456789", kHuge, "e-99999999 0\n", 1, "1", true},
        {"a mantissa beyond binary64", "", "7", kHuge / 4, " 1\n", 1, "1.79769e+308", true},
        {"a million negative exponents in a row", "2 ", "-1 ", 3 * 1000000, "10", 1000001, "1024", false},
    };
    for (const auto& c : cases) {
        if (c.gigabyte && !streams_fast()) continue;
        const StreamResult run = run_streaming(kProgram, repeated(c.prefix, c.filler, c.total, c.suffix), 1u << 30);
        std::string expected = kBase;
        for (std::size_t i = 0; i < c.repeats; ++i) expected += kExponent;
        expected += kLabel + c.result;
        EXPECT_EQ(run.output_size, expected.size()) << c.what;
        EXPECT_TRUE(run.output == expected) << c.what;
        EXPECT_EQ(exit_status(run.status), 0) << c.what;
        if (measured()) {
            EXPECT_LT(run.peak_kib, kPeakLimitKib) << c.what;
        }
    }
}

}  // namespace
}  // namespace potencia
