// The platform layer on POSIX systems.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform.h"

namespace potencia::platform {

void prepare_process() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// A descriptor left non-blocking by another program: wait until it is ready
// instead of taking "would block" for the end or a refusal. False when even
// the wait fails.
bool wait_until_ready(int descriptor, short events) {
    pollfd request{descriptor, events, 0};
    for (;;) {
        if (::poll(&request, 1, -1) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

int write_all(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(descriptor, data, size);
        if (count < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (would_block(error) && wait_until_ready(descriptor, POLLOUT)) continue;
            return error;
        }
        if (count == 0) return EIO;  // no progress and no cause: never loop on it
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return 0;
}

}  // namespace

ReadResult read_input(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, capacity);
        if (count >= 0) return {static_cast<std::size_t>(count), 0};
        const int error = errno;
        if (error == EINTR) continue;
        if (would_block(error) && wait_until_ready(STDIN_FILENO, POLLIN)) continue;
        return {0, error};
    }
}

int write_output(const char* data, std::size_t size) { return write_all(STDOUT_FILENO, data, size); }

void write_error(const char* data, std::size_t size) { static_cast<void>(write_all(STDERR_FILENO, data, size)); }

bool is_character_device(Stream stream) {
    const int descriptor = stream == Stream::input    ? STDIN_FILENO
                           : stream == Stream::output ? STDOUT_FILENO
                                                      : STDERR_FILENO;
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode);
}

void end_process(int status) { ::_exit(status); }

}  // namespace potencia::platform
