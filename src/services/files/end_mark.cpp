#include "services/files/end_mark.h"

#include <memory>
#include <new>

#include "services/files/byte_scan.h"
#include "services/files/file_table.h"

namespace renumber {

namespace {

constexpr std::size_t readOnBlock = 64 * 1024;

// The bytes left in an ordinary file from where its handle stands; false after a fault.
bool bytesLeft(FileSystem& fileSystem, FileHandle handle, std::uint64_t& count) noexcept {
    const std::unique_ptr<char[]> block(new (std::nothrow) char[readOnBlock]);
    if (!block) return false;
    for (;;) {
        const TransferResult result = fileSystem.readBlock(handle, block.get(), readOnBlock);
        if (result.fault == FileFault::Interrupted) continue;
        if (result.fault != FileFault::None) return false;
        if (result.count == 0) return true;
        count += result.count;
    }
}

}  // namespace

TextAfterMark textAfterEndMark(FileTable& files, int fileNumber) noexcept {
    if (fileNumber < 1 || fileNumber > maxFileNumber || !files.files[fileNumber]) return {};
    const OpenFile& file = *files.files[fileNumber];
    // The mark ends a disk file only, and stays in the block where the reading stopped at it.
    if (file.direction != Direction::Reading || file.target != FileTarget::DiskFile || !file.atEnd ||
        file.position >= file.fill || file.block[file.position] != endOfFileMark) {
        return {};
    }
    TextAfterMark after;
    after.markOffset = file.blockOffset + file.position;
    after.bytes = file.fill - file.position - 1;
    after.counted = file.truncatable && bytesLeft(files.fileSystem, file.handle, after.bytes);
    after.found = after.bytes > 0;
    return after;
}

}  // namespace renumber
