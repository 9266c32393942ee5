// The platform layer on Windows: the console API on the three standard
// handles. Text mode is the program's own input layer, so the bytes pass
// through here unchanged. No console control handler is installed, so
// Ctrl-C and Ctrl-Break take the system's default action. Console, pipe and
// file handles given to a console program are synchronous, so a read or
// write here never comes back with "would block".
#include <windows.h>

#include "platform.h"

// The arguments play no part: no wildcard expansion at start-up.
extern "C" {
int _dowildcard = 0;
}

namespace potencia::platform {

namespace {

// ReadFile and WriteFile count in a DWORD; 1 GiB per call keeps every count
// far from its limit and from the size of any one buffer of the program.
constexpr DWORD kLargestTransfer = 0x40000000u;

DWORD transfer_size(std::size_t size) { return size > kLargestTransfer ? kLargestTransfer : static_cast<DWORD>(size); }

HANDLE standard_handle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

int write_all(DWORD which, const char* data, std::size_t size) {
    const HANDLE handle = standard_handle(which);
    if (handle == nullptr) return ERROR_INVALID_HANDLE;
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, transfer_size(size), &written, nullptr)) return static_cast<int>(GetLastError());
        if (written == 0) return ERROR_WRITE_FAULT;  // no progress and no cause: never loop on it
        data += written;
        size -= written;
    }
    return 0;
}

}  // namespace

void prepare_process() {}

ReadResult read_input(char* buffer, std::size_t capacity) {
    const HANDLE handle = standard_handle(STD_INPUT_HANDLE);
    if (handle == nullptr) return {0, ERROR_INVALID_HANDLE};
    DWORD count = 0;
    if (ReadFile(handle, buffer, transfer_size(capacity), &count, nullptr)) return {count, 0};
    const DWORD error = GetLastError();
    // The writer of a pipe has gone: that is the end of the input.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
    return {0, static_cast<int>(error)};
}

int write_output(const char* data, std::size_t size) { return write_all(STD_OUTPUT_HANDLE, data, size); }

void write_error(const char* data, std::size_t size) { static_cast<void>(write_all(STD_ERROR_HANDLE, data, size)); }

bool is_character_device(Stream stream) {
    const DWORD which = stream == Stream::input    ? STD_INPUT_HANDLE
                        : stream == Stream::output ? STD_OUTPUT_HANDLE
                                                   : STD_ERROR_HANDLE;
    const HANDLE handle = standard_handle(which);
    return handle != nullptr && GetFileType(handle) == FILE_TYPE_CHAR;
}

const char* describe_error(int code) {
    switch (code) {
        case ERROR_INVALID_FUNCTION: return "OPERACAO INVALIDA NESTE HANDLE (ERROR_INVALID_FUNCTION)";
        case ERROR_INVALID_HANDLE: return "HANDLE FECHADO OU INVALIDO (ERROR_INVALID_HANDLE)";
        case ERROR_ACCESS_DENIED: return "ACESSO NEGADO (ERROR_ACCESS_DENIED)";
        case ERROR_BROKEN_PIPE: return "O LEITOR FECHOU O CANAL (ERROR_BROKEN_PIPE)";
        case ERROR_NO_DATA: return "O CANAL ESTA SENDO FECHADO (ERROR_NO_DATA)";
        case ERROR_PIPE_NOT_CONNECTED: return "O CANAL NAO ESTA CONECTADO (ERROR_PIPE_NOT_CONNECTED)";
        case ERROR_DISK_FULL: return "SEM ESPACO NO DISCO (ERROR_DISK_FULL)";
        case ERROR_HANDLE_DISK_FULL: return "SEM ESPACO NO DISCO (ERROR_HANDLE_DISK_FULL)";
        case ERROR_WRITE_FAULT: return "FALHA DE ESCRITA (ERROR_WRITE_FAULT)";
        case ERROR_READ_FAULT: return "FALHA DE LEITURA (ERROR_READ_FAULT)";
        case ERROR_INVALID_PARAMETER: return "PARAMETRO INVALIDO (ERROR_INVALID_PARAMETER)";
        default: return nullptr;
    }
}

void end_process(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace potencia::platform
