#pragma once
// Finding the next byte that the line rules treat specially (0, 10, 13 and, on a disk file,
// 26) in a block. Each of them is looked for with memchr and its place remembered until the
// reading passes it, so a block is scanned about once per byte value, never byte by byte.

#include <array>
#include <cstddef>

namespace renumber {

struct LineByteScan {
    std::size_t size = 0;                  // bytes in the block
    bool withEndMark = false;
    std::array<std::ptrdiff_t, 4> next{};  // per byte value: its next offset, size if none, -1 unknown
};

/// Starts over for a block of `size` bytes that has just been filled.
void startLineByteScan(LineByteScan& scan, std::size_t size, bool withEndMark) noexcept;

/// The offset of the first special byte at or after `from` in `block` (the same block the
/// scan was started for); the block's size when there is none.
std::size_t nextLineByte(LineByteScan& scan, const char* block, std::size_t from) noexcept;

}  // namespace renumber
