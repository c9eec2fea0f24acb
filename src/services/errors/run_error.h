#pragma once
// The ways a run stops early. A failing operation never returns an error code: it raises
// one of these, and only the top of the program catches them to carry out the ending.

#include <cstdint>
#include <source_location>

namespace renumber {

/// Error codes of the reports; each selects a message (errorMessage).
enum class ErrorCode : std::int16_t {
    IllegalFunctionCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    OutOfStringSpace = 14,
    DeviceTimeout = 24,
    DeviceFault = 25,
    OutOfPaper = 27,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    BadFileMode = 54,
    FileAlreadyOpen = 55,
    DeviceIOError = 57,
    DiskFull = 61,
    InputPastEndOfFile = 62,
    BadFileName = 64,
    TooManyFiles = 67,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

/// Thrown by raiseRunError: the run ends with the error report of `code`.
struct RunError {
    ErrorCode code;
    std::source_location where;
};

/// Thrown by breakRun: Ctrl+C while an answer was typed; "*Break*" is already shown.
struct RunBreak {};

/// Thrown when a signal that ends the run (SIGTERM, SIGHUP, SIGINT and the like) was received.
struct RunSignal {
    int signalNumber;
};

/// Ends the run with the error report of `code`; `where` names the failing call site.
[[noreturn]] void raiseRunError(ErrorCode code,
                                std::source_location where = std::source_location::current());

/// Ends the run as a break. The caller has already written "*Break*".
[[noreturn]] void breakRun();

}  // namespace renumber
