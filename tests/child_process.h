// Runs the built program as a child process with chosen ends for its
// standard streams, and waits for it with a deadline so that no test hangs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
    long file_size_limit = 0;      // bytes; 0 for none
};

inline const char* wrapper_command() {
    const char* wrapper = std::getenv("POTENCIA_TEST_WRAPPER");
    return wrapper != nullptr && *wrapper != '\0' ? wrapper : nullptr;
}

inline pid_t spawn(const std::string& program, ChildStreams streams, const ChildOptions& options = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // As a shell starts a foreground job: default signal actions.
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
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
    if (options.file_size_limit > 0) {
        const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // POTENCIA_TEST_WRAPPER, words separated by blanks, runs the program
    // under another one, such as a memory checker.
    std::vector<std::string> words;
    if (const char* wrapper = wrapper_command()) {
        std::string word;
        for (const char* p = wrapper;; ++p) {
            if (*p == ' ' || *p == '\0') {
                if (!word.empty()) words.push_back(word);
                word.clear();
                if (*p == '\0') break;
            } else {
                word += *p;
            }
        }
    }
    words.push_back(program);
    for (const std::string& a : options.arguments) words.push_back(a);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    ::_exit(127);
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
// `usage`, when given, receives the child's resource use (its peak size).
inline int wait_with_deadline(pid_t pid, std::chrono::milliseconds deadline = std::chrono::seconds(20),
                              rusage* usage = nullptr) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    rusage ignored{};
    while (wait4(pid, &status, WNOHANG, usage != nullptr ? usage : &ignored) == 0) {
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

// The status a child exited with, or a negative number for death by a signal.
inline int exit_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - status; }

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

// Feeds the child's input from `next_chunk` (an empty chunk ends it) while
// draining its output and error, so that neither side can block the other.
// Only the first `keep` bytes of the output are kept; all are counted.
struct StreamResult {
    std::string output;
    std::size_t output_size = 0;
    std::string error;
    int status = -1;
    long peak_kib = 0;
};

template <typename NextChunk>
StreamResult run_streaming(const std::string& program, NextChunk next_chunk, std::size_t keep,
                           std::chrono::milliseconds deadline = std::chrono::seconds(120)) {
    Pipe in, out, err;
    const pid_t pid = spawn(program, {in.read_end, out.write_end, err.write_end});
    in.close_read();
    out.close_write();
    err.close_write();
    fcntl(in.write_end, F_SETFL, O_NONBLOCK);
    StreamResult result;
    std::string pending = next_chunk();
    std::size_t offset = 0;
    if (pending.empty()) in.close_write();
    const auto until = std::chrono::steady_clock::now() + deadline;
    while ((out.read_end >= 0 || err.read_end >= 0) && std::chrono::steady_clock::now() < until) {
        pollfd fds[3] = {{out.read_end, POLLIN, 0}, {err.read_end, POLLIN, 0}, {in.write_end, POLLOUT, 0}};
        if (poll(fds, 3, 1000) < 0) break;
        char buffer[65536];
        if (fds[0].revents != 0) {
            const ssize_t count = read(out.read_end, buffer, sizeof buffer);
            if (count <= 0) {
                out.close_read();
            } else {
                result.output_size += static_cast<std::size_t>(count);
                if (result.output.size() < keep) {
                    result.output.append(buffer,
                                         std::min(static_cast<std::size_t>(count), keep - result.output.size()));
                }
            }
        }
        if (fds[1].revents != 0) {
            const ssize_t count = read(err.read_end, buffer, sizeof buffer);
            if (count <= 0) {
                err.close_read();
            } else {
                result.error.append(buffer, static_cast<std::size_t>(count));
            }
        }
        if (fds[2].revents & (POLLERR | POLLHUP)) {
            in.close_write();
        } else if (fds[2].revents & POLLOUT) {
            const ssize_t count = write(in.write_end, pending.data() + offset, pending.size() - offset);
            if (count > 0) offset += static_cast<std::size_t>(count);
            if (offset == pending.size()) {
                pending = next_chunk();
                offset = 0;
                if (pending.empty()) in.close_write();
            }
        }
    }
    in.close_write();
    rusage usage{};
    result.status = wait_with_deadline(pid, std::chrono::seconds(10), &usage);
    result.peak_kib = usage.ru_maxrss;
    return result;
}

}  // namespace potencia::testing
