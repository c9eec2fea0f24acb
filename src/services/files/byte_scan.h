#pragma once
// Finding the next byte that the line rules treat specially, eight bytes at a time.

#include <cstddef>

namespace renumber {

/// The first byte in [begin, end) that is 0, 10 or 13, or 26 as well when `withEndMark`;
/// `end` when there is none.
const char* findLineByte(const char* begin, const char* end, bool withEndMark) noexcept;

}  // namespace renumber
