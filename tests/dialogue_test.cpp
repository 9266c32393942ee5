#include "dialogue.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogue_texts.h"
#include "memory_streams.h"
#include "runtime.h"

namespace potencia {
namespace {

struct Outcome {
    std::string output;
    int status;
};

Outcome converse(const std::string& typed) {
    _fpreset();
    testing::MemorySink sink;
    testing::MemorySource source(typed, 4096);
    OutputStream out(sink, 4096);
    InputStream in(source, 4096);
    in.tie(&out);
    const int status = run_dialogue(in, out);
    out.flush();
    return {sink.text, status};
}

using testing::kBase;
using testing::kExponent;
using testing::kLabel;

TEST(DialogueTest, Runs) {
    const struct {
        const char* typed;
        std::string output;
        int status;
    } cases[] = {
        {"2\n10\n", kBase + kExponent + kLabel + "1024", 0},
        {"2 10", kBase + kExponent + kLabel + "1024", 0},
        // Each negative exponent brings the exponent prompt back, without a message.
        {"2\n-1\n-2 3\n", kBase + kExponent + kExponent + kExponent + kLabel + "8", 0},
        {"\n\n  \n7\n\n0\n", kBase + kExponent + kLabel + "1", 0},
        {"10 309\n", kBase + kExponent + kLabel + "+INF", 0},
        {"-10 309\n", kBase + kExponent + kLabel + "-INF", 0},
        {"0.5 1075\n", kBase + kExponent + kLabel + "0", 0},
        {"1e-200 2\n", kBase + kExponent + kLabel + "0", 0},
        // A read that yields no value ends the dialogue with status 1.
        {"", kBase, 1},
        {"abc\n", kBase, 1},
        {"2,5\n", kBase + kExponent, 1},
        {"2 -1\n", kBase + kExponent + kExponent, 1},
        {"5\x1A\n3\n", kBase + kExponent, 1},
    };
    for (const auto& c : cases) {
        const Outcome outcome = converse(c.typed);
        EXPECT_EQ(outcome.output, c.output) << "typed: " << c.typed;
        EXPECT_EQ(outcome.status, c.status) << "typed: " << c.typed;
    }
}

}  // namespace
}  // namespace potencia
