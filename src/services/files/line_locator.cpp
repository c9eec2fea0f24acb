#include "services/files/line_locator.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "services/files/file_table.h"
#include "services/files/line_count.h"

namespace renumber {

namespace {

// How many bytes a reading again takes at a time.
constexpr std::size_t readingAgainBlock = 64 * 1024;

}  // namespace

LineLocator::LineLocator(FileTable& files, int fileNumber) : files_(files), fileNumber_(fileNumber) {}

LineLocator::~LineLocator() {
    if (handle_ >= 0) files_.fileSystem.close(handle_);
}

std::uint64_t LineLocator::lineAt(std::uint64_t offset) noexcept {
    if (fileNumber_ < 1 || fileNumber_ > maxFileNumber || !files_.files[fileNumber_]) return 0;
    return files_.files[fileNumber_]->countsLineEnds ? fromTheBlock(offset) : readingAgain(offset);
}

std::uint64_t LineLocator::fromTheBlock(std::uint64_t offset) noexcept {
    const OpenFile& file = *files_.files[fileNumber_];
    const std::uint64_t counted = file.blockOffset + file.countedTo;
    // A line the file has counted past: the one read last is known.
    if (offset < counted) return offset == file.lineOffset ? file.lineNumber : 0;
    if (offset > file.blockOffset + file.fill) return 0;
    // The file's own count goes on from where it got to; this one from there to the lines asked.
    if (cursor_.offset < counted || cursor_.offset > offset) {
        cursor_ = Cursor{counted, file.lineEnds, file.afterCarriageReturn};
    }
    const char* from = file.block.get() + (cursor_.offset - file.blockOffset);
    cursor_.lineEnds += countLineEnds(std::string_view(from, static_cast<std::size_t>(offset - cursor_.offset)),
                                      cursor_.afterCarriageReturn);
    cursor_.offset = offset;
    return cursor_.lineEnds + 1;
}

std::uint64_t LineLocator::readingAgain(std::uint64_t offset) noexcept {
    if (failed_ || offset < cursor_.offset) return 0;
    FileSystem& fileSystem = files_.fileSystem;
    if (handle_ < 0) {
        OpenResult opened;
        while ((opened = fileSystem.openExisting(files_.files[fileNumber_]->canonicalName)).fault == FileFault::Interrupted) {
        }
        buffer_.reset(new (std::nothrow) char[readingAgainBlock]);
        if (opened.fault != FileFault::None || !buffer_) {
            if (opened.fault == FileFault::None) fileSystem.close(opened.handle);
            failed_ = true;
            return 0;
        }
        handle_ = opened.handle;
    }
    while (cursor_.offset < offset) {
        if (bufferPosition_ == bufferFill_) {
            const TransferResult result = fileSystem.readBlock(handle_, buffer_.get(), readingAgainBlock);
            if (result.fault == FileFault::Interrupted) continue;
            if (result.fault != FileFault::None || result.count == 0) {
                failed_ = true;
                return 0;
            }
            bufferFill_ = result.count;
            bufferPosition_ = 0;
        }
        const std::size_t taken = static_cast<std::size_t>(
            std::min<std::uint64_t>(bufferFill_ - bufferPosition_, offset - cursor_.offset));
        cursor_.lineEnds += countLineEnds(std::string_view(buffer_.get() + bufferPosition_, taken),
                                          cursor_.afterCarriageReturn);
        bufferPosition_ += taken;
        cursor_.offset += taken;
    }
    return cursor_.lineEnds + 1;
}

}  // namespace renumber
