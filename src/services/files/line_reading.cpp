// Reading lines by the line rules: 13 ends a line (a 10 right after it belongs to the line
// end), a 10 stays in the line, 0 is dropped, and on a disk file 26 ends the file.

#include <string_view>

#include "services/errors/signals.h"
#include "services/files/byte_scan.h"
#include "services/files/file_transfer.h"
#include "services/files/model_files.h"

namespace renumber {

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char endOfFileMark = 26;
constexpr std::size_t longestLine = TextValue::maxLength - 1;

bool usesEndMark(const OpenFile& file) {
    return file.target == FileTarget::DiskFile;
}

// Makes sure the block holds an undelivered byte; false when the file has none left.
bool fetch(FileTable& files, OpenFile& file, std::source_location where) {
    if (file.position < file.fill) return true;
    // One check per block lets a signal stop even a file that never ends (a device of zeros).
    checkForSignal();
    for (;;) {
        const TransferResult result =
            files.fileSystem.readBlock(file.handle, file.block.get(), file.blockCapacity);
        if (result.fault == FileFault::Interrupted) {
            checkForSignal();
            continue;
        }
        if (result.fault != FileFault::None) {
            raiseRunError(errorForFault(result.fault, transferSite(file)), where);
        }
        file.fill = result.count;
        file.position = 0;
        return result.count > 0;
    }
}

// The next byte without taking it, or -1 at the end or the end-of-file mark (which sets at-end).
int peekByteSlowly(FileTable& files, OpenFile& file, std::source_location where) {
    if (file.atEnd) return -1;
    if (!fetch(files, file, where) ||
        (usesEndMark(file) && file.block[file.position] == endOfFileMark)) {
        file.atEnd = true;
        return -1;
    }
    return static_cast<unsigned char>(file.block[file.position]);
}

// The same; a byte in the block that is not the mark is answered without a call.
inline int peekByte(FileTable& files, OpenFile& file, std::source_location where) {
    if (!file.atEnd && file.position < file.fill && file.block[file.position] != endOfFileMark) {
        return static_cast<unsigned char>(file.block[file.position]);
    }
    return peekByteSlowly(files, file, where);
}

bool reachedEnd(FileTable& files, OpenFile& file, std::source_location where) {
    if (file.target == FileTarget::Keyboard) raiseRunError(ErrorCode::IllegalFunctionCall, where);
    return peekByte(files, file, where) < 0;
}

void keep(TextValue& line, std::string_view bytes, std::source_location where) {
    if (line.size() + bytes.size() > longestLine) raiseRunError(ErrorCode::IllegalFunctionCall, where);
    line.append(bytes, where);
}

void readLineBytes(FileTable& files, OpenFile& file, TextValue& line, std::source_location where) {
    bool afterLineFeed = false;  // the byte taken last was a 10 kept in the line
    for (;;) {
        if (peekByte(files, file, where) < 0) return;
        const char* block = file.block.get();
        const std::size_t special = nextLineByte(block, file.position, file.fill, usesEndMark(file));
        if (special != file.position) {
            keep(line, std::string_view(block + file.position, special - file.position), where);
            file.position = special;
            afterLineFeed = false;
            continue;
        }
        const char byte = block[special];
        ++file.position;
        if (byte == 0) {
            afterLineFeed = false;
        } else if (byte == lineFeed) {
            keep(line, std::string_view(block + special, 1), where);
            afterLineFeed = true;
        } else if (afterLineFeed) {
            keep(line, std::string_view(block + special, 1), where);  // a 13 right after 10s stays
            afterLineFeed = false;
        } else {
            if (peekByte(files, file, where) == lineFeed) ++file.position;
            return;
        }
    }
}

}  // namespace

bool atEndOfFile(FileTable& files, Whole fileNumber, std::source_location where) {
    return reachedEnd(files, openFileFor(files, fileNumber, Direction::Reading, where), where);
}

void readLineInto(FileTable& files, Whole fileNumber, TextValue& line, std::source_location where) {
    OpenFile& file = openFileFor(files, fileNumber, Direction::Reading, where);
    if (reachedEnd(files, file, where)) raiseRunError(ErrorCode::InputPastEndOfFile, where);
    // The usual line lies whole in the block and ends in 13 with its next byte there as well:
    // it is taken in one copy. The rest (a 10, a 0, the mark, a line end at the edge of the
    // block) go the general way.
    const char* block = file.block.get();
    const std::size_t start = file.position;
    const std::size_t special = nextLineByte(block, start, file.fill, usesEndMark(file));
    if (special + 1 < file.fill && block[special] == carriageReturn && special - start <= longestLine) {
        line.assign(std::string_view(block + start, special - start), where);
        file.position = block[special + 1] == lineFeed ? special + 2 : special + 1;
        return;
    }
    line.clear();
    readLineBytes(files, file, line, where);
}

TextValue readLine(FileTable& files, Whole fileNumber, std::source_location where) {
    TextValue line;
    readLineInto(files, fileNumber, line, where);
    return line;
}

}  // namespace renumber
