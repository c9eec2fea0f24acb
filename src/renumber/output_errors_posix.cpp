#include "renumber/output_errors.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "renumber/ending.h"

namespace renumber {

namespace {

int writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// "renumber: write error: " and the system's text for `error`, with a line end.
std::string writeErrorLine(int error) {
    return std::string("renumber: write error: ") + std::strerror(error) + "\n";
}

}  // namespace

int writeAndCloseStandardOutput(std::string_view bytes) {
    // As in the run, where SIGPIPE is ignored from the start.
    std::signal(SIGPIPE, SIG_IGN);
    const int error = writeAll(STDOUT_FILENO, bytes);
    if (::close(STDOUT_FILENO) != 0 && error == 0 && errno != EINTR) {
        return errno;
    }
    return error;
}

int statusAfterStandardOutput(int error, int status) {
    if (error == 0) {
        return status;
    }
    (void)writeAll(STDERR_FILENO, writeErrorLine(error));
    return status == normalExitStatus ? errorExitStatus : status;
}

}  // namespace renumber
