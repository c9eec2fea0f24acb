#pragma once
// The one way this program writes a buffer to an open handle of the platform: to the end, with
// the platform's own retries, and its failure as the platform's error number. The model files,
// the standard streams, the batch form's streams and the terminal all write through it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace renumber {

/// An open handle of the platform: a file descriptor on POSIX, a HANDLE on Windows.
using PlatformHandle = std::intptr_t;
/// No handle (-1, which is also what Windows calls INVALID_HANDLE_VALUE).
inline constexpr PlatformHandle noPlatformHandle = -1;

/// What a write does when a signal interrupts it.
enum class OnInterrupt : std::uint8_t {
    Retry,           // write again
    StopForSignal,   // stop when a terminating signal is pending (`interrupted`), else again
    CheckForSignal,  // checkForSignal(), which raises RunSignal for a pending one, then again
};

struct WriteOutcome {
    std::size_t written = 0;   // bytes the handle took
    int error = 0;             // the platform's error number (errno, GetLastError); 0 for none
    bool interrupted = false;  // stopped for a pending signal, with no error
};

/// Writes all of `bytes` to `handle`. A write that takes nothing without an error counts as a
/// full medium. `waitForRoom`: a handle that would block (set non-blocking by someone else)
/// is waited for, a second at a time, instead of failing.
WriteOutcome writeAll(PlatformHandle handle, std::string_view bytes, OnInterrupt onInterrupt,
                      bool waitForRoom = false);

/// The platform's wording of `error`, as "No space left on device".
std::string errorText(int error);

/// Whether `error` says the medium is full (or the file may grow no further).
bool mediumFullError(int error) noexcept;

}  // namespace renumber
