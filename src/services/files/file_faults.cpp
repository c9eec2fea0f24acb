#include "services/files/file_faults.h"

namespace renumber {

namespace {

// Faults of the device or medium: the same report whatever the operation.
bool deviceFault(FileFault fault, const FaultSite& site, ErrorCode& code) noexcept {
    switch (fault) {
    case FileFault::ReadOnlyFileSystem: code = ErrorCode::PermissionDenied; return true;  // write-protected
    case FileFault::NoMedium: code = ErrorCode::DiskNotReady; return true;
    case FileFault::WrongMediumType: code = ErrorCode::DiskMediaError; return true;
    case FileFault::NoSuchDeviceOrAddress:
    case FileFault::NoSuchDevice: code = ErrorCode::DeviceUnavailable; return true;
    case FileFault::TimedOut: code = ErrorCode::DeviceTimeout; return true;
    case FileFault::InputOutput:
        // A device that fails while taking output has a write fault; everything else
        // that fails on the medium is a general I/O failure.
        code = site.characterDevice && site.writing ? ErrorCode::DeviceFault : ErrorCode::DeviceIOError;
        return true;
    default: return false;
    }
}

ErrorCode openingFault(FileFault fault, bool writing) noexcept {
    switch (fault) {
    case FileFault::NotFound: return ErrorCode::FileNotFound;
    case FileFault::NotDirectory:
    case FileFault::TooManySymbolicLinks: return ErrorCode::PathNotFound;
    case FileFault::AccessDenied:
    case FileFault::NotPermitted:
    case FileFault::IsDirectory:
    case FileFault::FileTooLarge: return ErrorCode::PathFileAccessError;
    case FileFault::WouldBlock:
    case FileFault::Busy:
    case FileFault::TextFileBusy: return ErrorCode::PermissionDenied;  // held by another program
    case FileFault::NameTooLong: return ErrorCode::BadFileName;
    case FileFault::OutOfMemory: return ErrorCode::OutOfMemory;
    // The directory has no room for the new file's entry.
    case FileFault::NoSpace:
    case FileFault::QuotaExceeded: return ErrorCode::DiskFull;
    default: return writing ? ErrorCode::TooManyFiles : ErrorCode::FileNotFound;
    }
}

ErrorCode transferFault(FileFault fault, const FaultSite& site) noexcept {
    switch (fault) {
    case FileFault::NoSpace:
    case FileFault::QuotaExceeded:
    case FileFault::FileTooLarge:
        if (!site.characterDevice) return ErrorCode::DiskFull;
        return site.printer ? ErrorCode::OutOfPaper : ErrorCode::DeviceIOError;
    case FileFault::WouldBlock:
    case FileFault::Busy:
    case FileFault::TextFileBusy:
        // On a disk file that is a lock of another program; a device is just not ready.
        return site.characterDevice ? ErrorCode::DeviceTimeout : ErrorCode::PermissionDenied;
    default:
        return site.characterDevice ? ErrorCode::DeviceIOError : ErrorCode::PathFileAccessError;
    }
}

}  // namespace

ErrorCode errorForFault(FileFault fault, const FaultSite& site) noexcept {
    if (site.standardOutput && site.step == FaultStep::Transferring) {
        const bool full = fault == FileFault::NoSpace || fault == FileFault::QuotaExceeded ||
                          fault == FileFault::FileTooLarge;
        return full ? ErrorCode::DiskFull : ErrorCode::DeviceIOError;
    }
    if (ErrorCode code{}; deviceFault(fault, site, code)) return code;
    switch (site.step) {
    case FaultStep::OpeningForReading: return openingFault(fault, false);
    case FaultStep::OpeningForWriting: return openingFault(fault, true);
    case FaultStep::Transferring: return transferFault(fault, site);
    }
    return ErrorCode::DeviceIOError;
}

}  // namespace renumber
