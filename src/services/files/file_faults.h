#pragma once
// Which report a fault of the operating system gives, by where it happened.

#include "services/errors/run_error.h"
#include "services/files/file_system.h"

namespace renumber {

/// The operation during which a fault came, and what kind of file it concerned.
enum class FaultStep { OpeningForReading, OpeningForWriting, Transferring };

struct FaultSite {
    FaultStep step = FaultStep::Transferring;
    bool characterDevice = false;
    bool printer = false;   // a printer port: its "medium full" is paper run out
    bool writing = false;   // a write, cut or close rather than a read
    bool standardOutput = false;  // a handle on it: a full medium or a failed stream, nothing else
};

/// The error code of `fault` (not None, not Interrupted) at `site`. NotFound while opening
/// gives "File not found"; the caller tells a missing directory ("Path not found") apart.
ErrorCode errorForFault(FileFault fault, const FaultSite& site) noexcept;

}  // namespace renumber
