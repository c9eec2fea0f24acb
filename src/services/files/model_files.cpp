// Opening and closing model files; reading and writing lines are in line_reading.cpp and
// line_writing.cpp.

#include "services/files/model_files.h"

#include <memory>
#include <new>

#include "services/errors/signals.h"
#include "services/files/file_spec.h"
#include "services/files/file_transfer.h"
#include "services/files/reserved_devices.h"

namespace renumber {

namespace {

FileName fileNameOf(FileTable& files, const TextValue& spec, std::source_location where) {
    try {
        return canonicalFileName(files.fileSystem, spec.view(), where);
    } catch (const std::bad_alloc&) {
        raiseRunError(ErrorCode::OutOfStringSpace, where);
    }
}

std::unique_ptr<OpenFile> newOpenFile(Whole fileNumber, Direction direction, std::source_location where) {
    try {
        auto file = std::make_unique<OpenFile>();
        file->block.reset(new (std::align_val_t{BlockRelease::blockAlignment}) char[diskBlockSize]());
        file->blockCapacity = diskBlockSize;
        file->fileNumber = static_cast<std::uint8_t>(fileNumber);
        file->direction = direction;
        file->cutPending = direction == Direction::Writing;
        return file;
    } catch (const std::bad_alloc&) {
        raiseRunError(ErrorCode::OutOfMemory, where);
    }
}

bool sameFileIsOpen(const FileTable& files, const std::string& name, const FileStatus& status) {
    for (const auto& open : files.files) {
        if (!open) continue;
        if (!name.empty() && open->canonicalName == name) return true;
        // Devices are not files: the same port may be open both ways.
        if (status.fault == FileFault::None && status.kind != FileKind::CharacterDevice &&
            open->hasIdentity && open->identity == status.identity) {
            return true;
        }
    }
    return false;
}

// "a/b/c" is missing either itself or one of its directories; only the second is a path fault.
bool directoryOfNameExists(FileSystem& fileSystem, const std::string& name) {
    std::string directory = name;
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    const std::size_t slash = directory.rfind('/');
    directory.resize(slash == 0 || slash == std::string::npos ? 1 : slash);
    const FileStatus status = fileSystem.statusOfName(directory);
    return status.fault == FileFault::None && status.kind == FileKind::Directory;
}

void openNamedFile(FileTable& files, OpenFile& file, std::source_location where) {
    const bool writing = file.direction == Direction::Writing;
    FileSystem& fileSystem = files.fileSystem;
    OpenResult opened;
    do {
        opened = writing ? fileSystem.openOrCreate(file.canonicalName)
                         : fileSystem.openExisting(file.canonicalName);
        if (opened.fault == FileFault::Interrupted) checkForSignal();
    } while (opened.fault == FileFault::Interrupted);
    if (opened.fault == FileFault::NotFound && !directoryOfNameExists(fileSystem, file.canonicalName)) {
        raiseRunError(ErrorCode::PathNotFound, where);
    }
    if (opened.fault != FileFault::None) {
        const FaultStep step = writing ? FaultStep::OpeningForWriting : FaultStep::OpeningForReading;
        raiseRunError(errorForFault(opened.fault, FaultSite{step, false, false, writing}), where);
    }
    adoptOpenedHandle(files, file, opened.handle, where);
}

void openFile(FileTable& files, Whole fileNumber, const TextValue& spec, Direction direction,
              std::source_location where) {
    FileName name = fileNameOf(files, spec, where);
    if (name.device != ReservedDevice::None) checkReservedDeviceDirection(name.device, direction, where);
    if (fileNumber < 1 || fileNumber > maxFileNumber) raiseRunError(ErrorCode::BadFileNameOrNumber, where);
    if (files.files[fileNumber]) raiseRunError(ErrorCode::FileAlreadyOpen, where);
    std::unique_ptr<OpenFile> file = newOpenFile(fileNumber, direction, where);
    // The same-file test comes before anything is opened, so nothing is created or changed.
    if (direction == Direction::Writing && name.device == ReservedDevice::None &&
        sameFileIsOpen(files, name.canonicalName, files.fileSystem.statusOfName(name.canonicalName))) {
        raiseRunError(ErrorCode::FileAlreadyOpen, where);
    }
    if (name.device != ReservedDevice::None) {
        openReservedDevice(files, *file, name.device, where);
    } else {
        file->canonicalName = std::move(name.canonicalName);
        openNamedFile(files, *file, where);
    }
    files.files[fileNumber] = std::move(file);
}

// Output still held is passed on first; a failure closes the file and takes it out.
void finishFile(FileTable& files, OpenFile& file, std::source_location where) {
    const bool writing = file.direction == Direction::Writing;
    if (writing && file.handle >= 0) passBlock(files, file, where);
    if (file.handle < 0) return;
    const FileFault fault = files.fileSystem.close(file.handle);
    file.handle = -1;
    if (writing && fault != FileFault::None) {
        closeAndRaise(files, file, errorForFault(fault, transferSite(file)), where);
    }
}

}  // namespace

FaultSite transferSite(const OpenFile& file) {
    return FaultSite{FaultStep::Transferring, file.target == FileTarget::CharacterDevice, file.printer,
                     file.direction == Direction::Writing};
}

void closeAndRaise(FileTable& files, OpenFile& file, ErrorCode code, std::source_location where) {
    if (file.handle >= 0) files.fileSystem.close(file.handle);
    file.handle = -1;
    files.files[file.fileNumber].reset();
    raiseRunError(code, where);
}

void adoptOpenedHandle(FileTable& files, OpenFile& file, FileHandle handle, std::source_location where) {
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
        raiseRunError(refusal, where);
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

void openForReading(FileTable& files, Whole fileNumber, const TextValue& spec, std::source_location where) {
    openFile(files, fileNumber, spec, Direction::Reading, where);
}

void openForWriting(FileTable& files, Whole fileNumber, const TextValue& spec, std::source_location where) {
    openFile(files, fileNumber, spec, Direction::Writing, where);
}

void closeAllFiles(FileTable& files, std::source_location where) {
    for (auto& slot : files.files) {
        if (!slot) continue;
        // The file stays in the table while it is finished, so a signal that stops this
        // leaves it to be finished again by the ending.
        finishFile(files, *slot, where);
        slot.reset();
    }
}

}  // namespace renumber
