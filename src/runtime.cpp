#include "runtime.h"

#include <exception>
#include <new>

#include "console.h"
#include "diagnostics.h"
#include "extended/control_word.h"
#include "platform.h"

namespace potencia::runtime {

unsigned _control87(unsigned new_value, unsigned mask) {
    const unsigned word = (x87::control_word() & ~mask) | (new_value & mask);
    x87::set_control_word(static_cast<std::uint16_t>(word & 0xFFFF));
    return x87::control_word();
}

void _fpreset() {
    x87::set_control_word(x87::kInitialControlWord);
    runtime::_control87(_default87, 0x1FFF);
}

void exit(int status) {
    // A refused write is reported even after a failed read: both happened.
    if (!release_standard_streams()) {
        report_output_failure(standard_output());
        if (status == 0) status = 1;
    }
    platform::end_process(status);
}

void _exit(int status) { platform::end_process(status); }

void abort() {
    static constexpr char kLineEnd[] = "\r\n";
    static constexpr char kMessage[] = "Abnormal program termination";
    platform::write_error(kLineEnd, sizeof kLineEnd - 1);
    platform::write_error(kMessage, sizeof kMessage - 1);
    platform::write_error(kLineEnd, sizeof kLineEnd - 1);
    runtime::_exit(3);
}

namespace {

int run(int (*program)(), void (*set_up_streams)()) {
    platform::prepare_process();
    set_up_streams();
    return program();
}

}  // namespace

void start(int (*program)(), void (*set_up_streams)()) {
    runtime::_fpreset();
    // The outermost handler: whatever escapes, even from a noexcept path, ends abnormally.
    std::set_terminate([] { runtime::abort(); });
    // Running out of memory ends abnormally at once: where no exception can
    // be thrown (WebAssembly), allocation would otherwise give a null pointer.
    std::set_new_handler([] { runtime::abort(); });
#if defined(__cpp_exceptions)
    int status = 0;
    try {
        status = run(program, set_up_streams);
    } catch (...) {
        runtime::abort();
    }
#else
    const int status = run(program, set_up_streams);
#endif
    runtime::exit(status);
}

}  // namespace potencia::runtime
