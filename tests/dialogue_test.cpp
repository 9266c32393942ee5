#include "dialogue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

// Standard error is captured here with a temporary file and dup2, which
// Windows spells otherwise and WASI does not have.
#if !defined(_WIN32) && !defined(__wasi__)
#define POTENCIA_CAPTURES_STANDARD_ERROR 1
#include <unistd.h>
#endif

#include "diagnostics.h"
#include "dialogue_texts.h"
#include "golden_cases.h"
#include "memory_streams.h"
#include "runtime.h"

namespace potencia {
namespace {

struct Outcome {
    std::string output;
    int status = -1;
};

Outcome converse(const std::string& typed) {
    runtime::_fpreset();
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

#if defined(POTENCIA_CAPTURES_STANDARD_ERROR)
// What `action` writes to file descriptor 2.
template <typename Action>
std::string standard_error_of(Action action) {
    std::FILE* capture = std::tmpfile();
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    action();
    dup2(saved, 2);
    close(saved);
    std::string text(4096, '\0');
    text.resize(static_cast<std::size_t>(pread(fileno(capture), text.data(), text.size(), 0)));
    std::fclose(capture);
    return text;
}
#endif

// The dialogue table, in process: the same bytes out, the same status and,
// where standard error can be captured here, the same lines on it.
TEST(DialogueTest, TheDialogueTable) {
    const std::vector<testing::GoldenCase> cases = testing::golden_cases();
    ASSERT_GT(cases.size(), 40u);
    for (const testing::GoldenCase& c : cases) {
        Outcome outcome;
#if defined(POTENCIA_CAPTURES_STANDARD_ERROR)
        const std::string error = standard_error_of([&] { outcome = converse(c.typed); });
        EXPECT_EQ(error, c.error) << c.name;
#else
        outcome = converse(c.typed);
#endif
        EXPECT_EQ(outcome.output, c.output) << c.name;
        EXPECT_EQ(outcome.status, c.status) << c.name;
    }
}

#if defined(POTENCIA_CAPTURES_STANDARD_ERROR)
// A read that fails after some input: the base is read, the exponent's read
// fails, and the message names the cause rather than an end of input.
TEST(DialogueTest, AReadErrorAfterPartialInputNamesItsCause) {
    runtime::_fpreset();
    testing::MemorySink sink;
    testing::MemorySource source({"2\n"});
    source.error_after_replies = EIO;
    OutputStream out(sink, 4096);
    InputStream in(source, 4096);
    in.tie(&out);
    int status = -1;
    const std::string error = standard_error_of([&] { status = run_dialogue(in, out); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(in.read_error(), EIO);
    EXPECT_EQ(sink.text, kBase + kExponent);
    EXPECT_EQ(error, testing::read_failed("ERRO DE ENTRADA E SAIDA (EIO)"));
}

// A code the program has no text for is shown as its number.
TEST(DialogueTest, AnErrorCodeWithoutATextIsShownAsItsNumber) {
    testing::MemorySink sink;
    sink.accept_limit = 0;
    sink.refusal = 1000;
    OutputStream out(sink, 16);
    out << "x";
    out.flush();
    ASSERT_TRUE(out.failed());
    EXPECT_EQ(standard_error_of([&] { report_output_failure(out); }), testing::output_refused("ERRO DO SISTEMA 1000"));
}

// The causes that no test on a plain Linux machine can provoke for real (a
// disk quota, a device that went away, a write a security module denies);
// the end-to-end tests provoke the others. And the longest number.
TEST(DialogueTest, TheCausesNoRunHereCanProvoke) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {EDQUOT, "COTA DE DISCO ESGOTADA (EDQUOT)"},
        {EACCES, "ACESSO NEGADO (EACCES)"},
        {ENXIO, "DISPOSITIVO AUSENTE (ENXIO)"},
        // A code of ten digits, as Windows has, is shown whole.
        {-2147024891, "ERRO DO SISTEMA 2147942405"},
    };
    for (const auto& c : cases) {
        testing::MemorySink sink;
        sink.accept_limit = 0;
        sink.refusal = c.code;
        OutputStream out(sink, 16);
        out << "x";
        out.flush();
        EXPECT_EQ(standard_error_of([&] { report_output_failure(out); }), testing::output_refused(c.text)) << c.code;
    }
}
#endif

}  // namespace
}  // namespace potencia
