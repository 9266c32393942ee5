// Runs the built program as a child process with chosen ends for its
// standard streams, and waits for it with a deadline so that no test hangs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace potencia::testing {

struct ChildStreams {
    int input = -1;  // descriptors the child gets as 0, 1 and 2; -1 closes it
    int output = -1;
    int error = -1;
};

struct ChildOptions {
    std::vector<std::string> arguments;
    long address_space_limit = 0;  // bytes; 0 for none
};

inline pid_t spawn(const std::string& program, ChildStreams streams, const ChildOptions& options = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // As a shell starts a foreground job: default signal actions.
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    const int wanted[3] = {streams.input, streams.output, streams.error};
    int moved[3];
    for (int i = 0; i < 3; ++i) moved[i] = wanted[i] < 0 ? -1 : fcntl(wanted[i], F_DUPFD_CLOEXEC, 10);
    for (int i = 0; i < 3; ++i) {
        if (moved[i] < 0) {
            close(i);
        } else {
            dup2(moved[i], i);
        }
    }
    if (options.address_space_limit > 0) {
        const rlimit limit{static_cast<rlim_t>(options.address_space_limit),
                           static_cast<rlim_t>(options.address_space_limit)};
        setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

struct Pipe {
    int read_end = -1;
    int write_end = -1;
    Pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            read_end = ends[0];
            write_end = ends[1];
        }
    }
    void close_read() {
        if (read_end >= 0) close(read_end);
        read_end = -1;
    }
    void close_write() {
        if (write_end >= 0) close(write_end);
        write_end = -1;
    }
    ~Pipe() {
        close_read();
        close_write();
    }
};

// Waits for the child; kills it and reports -1 when the deadline passes.
inline int wait_with_deadline(pid_t pid, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(1000);
    }
    return status;
}

// Reads from fd until `expected` bytes have come, the end, or the deadline.
inline std::string read_available(int fd, std::size_t expected,
                                  std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    std::string text;
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (text.size() < expected) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

inline std::string read_all(int fd) { return read_available(fd, static_cast<std::size_t>(-1)); }

inline void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = write(fd, text.data() + done, text.size() - done);
        if (count <= 0) return;
        done += static_cast<std::size_t>(count);
    }
}

struct RunResult {
    std::string output;
    std::string error;
    int status;  // as waitpid gives it; -1 when the deadline passed
};

// Feeds `input` through a pipe and collects both outputs through pipes.
inline RunResult run_with_pipes(const std::string& program, const std::string& input,
                                const ChildOptions& options = {}) {
    Pipe in, out, err;
    const pid_t pid = spawn(program, {in.read_end, out.write_end, err.write_end}, options);
    in.close_read();
    out.close_write();
    err.close_write();
    write_all(in.write_end, input);
    in.close_write();
    RunResult result;
    result.output = read_all(out.read_end);
    result.error = read_all(err.read_end);
    result.status = wait_with_deadline(pid);
    return result;
}

}  // namespace potencia::testing
