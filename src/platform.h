// What the program needs of the operating system, and nothing more: the three
// standard handles, whether each is a character device, the text of a
// failure's cause, and ending the process. One source file per operating
// system implements it; POSIX and WASI share the names of the causes.
#pragma once

#include <cstddef>

namespace potencia::platform {

// The line end of messages on standard error.
#if defined(_WIN32)
inline constexpr char kLineEnd[] = "\r\n";
#else
inline constexpr char kLineEnd[] = "\n";
#endif

// Prepares the process before any stream is used: a write to a closed pipe,
// or beyond a file-size limit, must fail as a write instead of ending the
// process by a signal.
void prepare_process();

// One request for standard input: `count` bytes, or none with `error` 0 for
// the end of input, or none with the system's error code. Either of the
// last two holds for this request only.
struct ReadResult {
    std::size_t count = 0;
    int error = 0;
};
ReadResult read_input(char* buffer, std::size_t capacity);

// Writes all bytes to standard output; returns 0, or the system's error code
// of the write that did not take them all.
int write_output(const char* data, std::size_t size);

// Writes unbuffered to standard error; failures are ignored, since there is
// nowhere left to report them.
void write_error(const char* data, std::size_t size);

enum class Stream { input, output, error };
bool is_character_device(Stream stream);

// The cause of a failed read or write in the messages' style: upper-case
// ASCII, the system's name for the code in parentheses; null for a code
// without a text of its own.
const char* describe_error(int code);

[[noreturn]] void end_process(int status);

}  // namespace potencia::platform
