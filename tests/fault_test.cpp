// Faults, end to end: each run ends with its defined status and keeps
// everything written before the fault.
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

class FaultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
};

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
