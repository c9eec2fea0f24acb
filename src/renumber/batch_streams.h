#pragma once
// Standard output and standard error as the batch form writes them: collected and passed on
// in large writes, with the first failed write remembered for the report.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "services/files/file_system.h"

namespace renumber {

/// How many bytes are collected before they are passed on: large enough that a model of short
/// lines sent to a pipe, or the report of one, costs few calls.
inline constexpr std::size_t collectedBytes = 256 * 1024;

/// Why a write failed.
struct StreamFailure {
    bool mediumFull = false;  // no room left (or the file may grow no further)
    std::string text;         // the system's wording, as "No space left on device"
};

class OutputStream {
public:
    virtual ~OutputStream() = default;
    /// Adds bytes; they may stay collected until flush(). After a failure they are dropped.
    virtual void write(std::string_view bytes) = 0;
    /// Passes on everything collected; false once a write has failed.
    virtual bool flush() = 0;
    /// The first failure; empty text while none has happened.
    virtual const StreamFailure& failure() const = 0;
};

/// Standard output or standard error of this process. A signal that interrupts a write is
/// checked for (checkForSignal) before the write is tried again.
std::unique_ptr<OutputStream> openOutputStream(StandardStream stream);

/// The platform's handle of standard output or standard error (a descriptor on POSIX).
PlatformHandle standardStreamHandle(StandardStream stream);

/// A handle of this process's own on standard output, for the file service to write the new
/// model through in blocks; -1 when standard output is not open.
FileHandle duplicateStandardOutput();

/// A handle of this process's own on standard input, for the file service to read the old
/// model through where standardInputName() is empty; noFileHandle when it is not open.
FileHandle duplicateStandardInput();

/// Whether standard input is a terminal.
bool standardInputIsTerminal();

/// Whether standard input is open for reading (not, say, a file opened for writing only).
bool standardInputIsOpenForReading();

/// The name under which the file service opens standard input as a file; empty where the
/// platform has none (Windows), and duplicateStandardInput() gives its handle instead.
std::string_view standardInputName();

}  // namespace renumber
