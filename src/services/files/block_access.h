#pragma once
// The blocks of the two model files, lent to a pass that takes whole lines straight from the
// old model file's block and builds their output straight in the new model file's block.
// Everything at the edges (fetching a block, passing one on, a line across two blocks, the
// bytes the line rules treat specially) stays with readLine and writeLine.

#include <cstddef>
#include <cstdint>

namespace renumber {

struct FileTable;
struct OpenFile;

/// The bytes of a disk file's block not yet delivered: those from `position` to `fill`. The
/// block may be read up to `readable` bytes, which reach `readMargin` past `fill` where the
/// block is long enough; those past `fill` mean nothing.
struct InputBlock {
    OpenFile* file = nullptr;
    const char* bytes = nullptr;
    std::size_t position = 0;
    std::size_t fill = 0;
    std::size_t readable = 0;
};

/// The block of a disk file open for writing: `fill` bytes held, room up to `capacity`.
struct OutputBlock {
    OpenFile* file = nullptr;
    char* bytes = nullptr;
    std::size_t fill = 0;
    std::size_t capacity = 0;
};

/// The block of `fileNumber`, open for reading. Nothing is lent (position equals fill) unless
/// it is a disk file that has not met its end.
InputBlock lendInputBlock(FileTable& files, int fileNumber);
/// The bytes before `position` have been delivered.
void deliverInput(const InputBlock& block, std::size_t position) noexcept;

/// The block of `fileNumber`, open for writing. No room is lent (capacity equals fill) unless
/// it is a disk file.
OutputBlock lendOutputBlock(FileTable& files, int fileNumber);
/// The block now holds `fill` bytes; the caller never goes beyond its capacity.
void storeOutput(const OutputBlock& block, std::size_t fill) noexcept;

}  // namespace renumber
