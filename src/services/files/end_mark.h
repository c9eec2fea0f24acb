#pragma once
// What a model lost to an end-of-file mark that stood before the end of its file: a byte 26
// ends a disk file, and nothing after it is read.

#include <cstdint>

namespace renumber {

struct FileTable;

struct TextAfterMark {
    bool found = false;             // the file ended at a mark, and surely held bytes after it
    std::uint64_t markOffset = 0;   // where the mark stands, from the file's start
    bool counted = false;           // `bytes` is known, as an ordinary file's size tells it
    std::uint64_t bytes = 0;        // after the mark
};

/// For the file open for reading as `fileNumber`, once it is at its end. An ordinary file is
/// read on to its end to count what stood after the mark; any other is not read further, and
/// tells only what its block held after the mark. Raises nothing.
TextAfterMark textAfterEndMark(FileTable& files, int fileNumber) noexcept;

}  // namespace renumber
