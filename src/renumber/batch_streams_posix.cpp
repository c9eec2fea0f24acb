#include <fcntl.h>
#include <unistd.h>

#include "renumber/batch_streams.h"

namespace renumber {

PlatformHandle standardStreamHandle(StandardStream stream) {
    return stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

FileHandle duplicateStandardOutput() {
    // The duplicate shares standard output's file offset, and closing it leaves the original open.
    return ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
}

FileHandle duplicateStandardInput() {
    return ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
}

bool standardInputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool standardInputIsOpenForReading() {
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_WRONLY;
}

std::string_view standardInputName() {
    // Opened anew, standard input is read in blocks like any other model, and the same-file
    // test knows it by its identity.
    return "/dev/stdin";
}

}  // namespace renumber
