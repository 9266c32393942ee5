// The built program, run for real: through pipes, a file and a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "dialogue_texts.h"
#include "golden_cases.h"

namespace potencia {
namespace {

using namespace testing;  // NOLINT: the child-process helpers

const std::string kProgram = POTENCIA_PROGRAM;

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
};

// The dialogue table through pipes, under the test wrapper if one is named
// (golden/check.sh runs it through files and pipes on every target).
TEST_F(EndToEndTest, TheDialogueTableThroughPipes) {
    for (const GoldenCase& c : golden_cases()) {
        const RunResult run = run_with_pipes(kProgram, c.typed);
        EXPECT_EQ(run.output, c.output) << c.name;
        EXPECT_EQ(run.error, c.error) << c.name;
        EXPECT_EQ(exit_status(run.status), c.status) << c.name;
    }
}

TEST_F(EndToEndTest, ArgumentsAndEnvironmentChangeNothing) {
    ChildOptions options;
    options.arguments = {"*", "-h", "--base=3", "7"};
    const RunResult run = run_with_pipes(kProgram, "2 10\n", options);
    EXPECT_EQ(run.output, kBase + kExponent + kLabel + "1024");
    EXPECT_EQ(exit_status(run.status), 0);
}

TEST_F(EndToEndTest, EachPromptIsOutBeforeTheProgramWaits) {
    Pipe in, out;
    const pid_t pid = spawn(kProgram, {in.read_end, out.write_end, 2});
    in.close_read();
    out.close_write();
    EXPECT_EQ(read_available(out.read_end, kBase.size()), kBase);
    write_all(in.write_end, "2\n-1\n");
    EXPECT_EQ(read_available(out.read_end, 2 * kExponent.size()), kExponent + kExponent);
    write_all(in.write_end, "10\n");
    in.close_write();
    EXPECT_EQ(read_all(out.read_end), kLabel + "1024");
    EXPECT_EQ(exit_status(wait_with_deadline(pid)), 0);
}

TEST_F(EndToEndTest, OutputToAFile) {
    char path[] = "/tmp/potencia-e2e-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    Pipe in;
    const pid_t pid = spawn(kProgram, {in.read_end, file, 2});
    in.close_read();
    write_all(in.write_end, "2\n");
    // The exponent prompt reaches the file before the program waits for the exponent.
    std::string seen;
    for (int i = 0; i < 2000 && seen.size() < kBase.size() + kExponent.size(); ++i) {
        usleep(5000);
        seen.assign(4096, '\0');
        seen.resize(static_cast<std::size_t>(pread(file, seen.data(), seen.size(), 0)));
    }
    EXPECT_EQ(seen, kBase + kExponent);
    write_all(in.write_end, "10\n");
    in.close_write();
    EXPECT_EQ(exit_status(wait_with_deadline(pid)), 0);
    std::string all(4096, '\0');
    all.resize(static_cast<std::size_t>(pread(file, all.data(), all.size(), 0)));
    EXPECT_EQ(all, kBase + kExponent + kLabel + "1024");  // 75 characters, then the result, no line break
    close(file);
    unlink(path);
}

// A new pseudo-terminal: the test holds the master side, the program gets
// the slave side as its terminal.
void open_pseudo_terminal(int& master, int& slave) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
}

TEST_F(EndToEndTest, OnATerminal) {
    int master = -1, slave = -1;
    ASSERT_NO_FATAL_FAILURE(open_pseudo_terminal(master, slave));
    const pid_t pid = spawn(kProgram, {slave, slave, 2});
    close(slave);
    // The terminal echoes what is typed and turns its line feeds into CR LF.
    EXPECT_EQ(read_available(master, kBase.size()), kBase);
    write_all(master, "2\n");
    const std::string after_base = "2\r\n" + kExponent;
    EXPECT_EQ(read_available(master, after_base.size()), after_base);
    write_all(master, "-1\n");
    const std::string after_negative = "-1\r\n" + kExponent;
    EXPECT_EQ(read_available(master, after_negative.size()), after_negative);
    write_all(master, "10\n");
    const std::string result = "10\r\n" + kLabel + "1024";
    EXPECT_EQ(read_available(master, result.size()), result);
    EXPECT_EQ(exit_status(wait_with_deadline(pid)), 0);
    // Nothing follows the result, not even a line break.
    EXPECT_EQ(read_available(master, 1, std::chrono::milliseconds(100)), "");
    close(master);
}

