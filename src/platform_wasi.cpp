// The platform layer on WASI (WebAssembly): the three standard descriptors
// through the system interface's own calls, which are all that a host must
// give the program: fd_read, fd_write, fd_fdstat_get, poll_oneoff (for a
// descriptor left non-blocking) and proc_exit. WASI has no signals: a write
// to a closed pipe comes back as a failed write, and an interrupt is the
// host's to carry out, so nothing needs preparing.
#include <wasi/api.h>

#include <cstdint>

#include "platform.h"

namespace potencia::platform {

namespace {

constexpr __wasi_fd_t kInput = 0, kOutput = 1, kError = 2;

// A descriptor left non-blocking by another program: wait until it is ready
// instead of taking "would block" for a refusal. False when even the wait fails.
bool wait_until_ready(__wasi_fd_t descriptor, __wasi_eventtype_t event_type) {
    __wasi_subscription_t subscription{};
    subscription.u.tag = event_type;
    if (event_type == __WASI_EVENTTYPE_FD_READ) {
        subscription.u.u.fd_read.file_descriptor = descriptor;
    } else {
        subscription.u.u.fd_write.file_descriptor = descriptor;
    }
    __wasi_event_t event{};
    __wasi_size_t count = 0;
    return __wasi_poll_oneoff(&subscription, &event, 1, &count) == 0 && count == 1 && event.error == 0;
}

int write_all(__wasi_fd_t descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const __wasi_ciovec_t piece{reinterpret_cast<const std::uint8_t*>(data), size};
        __wasi_size_t count = 0;
        const __wasi_errno_t error = __wasi_fd_write(descriptor, &piece, 1, &count);
        if (error == __WASI_ERRNO_INTR) continue;
        if (error == __WASI_ERRNO_AGAIN && wait_until_ready(descriptor, __WASI_EVENTTYPE_FD_WRITE)) continue;
        if (error != 0) return error;
        if (count == 0) return __WASI_ERRNO_IO;  // no progress and no cause: never loop on it
        data += count;
        size -= count;
    }
    return 0;
}

}  // namespace

void prepare_process() {}

ReadResult read_input(char* buffer, std::size_t capacity) {
    const __wasi_iovec_t piece{reinterpret_cast<std::uint8_t*>(buffer), capacity};
    for (;;) {
        __wasi_size_t count = 0;
        const __wasi_errno_t error = __wasi_fd_read(kInput, &piece, 1, &count);
        if (error == 0) return {count, 0};
        if (error == __WASI_ERRNO_INTR) continue;
        if (error == __WASI_ERRNO_AGAIN && wait_until_ready(kInput, __WASI_EVENTTYPE_FD_READ)) continue;
        return {0, error};
    }
}

int write_output(const char* data, std::size_t size) { return write_all(kOutput, data, size); }

void write_error(const char* data, std::size_t size) { static_cast<void>(write_all(kError, data, size)); }

bool is_character_device(Stream stream) {
    const __wasi_fd_t descriptor = stream == Stream::input ? kInput : stream == Stream::output ? kOutput : kError;
    __wasi_fdstat_t status{};
    return __wasi_fd_fdstat_get(descriptor, &status) == 0 && status.fs_filetype == __WASI_FILETYPE_CHARACTER_DEVICE;
}

void end_process(int status) { __wasi_proc_exit(static_cast<__wasi_exitcode_t>(status)); }

}  // namespace potencia::platform
