#pragma once
// The line bytes and the line-end rule, which the line reader and the pass over whole lines
// both follow, and the search for the next line byte in a block, made over the vector
// vocabulary for each form and run in the form chosen at start.

#include <array>
#include <cstddef>
#include <cstdint>

#include "services/files/byte_vectors.h"

namespace renumber {

/// The bytes the line rules treat specially: the line ends, the byte 0 (dropped), and the
/// end-of-file mark (on a disk file only, and always last here).
inline constexpr char carriageReturn = 13;
inline constexpr char lineFeed = 10;
inline constexpr char endOfFileMark = 26;
inline constexpr std::array<char, 4> lineBytes{carriageReturn, lineFeed, 0, endOfFileMark};

/// The line-end rule: 13 or 10 ends a line, and a 10 right after a line-ending 13 belongs to
/// that end. (A 0 is dropped from its line, and 26 ends a disk file.)
constexpr bool endsLine(char byte) {
    return byte == carriageReturn || byte == lineFeed;
}
/// The bytes of the line end that `byte`, which ends a line, begins: 2 for 13 then 10, where
/// `after` is the byte after it; 1 otherwise.
constexpr std::size_t lineEndSize(char byte, char after) {
    return byte == carriageReturn && after == lineFeed ? 2 : 1;
}
/// Whether `byte` begins a line end, the byte before it a 13 when `afterCarriageReturn`: a 13
/// or a 10, but not the 10 of a 13 10.
constexpr bool beginsLineEnd(char byte, bool afterCarriageReturn) {
    return endsLine(byte) && !(afterCarriageReturn && lineEndSize(carriageReturn, byte) == 2);
}

/// The offset of the first line byte in `block` at or after `from` (at most `size`); `size`
/// when there is none. 26 counts only `withEndMark`. Reads no byte at or beyond `size`.
std::size_t nextLineByte(const char* block, std::size_t from, std::size_t size, bool withEndMark) noexcept;

/// The line ends that begin in the `size` bytes at `bytes`, by the line-end rule: each 13, and
/// each 10 that is not the second byte of a 13 10. `afterCarriageReturn` says whether the byte
/// before them was a 13, and is left saying it of the last one.
std::uint64_t lineEndsIn(const char* bytes, std::size_t size, bool& afterCarriageReturn) noexcept;

/// The search and the count of each form, for the tests: the functions above run the chosen one.
using LineByteSearch = std::size_t (*)(const char*, std::size_t, std::size_t, bool) noexcept;
extern const std::array<LineByteSearch, byte_vectors::formCount> lineByteSearches;
using LineEndCount = std::uint64_t (*)(const char*, std::size_t, bool&) noexcept;
extern const std::array<LineEndCount, byte_vectors::formCount> lineEndCounts;

}  // namespace renumber