// On a terminal a failure's line starts on a line of its own: after the
// prompt when the input ended there, right away when the echo of Enter has
// already ended the line.
TEST_F(EndToEndTest, OnATerminalAFailureStartsOnAFreshLine) {
    const struct {
        std::string typed;
        std::string shown;
    } cases[] = {
        {"\x04", kBase + "\r\n" + kErrorPrefix + "A ENTRADA TERMINOU SEM UM NUMERO\r\n"},
        {"abc\n", kBase + "abc\r\n" + kErrorPrefix + "ESPERAVA UM NUMERO, ENCONTROU 'a'\r\n"},
        {"2\x04\x04\x04", kBase + "2" + kExponent + "\r\n" + kErrorPrefix + "A ENTRADA TERMINOU SEM UM NUMERO\r\n"},
        // The echo of a lone Enter, a read of one byte, ends the line too.
        {"\n\x04", kBase + "\r\n" + kErrorPrefix + "A ENTRADA TERMINOU SEM UM NUMERO\r\n"},
    };
    for (const auto& c : cases) {
        int master = -1, slave = -1;
        ASSERT_NO_FATAL_FAILURE(open_pseudo_terminal(master, slave));
        const pid_t pid = spawn(kProgram, {slave, slave, slave});
        close(slave);
        EXPECT_EQ(read_available(master, kBase.size()), kBase);
        write_all(master, c.typed);
        EXPECT_EQ(kBase + read_available(master, c.shown.size() - kBase.size()), c.shown) << c.typed;
        EXPECT_EQ(exit_status(wait_with_deadline(pid)), 1);
        close(master);
    }
}

// Ctrl-D on a terminal in canonical mode: once, it hands over what is typed
// so far, and the number goes on with what is typed next; twice (the second
// a read of no bytes), the number ends there, as at the end of a pipe, and
// the next read asks the terminal again. Every prefix of both grammars.
struct CtrlDOutcome {
    enum Kind { result, exponent_again, failure } kind;
    std::string text;  // the result, or the failure's line
};
CtrlDOutcome shows(const std::string& result) { return {CtrlDOutcome::result, result}; }
CtrlDOutcome asks_again() { return {CtrlDOutcome::exponent_again, ""}; }
CtrlDOutcome fails(const std::string& line) { return {CtrlDOutcome::failure, kErrorPrefix + line}; }
const std::string kEndedInside = "A ENTRADA TERMINOU NO MEIO DO NUMERO";
const std::string kEndedBefore = "A ENTRADA TERMINOU SEM UM NUMERO";

struct TerminalStep {
    std::string typed;
    std::string shown;  // what the terminal shows next: the echo, then the program's output
};

// What follows `after` (the echo of the prefix, and of "5\n" when typed),
// with the exponent 1 for a base and the base 2 for an exponent; a negative
// exponent is asked again and answered with 3.
void finish(std::vector<TerminalStep>& steps, std::string after, const CtrlDOutcome& outcome, bool at_base) {
    switch (outcome.kind) {
        case CtrlDOutcome::failure:
            // The cursor is never at a line's start here: the line starts on its own.
            steps.push_back({"", after + "\r\n" + outcome.text + "\r\n"});
            return;
        case CtrlDOutcome::exponent_again:
            steps.push_back({"", after + kExponent});
            steps.push_back({"3\n", "3\r\n" + kLabel + "8"});
            return;
        case CtrlDOutcome::result:
            if (at_base) {
                steps.push_back({"", after + kExponent});
                steps.push_back({"1\n", "1\r\n" + kLabel + outcome.text});
            } else {
                steps.push_back({"", after + kLabel + outcome.text});
            }
            return;
    }
}

