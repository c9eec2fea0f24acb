#pragma once
// The location printed in an error report: eight upper-case hexadecimal digits with a colon
// after the fourth, fixed for a call site. It is derived from the source file's own name
// (not its path) and the line, so every build of the same source prints the same location.

#include <source_location>
#include <string>
#include <string_view>

namespace renumber {

/// 'XXXX:XXXX' for the call site in `fileName` (any path; only the last part counts) at `line`.
std::string errorLocationText(std::string_view fileName, unsigned line);
std::string errorLocationText(const std::source_location& where);

}  // namespace renumber
