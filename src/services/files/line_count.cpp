#include "services/files/line_count.h"

#include <memory>
#include <new>

#include "services/files/byte_scan.h"
#include "services/files/file_table.h"

namespace renumber {

namespace {

// How many bytes a reading again takes at a time.
constexpr std::size_t recountBlock = 64 * 1024;

// The line ends before `offset` in the file `name`, read again from its start; false when it
// cannot be read that far.
bool lineEndsBefore(FileSystem& fileSystem, const std::string& name, std::uint64_t offset, std::uint64_t& ends) {
    OpenResult opened;
    while ((opened = fileSystem.openExisting(name)).fault == FileFault::Interrupted) {
    }
    if (opened.fault != FileFault::None) return false;
    const std::unique_ptr<char[]> block(new (std::nothrow) char[recountBlock]);
    bool afterCarriageReturn = false;
    std::uint64_t read = 0;
    ends = 0;
    while (block && read < offset) {
        const std::size_t wanted = offset - read < recountBlock ? static_cast<std::size_t>(offset - read) : recountBlock;
        const TransferResult result = fileSystem.readBlock(opened.handle, block.get(), wanted);
        if (result.fault == FileFault::Interrupted) continue;
        if (result.fault != FileFault::None || result.count == 0) break;
        ends += countLineEnds(std::string_view(block.get(), result.count), afterCarriageReturn);
        read += result.count;
    }
    fileSystem.close(opened.handle);
    return read == offset;
}

}  // namespace

std::uint64_t countLineEnds(std::string_view bytes, bool& afterCarriageReturn) noexcept {
    return lineEndsIn(bytes.data(), bytes.size(), afterCarriageReturn);
}

LinePlace placeOfLastLine(FileTable& files, int fileNumber) noexcept {
    if (fileNumber < 1 || fileNumber > maxFileNumber || !files.files[fileNumber]) return {};
    const OpenFile& file = *files.files[fileNumber];
    if (file.direction != Direction::Reading) return {};
    LinePlace place{0, file.lineTooLong};
    if (file.countsLineEnds) {
        place.number = file.lineNumber;
    } else if (std::uint64_t ends = 0; lineEndsBefore(files.fileSystem, file.canonicalName, file.lineOffset, ends)) {
        place.number = ends + 1;
    }
    return place;
}

}  // namespace renumber
