#include <windows.h>

#include <string>

#include "renumber/ending.h"
#include "renumber/output_errors.h"
#include "services/errors/platform_output.h"

namespace renumber {

namespace {

int writeWhole(DWORD stream, std::string_view bytes) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    return writeAll(reinterpret_cast<PlatformHandle>(handle), bytes, OnInterrupt::Retry).error;
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

}  // namespace

int writeAndCloseStandardOutput(std::string_view bytes) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (isConsole(output)) {
        // On the console the text goes in as characters, whatever its code page.
        const std::wstring text(bytes.begin(), bytes.end());
        DWORD written = 0;
        return ::WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)
                   ? 0
                   : static_cast<int>(::GetLastError());
    }
    const int error = writeWhole(STD_OUTPUT_HANDLE, bytes);
    if (output != nullptr && output != INVALID_HANDLE_VALUE && !::CloseHandle(output) && error == 0) {
        return static_cast<int>(::GetLastError());
    }
    return error;
}

int statusAfterStandardOutput(int error, int status) {
    if (error == 0) return status;
    (void)writeWhole(STD_ERROR_HANDLE, "renumber: write error: " + errorText(error) + "\n");
    return status == normalExitStatus ? errorExitStatus : status;
}

}  // namespace renumber
