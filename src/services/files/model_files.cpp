// Opening and closing model files; reading and writing lines are in line_reading.cpp and
// line_writing.cpp.

#include "services/files/model_files.h"

#include <memory>
#include <new>

#include "services/errors/signals.h"
#include "services/files/file_spec.h"
#include "services/files/file_transfer.h"
#include "services/files/replacement.h"
#include "services/files/reserved_devices.h"
#include "services/files/standard_stream_file.h"

namespace renumber {

namespace {

FileName fileNameOf(FileTable& files, const TextValue& spec) {
    try {
        return canonicalFileName(files.fileSystem, spec.view());
    } catch (const std::bad_alloc&) {
        raiseRunError(ErrorCode::OutOfStringSpace);
    }
}

FileName pathName(std::string_view path) {
    try {
        return FileName{ReservedDevice::None, std::string(path)};
    } catch (const std::bad_alloc&) {
        raiseRunError(ErrorCode::OutOfStringSpace);
    }
}

std::unique_ptr<OpenFile> newOpenFile(FileTable& files, int fileNumber, Direction direction) {
    try {
        auto file = std::make_unique<OpenFile>();
        // Not cleared: on a small model that would be most of the start-up. What a read leaves
        // unwritten is cleared as far as the block is lent to be read (see fetch).
        for (auto& spare : files.spareBlocks) {
            if (spare) {
                file->block = std::move(spare);
                break;
            }
        }
        if (!file->block) {
            file->block.reset(new (std::align_val_t{BlockRelease::blockAlignment}) char[diskBlockSize]);
        }
        file->blockCapacity = diskBlockSize;
        file->fileNumber = static_cast<std::uint8_t>(fileNumber);
        file->direction = direction;
        file->cutPending = direction == Direction::Writing;
        return file;
    } catch (const std::bad_alloc&) {
        raiseRunError(ErrorCode::OutOfMemory);
    }
}

// "a/b/c" is missing either itself or one of its directories; only the second is a path fault.
// A name given as a path may be relative: one without a "/" stands in the current directory.
bool directoryOfNameExists(FileSystem& fileSystem, const std::string& name) {
    // A path as given may have either separator where the system takes both.
    const std::string_view separators = fileSystem.nameSeparator() == '/' ? "/" : "/\\";
    std::string_view path = name;
    while (path.size() > 1 && separators.find(path.back()) != std::string_view::npos) path.remove_suffix(1);
    const std::size_t slash = path.find_last_of(separators);
    const std::size_t root = fileSystem.rootLength(path);
    const bool drivePrefix = fileSystem.namesHaveDrives() && path.size() >= 2 && path[1] == ':';
    // The root keeps its separator ("/", "C:\"); "C:" alone is the current directory of C.
    const std::string directory = slash == std::string_view::npos
                                      ? std::string(drivePrefix ? path.substr(0, 2) : std::string_view("."))
                                  : root != std::string_view::npos && slash <= root
                                      ? std::string(path.substr(0, root + 1))
                                      : std::string(path.substr(0, slash == 0 ? 1 : slash));
    const FileStatus status = fileSystem.statusOfName(directory);
    return status.fault == FileFault::None && status.kind == FileKind::Directory;
}

void openNamedFile(FileTable& files, OpenFile& file) {
    const bool writing = file.direction == Direction::Writing;
    FileSystem& fileSystem = files.fileSystem;
    OpenResult opened;
    do {
        opened = writing ? fileSystem.openOrCreate(file.canonicalName)
                         : fileSystem.openExisting(file.canonicalName);
        if (opened.fault == FileFault::Interrupted) checkForSignal();
    } while (opened.fault == FileFault::Interrupted);
    if (opened.fault == FileFault::NotFound && !directoryOfNameExists(fileSystem, file.canonicalName)) {
        raiseRunError(ErrorCode::PathNotFound);
    }
    if (opened.fault != FileFault::None) {
        const FaultStep step = writing ? FaultStep::OpeningForWriting : FaultStep::OpeningForReading;
        raiseRunError(errorForFault(opened.fault, FaultSite{step, false, false, writing}));
    }
    adoptOpenedHandle(files, file, opened.handle);
}

void openFile(FileTable& files, int fileNumber, FileName name, Direction direction) {
    if (name.device != ReservedDevice::None) checkReservedDeviceDirection(name.device, direction);
    if (fileNumber < 1 || fileNumber > maxFileNumber) raiseRunError(ErrorCode::BadFileNameOrNumber);
    if (files.files[fileNumber]) raiseRunError(ErrorCode::FileAlreadyOpen);
    std::unique_ptr<OpenFile> file = newOpenFile(files, fileNumber, direction);
    const bool writingNamedFile = direction == Direction::Writing && name.device == ReservedDevice::None;
    // What the name denotes before the open: the same-file test comes before anything is
    // opened, so nothing is created or changed, and only a file that was there is replaced.
    const FileStatus before = writingNamedFile ? files.fileSystem.statusOfName(name.canonicalName) : FileStatus{};
    if (writingNamedFile && sameFileIsOpen(files, name.canonicalName, before)) {
        raiseRunError(ErrorCode::FileAlreadyOpen);
    }
    if (writingNamedFile) {
        if (const StandardStreamFile stream = standardStreamWritingTo(files.fileSystem, before);
            stream.handle != noFileHandle) {
            // Written as "-" writes standard output: in blocks, where the stream stands, never cut.
            file->canonicalName = std::move(name.canonicalName);
            file->handle = stream.handle;
            file->hasIdentity = true;
            file->identity = before.identity;
            file->cutPending = false;
            file->standardOutput = true;
            file->onStandardError = stream.stream == StandardStream::Error;
            files.files[fileNumber] = std::move(file);
            return;
        }
    }
    if (name.device != ReservedDevice::None) {
        openReservedDevice(files, *file, name.device);
    } else {
        file->canonicalName = std::move(name.canonicalName);
        try {
            openNamedFile(files, *file);
        } catch (const RunError&) {
            if (writingNamedFile && before.fault == FileFault::NotFound) forgetFailedCreation(files, file->canonicalName);
            throw;
        }
    }
    OpenFile& opened = *(files.files[fileNumber] = std::move(file));
    if (writingNamedFile) replaceWhenComplete(files, opened, before);
    // A named ordinary file can be read again to count the lines before one; any other counts
    // them as it goes.
    if (direction == Direction::Reading) opened.countsLineEnds = !opened.truncatable || opened.canonicalName.empty();
}

// The entry of `fileNumber` for a file that comes as `handle` rather than by a name: the
// handle is closed when the number cannot take it.
std::unique_ptr<OpenFile> newFileOfHandle(FileTable& files, int fileNumber, Direction direction, FileHandle handle) {
    try {
        if (fileNumber < 1 || fileNumber > maxFileNumber) raiseRunError(ErrorCode::BadFileNameOrNumber);
        if (files.files[fileNumber]) raiseRunError(ErrorCode::FileAlreadyOpen);
        return newOpenFile(files, fileNumber, direction);
    } catch (const RunError&) {
        if (handle != noFileHandle) files.fileSystem.close(handle);
        throw;
    }
}

// A file for writing that is no named file: standard output through `handle`, or with no
// handle (noFileHandle) nothing at all.
void openUnnamed(FileTable& files, int fileNumber, FileHandle handle) {
    std::unique_ptr<OpenFile> file = newFileOfHandle(files, fileNumber, Direction::Writing, handle);
    if (handle != noFileHandle && standardOutputIsAnOpenFile(files, handle)) {
        files.fileSystem.close(handle);
        raiseRunError(ErrorCode::FileAlreadyOpen);
    }
    // Like a device it has no identity for the same-file test, and what it holds stays.
    file->handle = handle;
    file->cutPending = false;
    file->standardOutput = handle != noFileHandle;
    file->discards = handle == noFileHandle;
    files.files[fileNumber] = std::move(file);
}

void openStandardInput(FileTable& files, int fileNumber, FileHandle handle) {
    if (handle == noFileHandle) raiseRunError(ErrorCode::FileNotFound);
    std::unique_ptr<OpenFile> file = newFileOfHandle(files, fileNumber, Direction::Reading, handle);
    adoptOpenedHandle(files, *file, handle);
    // It has no name to be read again by, so a failure's line is counted as it goes.
    file->countsLineEnds = true;
    files.files[fileNumber] = std::move(file);
}

// Output still held is passed on first; a failure closes the file and takes it out. A complete
// replacement then takes the name of the file it replaces.
void finishFile(FileTable& files, OpenFile& file) {
    const bool writing = file.direction == Direction::Writing;
    if (writing && file.handle != noFileHandle) passBlock(files, file);
    if (file.handle != noFileHandle) {
        const FileFault fault = files.fileSystem.close(file.handle);
        file.handle = noFileHandle;
        if (writing && fault != FileFault::None) {
            closeAndRaise(files, file, errorForFault(fault, transferSite(file)));
        }
    }
    if (replacing(file)) commitReplacement(files, file);
}

// A temporary file is removed unfinished, and so is a new file where the table says so. A file
// written directly keeps what was written, as a new file does, but one that nothing was written
// to is not cut: its content stays.
void abandonFile(FileTable& files, OpenFile& file) {
    if (replacing(file) || removedAtStop(files, file)) {
        abandonOutput(files, file);
        return;
    }
    if (file.direction == Direction::Writing && file.fill == 0) file.cutPending = false;
    finishFile(files, file);
}

// A block beyond the spares the table keeps is given back.
void keepSpareBlock(FileTable& files, std::unique_ptr<char[], BlockRelease> block) {
    for (auto& spare : files.spareBlocks) {
        if (!spare) {
            spare = std::move(block);
            return;
        }
    }
}

template <typename Finish>
void finishEveryFile(FileTable& files, Finish finish) {
    for (auto& slot : files.files) {
        if (!slot) continue;
        // The file stays in the table while it is finished, so a signal that stops this
        // leaves it to be finished again by the ending.
        finish(files, *slot);
        keepSpareBlock(files, std::move(slot->block));
        slot.reset();
    }
}

}  // namespace

void openForReading(FileTable& files, int fileNumber, const TextValue& spec, std::source_location where) {
    reportedAt(where, [&] { openFile(files, fileNumber, fileNameOf(files, spec), Direction::Reading); });
}

void openForWriting(FileTable& files, int fileNumber, const TextValue& spec, std::source_location where) {
    reportedAt(where, [&] { openFile(files, fileNumber, fileNameOf(files, spec), Direction::Writing); });
}

void openPathForReading(FileTable& files, int fileNumber, std::string_view path, std::source_location where) {
    reportedAt(where, [&] { openFile(files, fileNumber, pathName(path), Direction::Reading); });
}

void openPathForWriting(FileTable& files, int fileNumber, std::string_view path, std::source_location where) {
    reportedAt(where, [&] { openFile(files, fileNumber, pathName(path), Direction::Writing); });
}

void openStandardOutputForWriting(FileTable& files, int fileNumber, FileHandle handle, std::source_location where) {
    reportedAt(where, [&] { openUnnamed(files, fileNumber, handle); });
}

void openDiscardingForWriting(FileTable& files, int fileNumber, std::source_location where) {
    reportedAt(where, [&] { openUnnamed(files, fileNumber, noFileHandle); });
}

void openStandardInputForReading(FileTable& files, int fileNumber, FileHandle handle, std::source_location where) {
    reportedAt(where, [&] { openStandardInput(files, fileNumber, handle); });
}

bool writesToStandardOutput(const FileTable& files, int fileNumber) {
    const OpenFile* file = fileNumber >= 1 && fileNumber <= maxFileNumber ? files.files[fileNumber].get() : nullptr;
    return file != nullptr && file->direction == Direction::Writing &&
           ((file->standardOutput && !file->onStandardError) || file->target == FileTarget::StandardOutput);
}

void closeAllFiles(FileTable& files, std::source_location where) {
    reportedAt(where, [&] { finishEveryFile(files, finishFile); });
}

void abandonAllFiles(FileTable& files, std::source_location where) {
    reportedAt(where, [&] { finishEveryFile(files, abandonFile); });
}

}  // namespace renumber
