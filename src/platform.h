// What the program needs of the operating system, and nothing more: the three
// standard handles, whether standard output is a character device, and
// ending the process. One source file per operating system implements it.
#pragma once

#include <cstddef>

namespace potencia::platform {

// Prepares the process before any stream is used: a write to a closed pipe
// must fail as a write instead of ending the process.
void prepare_process();

// Reads at most `capacity` bytes from standard input. Returns the count; 0
// stands for the end of input or an error, for this request only.
std::size_t read_input(char* buffer, std::size_t capacity);

// Writes all bytes to standard output; false when it did not take them all.
bool write_output(const char* data, std::size_t size);

// Writes unbuffered to standard error; failures are ignored.
void write_error(const char* data, std::size_t size);

bool output_is_character_device();

[[noreturn]] void end_process(int status);

}  // namespace potencia::platform
