// What opening, reading, writing and closing share: where a transfer happens, how a file
// that failed is taken out, how an opened handle is taken in, and how a block is passed on.

#include "services/files/file_transfer.h"

#include "services/errors/signals.h"
#include "services/files/replacement.h"

namespace renumber {

namespace {

void cutIfPending(FileTable& files, OpenFile& file) {
    if (!file.cutPending) return;
    if (file.truncatable) {
        FileFault fault;
        while ((fault = files.fileSystem.truncate(file.handle)) == FileFault::Interrupted) {
            checkForSignal();
        }
        if (fault != FileFault::None) {
            closeAndRaise(files, file, errorForFault(fault, transferSite(file)));
        }
    }
    file.cutPending = false;
}

}  // namespace

bool sameFileIsOpen(const FileTable& files, const std::string& name, const FileStatus& status) {
    for (const auto& open : files.files) {
        if (!open) continue;
        if (!name.empty() && files.fileSystem.sameName(open->canonicalName, name)) return true;
        // Devices are not files: the same port may be open both ways.
        if (status.fault == FileFault::None && status.kind != FileKind::CharacterDevice &&
            open->hasIdentity && open->identity == status.identity) {
            return true;
        }
    }
    return false;
}

FaultSite transferSite(const OpenFile& file) {
    return FaultSite{FaultStep::Transferring, file.target == FileTarget::CharacterDevice, file.printer,
                     file.direction == Direction::Writing, file.standardOutput};
}

void closeAndRaise(FileTable& files, OpenFile& file, ErrorCode code) {
    abandonOutput(files, file);
    files.files[file.fileNumber].reset();
    raiseRunError(code);
}

void adoptOpenedHandle(FileTable& files, OpenFile& file, FileHandle handle) {
    const bool writing = file.direction == Direction::Writing;
    const FileStatus status = files.fileSystem.statusOf(handle);
    ErrorCode refusal{};
    if (status.fault != FileFault::None) {
        const FaultStep step = writing ? FaultStep::OpeningForWriting : FaultStep::OpeningForReading;
        refusal = errorForFault(status.fault, FaultSite{step, false, file.printer, writing});
    } else if (status.kind == FileKind::Directory) {
        refusal = ErrorCode::PathFileAccessError;
    } else if (writing && sameFileIsOpen(files, {}, status)) {
        // A link to a file already open, or one that appeared under this name meanwhile.
        refusal = ErrorCode::FileAlreadyOpen;
    }
    if (refusal != ErrorCode{}) {
        files.fileSystem.close(handle);
        raiseRunError(refusal);
    }
    file.handle = handle;
    file.hasIdentity = true;
    file.identity = status.identity;
    file.truncatable = status.kind == FileKind::Regular;
    if (status.kind == FileKind::CharacterDevice) {
        // A device is served a byte at a time, so nothing is taken from it before it is needed.
        file.target = FileTarget::CharacterDevice;
        if (!writing) file.blockCapacity = 1;
    }
}

void passBlock(FileTable& files, OpenFile& file) {
    if (file.discards) {
        file.fill = 0;
        return;
    }
    cutIfPending(files, file);
    // `position` counts the bytes already taken, so a signal between two transfers
    // leaves the block to be finished by the closing.
    while (file.position < file.fill) {
        const TransferResult result = files.fileSystem.writeBlock(
            file.handle, file.block.get() + file.position, file.fill - file.position);
        if (result.fault == FileFault::Interrupted) {
            checkForSignal();
            continue;
        }
        // A medium that takes nothing without saying why is full.
        const FileFault fault = result.fault == FileFault::None && result.count == 0
                                    ? FileFault::NoSpace
                                    : result.fault;
        if (fault != FileFault::None) {
            closeAndRaise(files, file, errorForFault(fault, transferSite(file)));
        }
        file.position += result.count;
    }
    file.fill = 0;
    file.position = 0;
}

}  // namespace renumber
