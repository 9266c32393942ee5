// The platform layer on Windows: the console API on the three standard
// handles. Text mode is the program's own input layer, so the bytes pass
// through here unchanged. No console control handler is installed, so
// Ctrl-C and Ctrl-Break take the system's default action.
#include <windows.h>

#include "platform.h"

// The arguments play no part: no wildcard expansion at start-up.
extern "C" {
int _dowildcard = 0;
}

namespace potencia::platform {

namespace {
bool write_all(DWORD which, const char* data, std::size_t size) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}
}  // namespace

void prepare_process() {}

std::size_t read_input(char* buffer, std::size_t capacity) {
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return 0;
    DWORD count = 0;
    const DWORD wanted = capacity > 0x40000000u ? 0x40000000u : static_cast<DWORD>(capacity);
    if (!ReadFile(handle, buffer, wanted, &count, nullptr)) return 0;  // a broken pipe is the end too
    return count;
}

bool write_output(const char* data, std::size_t size) { return write_all(STD_OUTPUT_HANDLE, data, size); }

void write_error(const char* data, std::size_t size) { static_cast<void>(write_all(STD_ERROR_HANDLE, data, size)); }

bool output_is_character_device() { return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR; }

void end_process(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace potencia::platform
