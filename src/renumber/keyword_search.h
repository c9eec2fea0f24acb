#pragma once
// The search for the statement keywords, which ends follower mode.

#include <cstddef>
#include <string_view>

namespace renumber {

/// Whether `line` holds any of the statement keywords anywhere, byte for byte.
bool holdsStatementKeyword(std::string_view line);
/// The same for the `length` bytes at `line`, fewer than 64, when the 80 bytes from `line`
/// may all be read: the bytes past the line are looked at but count for nothing.
bool holdsStatementKeywordInPlace(const char* line, std::size_t length);

}  // namespace renumber
