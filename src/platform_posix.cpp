// The platform layer on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform.h"

namespace potencia::platform {

void prepare_process() { std::signal(SIGPIPE, SIG_IGN); }

std::size_t read_input(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, capacity);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) return 0;
    }
}

namespace {
bool write_all(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(descriptor, data, size);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}
}  // namespace

bool write_output(const char* data, std::size_t size) { return write_all(STDOUT_FILENO, data, size); }

void write_error(const char* data, std::size_t size) { static_cast<void>(write_all(STDERR_FILENO, data, size)); }

bool output_is_character_device() {
    struct stat status {};
    return ::fstat(STDOUT_FILENO, &status) == 0 && S_ISCHR(status.st_mode);
}

void end_process(int status) { ::_exit(status); }

}  // namespace potencia::platform
