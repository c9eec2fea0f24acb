#pragma once
// The search for the statement keywords, which ends follower mode, for the pass over whole
// lines: the same answer as holdsStatementKeyword of the line step, sixteen bytes at a time.

#include <cstddef>
#include <string_view>

namespace renumber {

/// Whether `line` holds any of the statement keywords anywhere, byte for byte.
bool holdsKeywordQuickly(std::string_view line);
/// The same for the `length` bytes at `line`, fewer than 64, when the 80 bytes from `line`
/// may all be read: the bytes past the line are looked at but count for nothing.
bool holdsKeywordInPlace(const char* line, std::size_t length);

}  // namespace renumber
