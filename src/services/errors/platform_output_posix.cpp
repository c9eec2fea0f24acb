#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "services/errors/platform_output.h"
#include "services/errors/signals.h"

namespace renumber {

WriteOutcome writeAll(PlatformHandle handle, std::string_view bytes, OnInterrupt onInterrupt, bool waitForRoom) {
    const int descriptor = static_cast<int>(handle);
    WriteOutcome outcome;
    while (outcome.written < bytes.size()) {
        const std::size_t left = bytes.size() - outcome.written;
        const ssize_t n = ::write(descriptor, bytes.data() + outcome.written, left > SSIZE_MAX ? SSIZE_MAX : left);
        if (n > 0) {
            outcome.written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (onInterrupt == OnInterrupt::CheckForSignal) checkForSignal();
            if (onInterrupt == OnInterrupt::StopForSignal && pendingSignal() != 0) {
                outcome.interrupted = true;
                return outcome;
            }
            continue;
        }
        if (n < 0 && waitForRoom && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd poller{descriptor, POLLOUT, 0};
            if (::poll(&poller, 1, 1000) > 0) continue;
        }
        outcome.error = n < 0 ? errno : ENOSPC;
        return outcome;
    }
    return outcome;
}

std::string errorText(int error) {
    return std::strerror(error);
}

bool mediumFullError(int error) noexcept {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

}  // namespace renumber
