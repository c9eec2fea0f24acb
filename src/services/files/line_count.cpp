#include "services/files/line_count.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "services/files/byte_scan.h"
#include "services/files/file_table.h"

namespace renumber {

namespace {

constexpr std::uint64_t byteOnes = 0x0101010101010101;
constexpr std::uint64_t lowBits = 0x7F7F7F7F7F7F7F7F;

// The top bit of every byte of `word` that is `byte`, and no other bit: no carry crosses a byte.
std::uint64_t bytesEqualTo(std::uint64_t word, unsigned char byte) noexcept {
    const std::uint64_t x = word ^ (byteOnes * byte);
    return ~(((x & lowBits) + lowBits) | x | lowBits);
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
    if constexpr (std::endian::native != std::endian::little) return countByteByByte(bytes, afterCarriageReturn);
    // Eight bytes at a time: a 10 counts unless the byte below it, or the one before the word
    // for its first byte, is a 13.
    std::uint64_t ends = 0;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        const std::uint64_t returns = bytesEqualTo(word, carriageReturn);
        const std::uint64_t feeds = bytesEqualTo(word, lineFeed);
        const std::uint64_t afterReturns = returns << 8 | (afterCarriageReturn ? 0x80u : 0u);
        ends += static_cast<std::uint64_t>(std::popcount(returns) + std::popcount(feeds & ~afterReturns));
        afterCarriageReturn = (returns >> 63) != 0;
    }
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
