// What surrounds the dialogue: the floating-point control settings, the
// order of start-up, the normal end and the abnormal end.
#pragma once

// A namespace of its own: `exit`, `_exit` and `abort` here are the program's
// ends, not the C library's, and every call names which one it means.
namespace potencia::runtime {

// The control word loaded at start-up: 64-bit precision, rounding to
// nearest even, denormal, underflow and precision exceptions masked.
inline constexpr unsigned _default87 = 0x1332;

// Takes the bits set in `mask` from `new_value`; returns the word in force.
unsigned _control87(unsigned new_value, unsigned mask);

// Re-initialises the unit and loads bits 0 to 12 from _default87.
void _fpreset();

// The normal end: writes out pending standard output, then ends the process.
// When standard output refused a write, says so; a status of 0 becomes 1.
[[noreturn]] void exit(int status);

// Ends the process at once, without writing out pending output.
[[noreturn]] void _exit(int status);

// The abnormal end: the message on standard error and status 3.
[[noreturn]] void abort();

// Start-up in its fixed order, then `program`, then exit with its status.
// `set_up_streams` is the stream set-up; tests replace it to make it fail.
[[noreturn]] void start(int (*program)(), void (*set_up_streams)());

}  // namespace potencia::runtime
