#include "services/files/replacement_copy.h"

#include <string>
#include <utility>

#include "services/files/file_transfer.h"

namespace renumber {

namespace {

FileFault faultOf(FileFault fault) { return fault; }
FileFault faultOf(const OpenResult& result) { return result.fault; }
FileFault faultOf(const TransferResult& result) { return result.fault; }

// An interrupted call is made again, and the signal acted on once the copy has ended: a file
// half copied is what a stop must never leave.
template <typename Call>
auto untilNotInterrupted(Call call) {
    auto result = call();
    while (faultOf(result) == FileFault::Interrupted) result = call();
    return result;
}

FileFault writeWhole(FileSystem& fileSystem, FileHandle target, const char* bytes, std::size_t count) {
    while (count > 0) {
        const TransferResult written =
            untilNotInterrupted([&] { return fileSystem.writeBlock(target, bytes, count); });
        if (written.fault != FileFault::None) return written.fault;
        // A medium that takes nothing without saying why is full.
        if (written.count == 0) return FileFault::NoSpace;
        bytes += written.count;
        count -= written.count;
    }
    return FileFault::None;
}

FileFault copyBytes(FileSystem& fileSystem, const std::string& from, FileHandle target, char* block,
                    std::size_t capacity) {
    const OpenResult source = untilNotInterrupted([&] { return fileSystem.openExisting(from); });
    if (source.fault != FileFault::None) return source.fault;
    FileFault fault = untilNotInterrupted([&] { return fileSystem.truncate(target); });
    while (fault == FileFault::None) {
        const TransferResult read =
            untilNotInterrupted([&] { return fileSystem.readBlock(source.handle, block, capacity); });
        if (read.fault != FileFault::None || read.count == 0) {
            fault = read.fault;
            break;
        }
        fault = writeWhole(fileSystem, target, block, read.count);
    }
    fileSystem.close(source.handle);
    return fault;
}

}  // namespace

void copyIntoTarget(FileTable& files, OpenFile& file) {
    FileSystem& fileSystem = files.fileSystem;
    // From the cut on, the temporary file is the one whole copy of the new model.
    fileSystem.keepTemporary(file.temporaryName);
    FileFault fault = copyBytes(fileSystem, file.temporaryName, file.targetHandle, file.block.get(), file.blockCapacity);
    const FileFault closed = fileSystem.close(file.targetHandle);
    file.targetHandle = noFileHandle;
    if (fault == FileFault::None) fault = closed;
    if (fault != FileFault::None) {
        RunError error{errorForFault(fault, transferSite(file)), {}, std::move(file.temporaryName)};
        file.temporaryName.clear();
        files.files[file.fileNumber].reset();
        throw error;
    }
    // Left behind, it would only take room: the model is in its place.
    fileSystem.remove(file.temporaryName);
    file.temporaryName.clear();
}

}  // namespace renumber
