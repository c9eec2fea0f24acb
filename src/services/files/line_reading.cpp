// Reading lines by the line rules: the line-end rule of byte_scan.h, 0 dropped, and on a disk
// file 26 ends the file.

#include "services/files/line_reading.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "services/errors/signals.h"
#include "services/files/byte_scan.h"
#include "services/files/file_transfer.h"
#include "services/files/line_count.h"

namespace renumber {

namespace {

constexpr std::size_t longestLine = TextValue::maxLength - 1;

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool usesEndMark(const OpenFile& file) {
    return file.target == FileTarget::DiskFile;
}

// The line ends of the block up to `position` join the count.
void countLineEndsTo(OpenFile& file, std::size_t position) {
    if (position <= file.countedTo) return;
    file.lineEnds += countLineEnds(std::string_view(file.block.get() + file.countedTo, position - file.countedTo),
                                   file.afterCarriageReturn);
    file.countedTo = position;
}

// The block is never cleared whole; the margin past the furthest fill yet is, once, so no byte
// that is lent to be read is left without a value.
void clearPastFill(OpenFile& file) {
    file.readable = std::max(file.readable, file.fill);
    const std::size_t end = std::min(file.blockCapacity, file.fill + readMargin);
    if (end <= file.readable) return;
    std::memset(file.block.get() + file.readable, 0, end - file.readable);
    file.readable = end;
}

// Reads into the block after its `fill` bytes; gives the count, 0 at the end.
std::size_t readMore(FileTable& files, OpenFile& file) {
    for (;;) {
        const TransferResult result =
            files.fileSystem.readBlock(file.handle, file.block.get() + file.fill, file.blockCapacity - file.fill);
        if (result.fault == FileFault::Interrupted) {
            checkForSignal();
            continue;
        }
        if (result.fault != FileFault::None) {
            raiseRunError(errorForFault(result.fault, transferSite(file)));
        }
        file.fill += result.count;
        return result.count;
    }
}

// A UTF-8 byte-order mark that an editor put at the start of the model is no part of its first
// line. The first block is read on until it holds the mark's length, however a pipe splits it.
void skipByteOrderMark(FileTable& files, OpenFile& file) {
    file.atStart = false;
    if (file.blockCapacity < byteOrderMark.size()) return;  // a device, read a byte at a time
    while (file.fill < byteOrderMark.size() &&
           byteOrderMark.starts_with(std::string_view(file.block.get(), file.fill)) && readMore(files, file) > 0) {
    }
    if (std::string_view(file.block.get(), file.fill).starts_with(byteOrderMark)) file.position = byteOrderMark.size();
}

// Makes sure the block holds an undelivered byte; false when the file has none left.
bool fetch(FileTable& files, OpenFile& file) {
    while (file.position >= file.fill) {
        // One check per block lets a signal stop even a file that never ends (a device of zeros).
        checkForSignal();
        if (files.betweenBlocks) files.betweenBlocks();
        if (file.countsLineEnds) countLineEndsTo(file, file.fill);
        file.blockOffset += file.fill;
        file.fill = 0;
        file.position = 0;
        file.countedTo = 0;
        const std::size_t count = readMore(files, file);
        if (file.atStart && count > 0) skipByteOrderMark(files, file);
        clearPastFill(file);
        if (count == 0) return false;
    }
    return true;
}

// The next byte without taking it, or -1 at the end or the end-of-file mark (which sets at-end).
// Kept out of line: with the fetch inside, it needs a stack frame that the usual answer, a
// byte in the block, does not.
[[gnu::noinline]] int peekByteSlowly(FileTable& files, OpenFile& file) {
    if (file.atEnd) return -1;
    if (!fetch(files, file) ||
        (usesEndMark(file) && file.block[file.position] == endOfFileMark)) {
        file.atEnd = true;
        return -1;
    }
    return static_cast<unsigned char>(file.block[file.position]);
}

// Whether the next byte is in the block and is not the mark: then it is answered without a
// call. At-end is set only with no byte left in the block or at the mark, and nothing moves
// past the mark.
inline bool byteAtHand(const OpenFile& file) {
    return file.position < file.fill && file.block[file.position] != endOfFileMark;
}

// The same as peekByteSlowly, for any byte.
inline int peekByte(FileTable& files, OpenFile& file) {
    if (byteAtHand(file)) return static_cast<unsigned char>(file.block[file.position]);
    return peekByteSlowly(files, file);
}

// A keyboard's block is never filled, so it never gets past the first test.
bool reachedEnd(FileTable& files, OpenFile& file) {
    if (byteAtHand(file)) return false;
    if (file.target == FileTarget::Keyboard) raiseRunError(ErrorCode::IllegalFunctionCall);
    return peekByteSlowly(files, file) < 0;
}

void keep(OpenFile& file, TextValue& line, std::string_view bytes) {
    if (line.size() + bytes.size() > longestLine) {
        file.lineTooLong = true;
        raiseRunError(ErrorCode::IllegalFunctionCall);
    }
    line.append(bytes);
}

void readLineBytes(FileTable& files, OpenFile& file, TextValue& line) {
    for (;;) {
        if (peekByte(files, file) < 0) return;
        const char* block = file.block.get();
        const std::size_t special = nextLineByte(block, file.position, file.fill, usesEndMark(file));
        if (special != file.position) {
            keep(file, line, std::string_view(block + file.position, special - file.position));
            file.position = special;
            continue;
        }
        const char byte = block[special];
        ++file.position;
        if (endsLine(byte)) {
            // The byte after a 13 may be the first of the next block.
            if (byte == carriageReturn && lineEndSize(byte, static_cast<char>(peekByte(files, file))) == 2) ++file.position;
            return;
        }
        // A 0 is dropped, and counted; the mark never gets here, as peekByte stops at it.
        ++file.droppedZeros;
    }
}

void takeLine(FileTable& files, int fileNumber, TextValue& line) {
    OpenFile& file = openFileFor(files, fileNumber, Direction::Reading);
    // Where the line begins, so that a failure it causes can name it (placeOfLastLine).
    file.lineOffset = file.blockOffset + file.position;
    if (file.countsLineEnds) {
        countLineEndsTo(file, file.position);
        file.lineNumber = file.lineEnds + 1;
    }
    // The usual line lies whole in the block and ends in 10, or in 13 with its next byte there
    // as well: it is taken in one copy. Its first byte is no mark (the search stops at one),
    // so the file is not at its end. The rest (the end, a 0, the mark, a 13 at the edge of the
    // block) go the general way.
    const char* block = file.block.get();
    const std::size_t start = file.position;
    const std::size_t special = nextLineByte(block, start, file.fill, usesEndMark(file));
    const bool endsInBlock = special < file.fill && endsLine(block[special]) &&
                             (block[special] == lineFeed || special + 1 < file.fill);
    if (endsInBlock && special - start <= longestLine) {
        line.assign(std::string_view(block + start, special - start));
        const char end = block[special];
        file.position = special + lineEndSize(end, end == carriageReturn ? block[special + 1] : '\0');
        return;
    }
    if (reachedEnd(files, file)) raiseRunError(ErrorCode::InputPastEndOfFile);
    line.clear();
    readLineBytes(files, file, line);
}

}  // namespace

bool atEndOfFile(FileTable& files, int fileNumber, std::source_location where) {
    return reportedAt(where, [&] { return reachedEnd(files, openFileFor(files, fileNumber, Direction::Reading)); });
}

void readLineInto(FileTable& files, int fileNumber, TextValue& line, std::source_location where) {
    reportedAt(where, [&] { takeLine(files, fileNumber, line); });
}

std::uint64_t droppedZeroBytes(FileTable& files, int fileNumber, std::source_location where) {
    return reportedAt(where, [&] { return openFileFor(files, fileNumber, Direction::Reading).droppedZeros; });
}

TextValue readLine(FileTable& files, int fileNumber, std::source_location where) {
    TextValue line;
    readLineInto(files, fileNumber, line, where);
    return line;
}

}  // namespace renumber
