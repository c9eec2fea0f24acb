#pragma once
// Finding the next byte that the line rules treat specially (0, 10, 13 and, on a disk file,
// 26) in a block: one pass over the bytes, sixteen at a time where the processor allows.

#include <array>
#include <cstddef>

namespace renumber {

/// The bytes the line rules treat specially: the line ends, the byte 0 (dropped), and the
/// end-of-file mark (on a disk file only, and always last here).
inline constexpr char carriageReturn = 13;
inline constexpr char lineFeed = 10;
inline constexpr char endOfFileMark = 26;
inline constexpr std::array<char, 4> lineBytes{carriageReturn, lineFeed, 0, endOfFileMark};

/// The offset of the first special byte in `block` at or after `from` (at most `size`);
/// `size` when there is none. 26 counts only `withEndMark`. Reads no byte at or beyond `size`.
std::size_t nextLineByte(const char* block, std::size_t from, std::size_t size, bool withEndMark) noexcept;
/// The same, a byte at a time through a table: what nextLineByte does where the processor has
/// no sixteen-byte compares, and for the bytes after the last whole group of sixteen.
std::size_t nextLineByteByTable(const char* block, std::size_t from, std::size_t size,
                                bool withEndMark) noexcept;

}  // namespace renumber
