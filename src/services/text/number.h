#pragma once
// Numbers of the pass are IEEE 754 single-precision values.

#include <source_location>

namespace renumber {

using Number = float;
static_assert(sizeof(Number) == 4, "single precision expected");

/// Single-precision sum; "Overflow" when it rounds beyond the largest finite single.
Number addNumbers(Number a, Number b, std::source_location where = std::source_location::current());

}  // namespace renumber
