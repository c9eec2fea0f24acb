/*
 * Lends a caller the raw block of an open file and takes back only an offset. Each lend copies the
 * file's present state into a small struct, and deliverInput or storeOutput writes the new
 * position or fill back through the file pointer in it.
 */
#include "services/files/block_access.h"

#include "services/files/file_transfer.h"

namespace renumber {

InputBlock lendInputBlock(FileTable& files, int fileNumber) {
    OpenFile& file = openFileFor(files, fileNumber, Direction::Reading);
    InputBlock block{&file, file.block.get(), file.position, file.fill, file.readable};
    // Pulling fill down to position leaves an empty range, so a caller needs no separate test for
    // refusal.
    if (file.target != FileTarget::DiskFile || file.atEnd) block.fill = block.position;
    return block;
}

void deliverInput(const InputBlock& block, std::size_t position) noexcept {
    block.file->position = position;
}

OutputBlock lendOutputBlock(FileTable& files, int fileNumber) {
    OpenFile& file = openFileFor(files, fileNumber, Direction::Writing);
    OutputBlock block{&file, file.block.get(), file.fill, file.blockCapacity};
    if (file.target != FileTarget::DiskFile) block.capacity = block.fill;
    return block;
}

void storeOutput(const OutputBlock& block, std::size_t fill) noexcept {
    block.file->fill = fill;
}

}  // namespace renumber
