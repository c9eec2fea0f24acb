#pragma once
// The search for the statement keywords, which ends follower mode.

#include <string_view>

namespace renumber {

/// Whether `line` holds any of the statement keywords anywhere, byte for byte.
bool holdsStatementKeyword(std::string_view line);

}  // namespace renumber
