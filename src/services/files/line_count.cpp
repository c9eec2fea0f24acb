#include "services/files/line_count.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "services/files/byte_scan.h"
#include "services/files/file_table.h"

namespace renumber {

namespace {

// Sixteen bytes as one value of the compilers' generic vectors, which they make of whatever
// the processor has (SSE2 on x86-64), or of plain bytes.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 load16(const char* bytes) noexcept {
    Bytes16 value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::uint64_t countByteByByte(std::string_view bytes, bool& afterCarriageReturn) noexcept {
    std::uint64_t ends = 0;
    for (const char byte : bytes) {
        ends += byte == carriageReturn || (byte == lineFeed && !afterCarriageReturn);
        afterCarriageReturn = byte == carriageReturn;
    }
    return ends;
}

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
    if (bytes.size() < 1 + sizeof(Bytes16)) return countByteByByte(bytes, afterCarriageReturn);
    // The first byte by itself, so that every group of sixteen has the byte before it at hand:
    // a 10 counts unless that byte is a 13.
    std::uint64_t ends = countByteByByte(bytes.substr(0, 1), afterCarriageReturn);
    const char* const data = bytes.data();
    std::size_t at = 1;
    // An end adds one in its lane (a true compare is all ones); a lane takes 255 before it is summed.
    constexpr std::size_t groupsPerSum = 255;
    while (bytes.size() - at >= sizeof(Bytes16)) {
        const std::size_t groups = std::min((bytes.size() - at) / sizeof(Bytes16), groupsPerSum);
        Bytes16 counts{};
        for (const std::size_t stop = at + groups * sizeof(Bytes16); at < stop; at += sizeof(Bytes16)) {
            const Bytes16 here = load16(data + at);
            const Bytes16 before = load16(data + at - 1);
            counts -= reinterpret_cast<Bytes16>((here == carriageReturn) | ((here == lineFeed) & ~(before == carriageReturn)));
        }
        for (std::size_t lane = 0; lane < sizeof(Bytes16); ++lane) ends += counts[lane];
    }
    afterCarriageReturn = data[at - 1] == carriageReturn;
    return ends + countByteByByte(bytes.substr(at), afterCarriageReturn);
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