TEST_F(EndToEndTest, OnATerminalCtrlDEndsTheNumberWhereItFalls) {
    const struct {
        bool at_base;
        std::string prefix;
        CtrlDOutcome twice;      // prefix, Ctrl-D, Ctrl-D
        CtrlDOutcome then_five;  // prefix, Ctrl-D, "5" and Enter (no case for an empty prefix: that is the end)
    } cases[] = {
        {true, "", fails(kEndedBefore), fails(kEndedBefore)},
        {true, "-", fails(kEndedInside), shows("-5")},
        {true, "+", fails(kEndedInside), shows("5")},
        {true, ".", fails(kEndedInside), shows("0.5")},
        {true, "-.", fails(kEndedInside), shows("-0.5")},
        {true, "7", shows("7"), shows("75")},
        {true, "-7", shows("-7"), shows("-75")},
        {true, "7.", shows("7"), shows("7.5")},
        {true, ".5", shows("0.5"), shows("0.55")},
        {true, "7.5", shows("7.5"), shows("7.55")},
        {true, "7e", fails(kEndedInside), shows("700000")},
        {true, "7e-", fails(kEndedInside), shows("7e-05")},
        {true, "7e1", shows("70"), shows("7e+15")},
        {true, "12345678901234567890", shows("1.23457e+19"), shows("1.23457e+20")},
        {true, "1234567890123456789012345678901234567890.", shows("1.23457e+39"), shows("1.23457e+39")},
        {false, "", fails(kEndedBefore), fails(kEndedBefore)},
        {false, "-", fails(kEndedInside), asks_again()},
        {false, "+", fails(kEndedInside), shows("32")},
        {false, "7", shows("128"), shows("3.77789e+22")},
        {false, "-1", asks_again(), asks_again()},
        {false, "0", shows("1"), shows("32")},
        {false, "0x", fails(kEndedInside), shows("32")},
        {false, "-0x", fails(kEndedInside), asks_again()},
        {false, "017", shows("32768"), shows("4.25353e+37")},
        {false, "0x1f", shows("2.14748e+09"), shows("6.54678e+150")},
        {false, "12345678901234567890", asks_again(), shows("+INF")},
    };
    for (const auto& c : cases) {
        for (const bool twice : {true, false}) {
            if (!twice && c.prefix.empty()) continue;
            std::vector<TerminalStep> steps;
            if (!c.at_base) steps.push_back({"2\n", "2\r\n" + kExponent});
            if (twice) {
                steps.push_back({c.prefix + "\x04\x04", ""});
                finish(steps, c.prefix, c.twice, c.at_base);
            } else {
                steps.push_back({c.prefix + "\x04", c.prefix});  // and the program waits for more
                const std::size_t five = steps.size();
                finish(steps, "5\r\n", c.then_five, c.at_base);
                steps[five].typed = "5\n";
            }
            int master = -1, slave = -1;
            ASSERT_NO_FATAL_FAILURE(open_pseudo_terminal(master, slave));
            const pid_t pid = spawn(kProgram, {slave, slave, slave});
            close(slave);
            const std::string name = std::string(c.at_base ? "base " : "exponent ") + "'" + c.prefix + "' and " +
                                     (twice ? "Ctrl-D twice" : "Ctrl-D, then 5");
            EXPECT_EQ(read_available(master, kBase.size()), kBase) << name;
            for (const TerminalStep& step : steps) {
                write_all(master, step.typed);
                EXPECT_EQ(read_available(master, step.shown.size()), step.shown) << name;
            }
            const bool failed = (twice ? c.twice : c.then_five).kind == CtrlDOutcome::failure;
            EXPECT_EQ(exit_status(wait_with_deadline(pid)), failed ? 1 : 0) << name;
            close(master);
        }
    }
}

// Standard error not on the terminal: however the terminal's line stands, the
// message starts at once.
TEST_F(EndToEndTest, WithStandardErrorOffTheTerminalNoFreshLineIsAdded) {
    int master = -1, slave = -1;
    ASSERT_NO_FATAL_FAILURE(open_pseudo_terminal(master, slave));
    Pipe err;
    const pid_t pid = spawn(kProgram, {slave, slave, err.write_end});
    close(slave);
    err.close_write();
    EXPECT_EQ(read_available(master, kBase.size()), kBase);
    write_all(master, "abc\x04");  // shown on the terminal without an end of line
    EXPECT_EQ(read_all(err.read_end), not_a_number("'a'"));
    EXPECT_EQ(exit_status(wait_with_deadline(pid)), 1);
    close(master);
}

