#include <windows.h>

#include <algorithm>
#include <string>

#include "services/errors/platform_output.h"
#include "services/errors/signals.h"

namespace renumber {

// Not named by every SDK.
constexpr int diskQuotaExceeded = 1295;

WriteOutcome writeAll(PlatformHandle handle, std::string_view bytes, OnInterrupt onInterrupt, bool) {
    // A break comes to a handler thread of its own, which cancels a write that waits: that is
    // this platform's interrupted call.
    const HANDLE target = reinterpret_cast<HANDLE>(handle);
    WriteOutcome outcome;
    while (outcome.written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - outcome.written, 1u << 30));
        DWORD taken = 0;
        if (!::WriteFile(target, bytes.data() + outcome.written, chunk, &taken, nullptr)) {
            const DWORD error = ::GetLastError();
            outcome.written += taken;
            if (error == ERROR_OPERATION_ABORTED) {
                if (onInterrupt == OnInterrupt::CheckForSignal) checkForSignal();
                if (onInterrupt == OnInterrupt::StopForSignal && pendingSignal() != 0) {
                    outcome.interrupted = true;
                    return outcome;
                }
                continue;
            }
            outcome.error = static_cast<int>(error);
            return outcome;
        }
        if (taken == 0) {
            outcome.error = ERROR_DISK_FULL;
            return outcome;
        }
        outcome.written += taken;
    }
    return outcome;
}

std::string errorText(int error) {
    // The failures a stream meets, in the words the POSIX build uses for them.
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return "Broken pipe";
    case ERROR_INVALID_HANDLE: return "Bad file descriptor";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_FILE_TOO_LARGE: return "File too large";
    default: break;
    }
    char text[512] = {};
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                          static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                          text, sizeof text, nullptr);
    std::string wording(text, length);
    while (!wording.empty() && (wording.back() == '\n' || wording.back() == '\r' || wording.back() == '.' ||
                                wording.back() == ' ')) {
        wording.pop_back();
    }
    return wording.empty() ? "Error " + std::to_string(error) : wording;
}

bool mediumFullError(int error) noexcept {
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == ERROR_FILE_TOO_LARGE ||
           error == diskQuotaExceeded;
}

}  // namespace renumber
