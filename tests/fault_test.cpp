// Faults and huge inputs, end to end: each run ends with its defined status,
// in constant memory, and keeps everything written before the fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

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

class FaultTest : public ::testing::Test {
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
TEST_F(FaultTest, HugeInputsStreamInConstantMemory) {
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

TEST_F(FaultTest, AReaderThatLeavesInMidDialogue) {
    Pipe in, out, err;
    const pid_t pid = spawn(kProgram, {in.read_end, out.write_end, err.write_end});
    in.close_read();
    out.close_write();
    err.close_write();
    // The base prompt arrives whole; then the reader goes away.
    EXPECT_EQ(read_available(out.read_end, kBase.size()), kBase);
    out.close_read();
    write_all(in.write_end, "2 10\n");
    in.close_write();
    EXPECT_EQ(read_all(err.read_end), output_refused("O LEITOR FECHOU O CANAL (EPIPE)"));
    EXPECT_EQ(exit_status(wait_with_deadline(pid)), 1);
}

TEST_F(FaultTest, AStandardInputThatFails) {
    const int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A procfs file that only takes writes.
    const int write_only = open("/proc/self/clear_refs", O_RDONLY | O_CLOEXEC);
    // A socket whose peer went away with bytes it never read.
    int sockets[2] = {-1, -1};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    ASSERT_EQ(write(sockets[0], "x", 1), 1);
    close(sockets[1]);
    const struct {
        int input;
        std::string cause;
    } cases[] = {
        {-1, "DESCRITOR FECHADO OU INVALIDO (EBADF)"},
        {directory, "E UM DIRETORIO (EISDIR)"},
        {write_only, "OPERACAO INVALIDA NESTE DESCRITOR (EINVAL)"},
        {sockets[0], "CONEXAO REINICIADA (ECONNRESET)"},
    };
    for (const auto& c : cases) {
        Pipe out, err;
        const pid_t pid = spawn(kProgram, {c.input, out.write_end, err.write_end});
        out.close_write();
        err.close_write();
        EXPECT_EQ(read_all(out.read_end), kBase);
        EXPECT_EQ(read_all(err.read_end), read_failed(c.cause));
        EXPECT_EQ(exit_status(wait_with_deadline(pid)), 1);
    }
    close(directory);
    close(write_only);
    close(sockets[0]);
}

}  // namespace
}  // namespace potencia
