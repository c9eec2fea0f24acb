#include "renumber/output_errors.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "renumber/ending.h"
#include "services/errors/platform_output.h"

namespace renumber {

namespace {

int writeWhole(int descriptor, std::string_view bytes) {
    return writeAll(descriptor, bytes, OnInterrupt::Retry).error;
}

// "renumber: write error: " and the system's text for `error`, with a line end.
std::string writeErrorLine(int error) {
    return std::string("renumber: write error: ") + errorText(error) + "\n";
}

}  // namespace

int writeAndCloseStandardOutput(std::string_view bytes) {
    // As in the run, where SIGPIPE is ignored from the start.
    std::signal(SIGPIPE, SIG_IGN);
    const int error = writeWhole(STDOUT_FILENO, bytes);
    if (::close(STDOUT_FILENO) != 0 && error == 0 && errno != EINTR) {
        return errno;
    }
    return error;
}

int statusAfterStandardOutput(int error, int status) {
    if (error == 0) {
        return status;
    }
    (void)writeWhole(STDERR_FILENO, writeErrorLine(error));
    return status == normalExitStatus ? errorExitStatus : status;
}

}  // namespace renumber
