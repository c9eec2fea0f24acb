#pragma once
// The numbers of lines of a file open for reading, from where they begin, for a report made
// while the pass goes: a warning at a line of the old model names it as editors count lines.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "services/files/file_system.h"

namespace renumber {

struct FileTable;

class LineLocator {
public:
    /// For the file open for reading as `fileNumber`, which must stay open while lines are
    /// asked for.
    LineLocator(FileTable& files, int fileNumber);
    ~LineLocator();
    LineLocator(const LineLocator&) = delete;
    LineLocator& operator=(const LineLocator&) = delete;

    /// The number, from 1, of the line that begins `offset` bytes into the file; 0 when it cannot
    /// be told. Offsets are asked in order, none before the last asked. A named ordinary file
    /// is read again through a handle of its own, as far as the lines asked for and once in
    /// all; any other counts its line ends as its lines are read, and a line is told while its
    /// first byte is still in the block, or when it is the one read last. Raises nothing.
    std::uint64_t lineAt(std::uint64_t offset) noexcept;

private:
    // The line ends counted before `offset` bytes of a stream of bytes, one piece at a time.
    struct Cursor {
        std::uint64_t offset = 0;
        std::uint64_t lineEnds = 0;
        bool afterCarriageReturn = false;
    };
    std::uint64_t fromTheBlock(std::uint64_t offset) noexcept;
    std::uint64_t readingAgain(std::uint64_t offset) noexcept;

    FileTable& files_;
    int fileNumber_;
    Cursor cursor_;
    // Reading again: the handle, and the bytes read but not yet counted.
    FileHandle handle_ = -1;
    bool failed_ = false;
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferFill_ = 0;
    std::size_t bufferPosition_ = 0;
};

}  // namespace renumber
