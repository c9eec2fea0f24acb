#pragma once
// The statement keywords by their first two letters, for the rule that a line holding one
// ends follower mode (line_rules.h): where two upper-case letters stand, only the few keywords
// that begin with them are compared.

#include <cstddef>

namespace renumber {

/// Whether a statement keyword other than ";" and "*" begins at `at` in the `length` bytes of
/// `line`; the 16 bytes from `at` may be read, and those past the line count for nothing.
bool statementKeywordAt(const char* line, std::size_t length, std::size_t at);

}  // namespace renumber
