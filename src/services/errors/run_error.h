#pragma once
// The ways a run stops early. A failing operation never returns an error code: it raises
// one of these, and only the top of the program catches them to carry out the ending.

#include <cstdint>
#include <source_location>
#include <string>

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
    /// The statement of the program whose call failed, which the report's address names.
    std::source_location where;
    /// A file the failure leaves holding the whole new model, which the report names; empty for
    /// none.
    std::string keptFile = {};
};

/// Thrown by breakRun: Ctrl+C while an answer was typed; "*Break*" is already shown.
struct RunBreak {};

/// Thrown when a signal that ends the run (SIGTERM, SIGHUP, SIGINT and the like) was received.
struct RunSignal {
    int signalNumber;
};

/// Ends the run with the error report of `code`. The operation the program called names the
/// statement (reportedAt); inside the services nobody knows it.
[[noreturn]] void raiseRunError(ErrorCode code);
/// The same where the statement is known: in an operation the program calls, or in the
/// program itself.
[[noreturn]] void raiseRunError(ErrorCode code, std::source_location where);

/// Carries out `operation` for the statement at `where`: a RunError raised anywhere inside it
/// names that statement. The operations the program calls take `where` as a defaulted
/// argument, so it is the program's own statement; when one of them calls another, the
/// outer one names the statement last. Costs nothing while nothing is raised.
template <typename Operation>
decltype(auto) reportedAt(std::source_location where, Operation&& operation) {
    try {
        return operation();
    } catch (RunError& error) {
        error.where = where;
        throw;
    }
}

/// Ends the run as a break. The caller has already written "*Break*".
[[noreturn]] void breakRun();

}  // namespace renumber
