#pragma once
// The message of every error code the system raises.

#include <cstdint>
#include <string_view>

namespace renumber {

/// The message selected by `code`; "Unprintable error" for a code without one.
std::string_view errorMessage(std::int16_t code) noexcept;

}  // namespace renumber