// Only standard error on the terminal: nothing the program wrote or the
// terminal echoed has moved its cursor, so the message starts at once.
TEST_F(EndToEndTest, WithOnlyStandardErrorOnTheTerminalTheMessageStartsAtOnce) {
    int master = -1, slave = -1;
    ASSERT_NO_FATAL_FAILURE(open_pseudo_terminal(master, slave));
    Pipe in, out;
    const pid_t pid = spawn(kProgram, {in.read_end, out.write_end, slave});
    close(slave);
    in.close_read();
    out.close_write();
    in.close_write();
    EXPECT_EQ(read_all(out.read_end), kBase);
    const std::string line = kErrorPrefix + "A ENTRADA TERMINOU SEM UM NUMERO\r\n";
    EXPECT_EQ(read_available(master, line.size()), line);
    EXPECT_EQ(exit_status(wait_with_deadline(pid)), 1);
    close(master);
}

TEST_F(EndToEndTest, AnInterruptAtAPromptEndsTheProcessBySignal) {
    for (const std::string& typed : {std::string(), std::string("2\n")}) {
        Pipe in, out, err;
        const pid_t pid = spawn(kProgram, {in.read_end, out.write_end, err.write_end});
        in.close_read();
        out.close_write();
        err.close_write();
        write_all(in.write_end, typed);
        const std::string expected = typed.empty() ? kBase : kBase + kExponent;
        EXPECT_EQ(read_available(out.read_end, expected.size()), expected);
        kill(pid, SIGINT);
        const int status = wait_with_deadline(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        EXPECT_EQ(read_all(err.read_end), "");
    }
}

// Runs a whole dialogue with `output` as standard output (-1: closed) and
// returns what standard error got and the exit status.
std::pair<std::string, int> run_with_output(int output) {
    Pipe in, err;
    const pid_t pid = spawn(kProgram, {in.read_end, output, err.write_end});
    in.close_read();
    err.close_write();
    write_all(in.write_end, "2 10\n");
    in.close_write();
    std::string error = read_all(err.read_end);
    return {error, exit_status(wait_with_deadline(pid))};
}

TEST_F(EndToEndTest, AnOutputThatRefusesWritesEndsWithStatusOne) {
    using Outcome = std::pair<std::string, int>;
    EXPECT_EQ(run_with_output(-1), Outcome(output_refused("DESCRITOR FECHADO OU INVALIDO (EBADF)"), 1));
    {
        // A pipe whose reader has gone: a failed write, not death by signal.
        Pipe out;
        out.close_read();
        EXPECT_EQ(run_with_output(out.write_end), Outcome(output_refused("O LEITOR FECHOU O CANAL (EPIPE)"), 1));
    }
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full >= 0) {
        EXPECT_EQ(run_with_output(full), Outcome(output_refused("SEM ESPACO NO DISPOSITIVO (ENOSPC)"), 1));
        close(full);
    }
    {
        // A memory file sealed against writes.
        const int sealed = memfd_create("potencia-sealed", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        ASSERT_GE(sealed, 0);
        ASSERT_EQ(fcntl(sealed, F_ADD_SEALS, F_SEAL_WRITE), 0);
        EXPECT_EQ(run_with_output(sealed), Outcome(output_refused("OPERACAO NAO PERMITIDA (EPERM)"), 1));
        close(sealed);
    }
    {
        // An event counter takes writes of exactly eight bytes.
        const int counter = eventfd(0, EFD_CLOEXEC);
        ASSERT_GE(counter, 0);
        EXPECT_EQ(run_with_output(counter), Outcome(output_refused("OPERACAO INVALIDA NESTE DESCRITOR (EINVAL)"), 1));
        close(counter);
    }
}

// A file-size limit refuses a write as a full disk does: the limit's signal
// does not end the process, and what fitted is kept.
// The write that crosses the limit is cut short (to a single byte with a
// limit of 1) and the next one fails: what fits is kept, the cause is named.
TEST_F(EndToEndTest, AFileSizeLimitIsARefusedWrite) {
    // A wrapper such as valgrind writes files of its own under the limit (one
    // holds the program's path, longer than 50 bytes in a deep checkout):
    // the limit would test the wrapper, not the program.
    if (wrapper_command() != nullptr) GTEST_SKIP() << "the limit would apply to " << wrapper_command();
    for (const std::size_t limit : {std::size_t{50}, std::size_t{1}}) {
        char path[] = "/tmp/potencia-e2e-XXXXXX";
        const int file = mkstemp(path);
        ASSERT_GE(file, 0);
        Pipe in, err;
        ChildOptions options;
        options.file_size_limit = limit;
        const pid_t pid = spawn(kProgram, {in.read_end, file, err.write_end}, options);
        in.close_read();
        err.close_write();
        write_all(in.write_end, "2 10\n");
        in.close_write();
        EXPECT_EQ(read_all(err.read_end), output_refused("LIMITE DE TAMANHO DE ARQUIVO (EFBIG)")) << limit;
        EXPECT_EQ(exit_status(wait_with_deadline(pid)), 1);
        std::string kept(4096, '\0');
        kept.resize(static_cast<std::size_t>(pread(file, kept.data(), kept.size(), 0)));
        EXPECT_EQ(kept, (kBase + kExponent).substr(0, limit));
        close(file);
        unlink(path);
    }
}

// A failed read and a refused write in one run: both are reported.
TEST_F(EndToEndTest, AnEmptyInputAndAClosedOutputAreBothReported) {
    const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Pipe err;
    const pid_t pid = spawn(kProgram, {empty, -1, err.write_end});
    err.close_write();
    close(empty);
    EXPECT_EQ(read_all(err.read_end), kInputEnded + output_refused("DESCRITOR FECHADO OU INVALIDO (EBADF)"));
    EXPECT_EQ(exit_status(wait_with_deadline(pid)), 1);
}

// Writes pieces of `size` bytes until one is short or refused; returns the
// bytes taken, and in `last` the short piece's count (0 when refused).
std::size_t write_pieces(int fd, std::size_t size, std::size_t& last) {
    const std::string piece(size, '.');
    std::size_t taken = 0;
    for (;;) {
        const ssize_t count = write(fd, piece.data(), piece.size());
        last = count > 0 ? static_cast<std::size_t>(count) : 0;
        taken += last;
        if (last < size) return taken;
    }
}

// Makes the terminal raw and its slave side non-blocking, fills its output
// queue to the brim and lets `freed` bytes of it out again; returns the
// bytes still queued for the master side to read.
std::size_t fill_terminal_queue(int master, int slave, std::size_t freed) {
    termios settings{};
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    tcsetattr(slave, TCSANOW, &settings);
    fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
    std::size_t last = 0;
    std::size_t queued = write_pieces(slave, 4096, last);
    while (last != 0) queued += write_pieces(slave, 4096, last);
    std::string out(freed, '\0');
    std::size_t taken = 0;
    while (taken < freed) {
        const ssize_t count = read(master, out.data(), freed - taken);
        if (count <= 0) break;
        taken += static_cast<std::size_t>(count);
    }
    usleep(50000);  // the terminal moves queued bytes on in the background
    return queued - taken;
}

// Descriptors left non-blocking by another program: the program waits until
// they are ready instead of taking "would block" for an end or a refusal.
TEST_F(EndToEndTest, NonBlockingDescriptorsWait) {
    {
        // Input that comes late.
        Pipe in, out, err;
        fcntl(in.read_end, F_SETFL, O_NONBLOCK);
        const pid_t pid = spawn(kProgram, {in.read_end, out.write_end, err.write_end});
        in.close_read();
        out.close_write();
        err.close_write();
        EXPECT_EQ(read_available(out.read_end, kBase.size()), kBase);
        usleep(200000);
        write_all(in.write_end, "2 ");
        usleep(200000);
        write_all(in.write_end, "10\n");
        in.close_write();
        EXPECT_EQ(read_all(out.read_end), kExponent + kLabel + "1024");
        EXPECT_EQ(read_all(err.read_end), "");
        EXPECT_EQ(exit_status(wait_with_deadline(pid)), 0);
    }
    {
        // Output into a pipe that is full until its reader catches up.
        Pipe in, out, err;
        fcntl(out.write_end, F_SETFL, O_NONBLOCK);
        const std::string filler(1 << 16, '.');
        std::size_t filled = 0;
        for (ssize_t count; (count = write(out.write_end, filler.data(), filler.size())) > 0;) {
            filled += static_cast<std::size_t>(count);
        }
        const pid_t pid = spawn(kProgram, {in.read_end, out.write_end, err.write_end});
        in.close_read();
        out.close_write();
        err.close_write();
        write_all(in.write_end, "2 10\n");
        in.close_write();
        usleep(200000);
        const std::string all = read_all(out.read_end);
        EXPECT_EQ(all.size(), filled + kBase.size() + kExponent.size() + kLabel.size() + 4);
        EXPECT_EQ(all.substr(filled), kBase + kExponent + kLabel + "1024");
        EXPECT_EQ(read_all(err.read_end), "");
        EXPECT_EQ(exit_status(wait_with_deadline(pid)), 0);
    }
    {
        // A terminal whose output queue has room for part of the first
        // prompt: its write is short, the next is refused until the queue
        // drains, and the rest must follow the part already out. The room
        // is measured on a first terminal filled the same way.
        // The kernel moves queued bytes on in the background, so a second
        // terminal may come out a little fuller: then another try.
        std::size_t room = 0, filled = 0;
        int master = -1, slave = -1;
        for (int attempt = 0; attempt < 20 && slave < 0; ++attempt) {
            const std::size_t freed = 1024 + 512 * static_cast<std::size_t>(attempt % 4);
            int probe_master = -1, probe_slave = -1;
            ASSERT_NO_FATAL_FAILURE(open_pseudo_terminal(probe_master, probe_slave));
            fill_terminal_queue(probe_master, probe_slave, freed);
            const std::size_t taken = write_pieces(probe_slave, kBase.size(), room);
            close(probe_slave);
            close(probe_master);
            if (room == 0) continue;
            const std::size_t pieces = (taken - room) / kBase.size();
            ASSERT_NO_FATAL_FAILURE(open_pseudo_terminal(master, slave));
            filled = fill_terminal_queue(master, slave, freed);
            const std::string piece(kBase.size(), '.');
            std::size_t i = 0;
            while (i < pieces && write(slave, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size())) ++i;
            filled += i * piece.size();
            if (i < pieces) {
                close(slave);
                close(master);
                slave = master = -1;
            }
        }
        ASSERT_GE(slave, 0) << "no terminal queue left room for part of a prompt";
        Pipe in, err;
        const pid_t pid = spawn(kProgram, {in.read_end, slave, err.write_end});
        in.close_read();
        err.close_write();
        write_all(in.write_end, "2 10\n");
        in.close_write();
        usleep(200000);  // the program has written its part and waits
        const std::string expected = kBase + kExponent + kLabel + "1024";
        const std::string all = read_available(master, filled + expected.size());
        ASSERT_GE(all.size(), filled) << room;
        EXPECT_EQ(all.substr(filled), expected) << "room for " << room;
        EXPECT_EQ(read_all(err.read_end), "");
        EXPECT_EQ(exit_status(wait_with_deadline(pid)), 0);
        close(slave);
        close(master);
    }
}

// Under a tight enough address-space limit the program loads but its stream
// buffers cannot be had: the abnormal end, with nothing on standard output.
// Tighter limits fail inside the loader, before the program runs, so the
// test looks for the band where start-up itself fails.
TEST_F(EndToEndTest, AFailedAllocationAtStartUpEndsAbnormally) {
#if defined(POTENCIA_SANITIZED)
    GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than any limit here";
#endif
    if (wrapper_command() != nullptr) GTEST_SKIP() << "the limit would apply to " << wrapper_command();
    bool seen_abnormal_end = false;
    for (long limit = 16L << 20; limit >= 256L << 10 && !seen_abnormal_end; limit -= 8L << 10) {
        ChildOptions options;
        options.address_space_limit = limit;
        const RunResult run = run_with_pipes(kProgram, "2 10\n", options);
        if (exit_status(run.status) == 3) {
            seen_abnormal_end = true;
            EXPECT_EQ(run.error, "\r\nAbnormal program termination\r\n");
            EXPECT_EQ(run.output, "");
        }
    }
    EXPECT_TRUE(seen_abnormal_end);
}

}  // namespace
}  // namespace potencia
