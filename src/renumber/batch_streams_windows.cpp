#include <windows.h>

#include "renumber/batch_streams.h"

namespace renumber {

PlatformHandle standardStreamHandle(StandardStream stream) {
    // A stream that was never given fails as a closed descriptor does on POSIX.
    return reinterpret_cast<PlatformHandle>(
        ::GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE));
}

namespace {

FileHandle duplicateStandardHandle(DWORD stream) {
    const HANDLE original = ::GetStdHandle(stream);
    HANDLE duplicate = nullptr;
    if (original == nullptr || original == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), original, ::GetCurrentProcess(), &duplicate, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        return noFileHandle;
    }
    return reinterpret_cast<FileHandle>(duplicate);
}

}  // namespace

FileHandle duplicateStandardOutput() {
    return duplicateStandardHandle(STD_OUTPUT_HANDLE);
}

FileHandle duplicateStandardInput() {
    return duplicateStandardHandle(STD_INPUT_HANDLE);
}

bool standardInputIsTerminal() {
    DWORD mode = 0;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    return ::GetFileType(input) == FILE_TYPE_CHAR && ::GetConsoleMode(input, &mode);
}

bool standardInputIsOpenForReading() {
    // A handle of standard input that is there is open for reading: Windows has no other kind.
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    return input != nullptr && input != INVALID_HANDLE_VALUE;
}

std::string_view standardInputName() {
    // Windows has no name for standard input: it is taken as the handle it is.
    return {};
}

}  // namespace renumber
