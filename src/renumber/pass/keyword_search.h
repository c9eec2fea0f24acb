#pragma once
// The search for the statement keywords, which ends follower mode: the line step's, which
// walks the line a byte at a time, and the pass over whole lines', with the same answer
// sixteen bytes at a time.

#include <cstddef>
#include <string_view>

namespace renumber {

/// Whether `line` holds any of the statement keywords anywhere, byte for byte.
bool holdsStatementKeyword(std::string_view line);
/// The same answer, sixteen bytes at a time.
bool holdsKeywordQuickly(std::string_view line);
/// The same for the `length` bytes at `line`, fewer than 64, when the 80 bytes from `line`
/// may all be read: the bytes past the line are looked at but count for nothing.
bool holdsKeywordInPlace(const char* line, std::size_t length);

}  // namespace renumber
