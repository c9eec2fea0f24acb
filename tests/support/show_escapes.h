#pragma once
// Bytes made readable in a test's or a fuzz target's report.

#include <string>
#include <string_view>

namespace renumber::testing {

/// The bytes with ESC as \e and every other byte outside 32 to 126 (and the backslash) as
/// \xNN, so blanks, control codes and escape sequences can be seen and told apart.
std::string showEscapes(std::string_view bytes);

}  // namespace renumber::testing
