#pragma once
// Numbers of the pass are IEEE 754 single-precision values.

#include <source_location>

#include "services/text/text_value.h"

namespace renumber {

using Number = float;
static_assert(sizeof(Number) == 4, "single precision expected");

/// Sign position, then at most 7 significant digits in plain or exponent form: ' 10', '-.5', ' 1E+07'.
TextValue numberText(Number value);
/// Writes the same text as numberText into `out`, reusing its storage.
void numberTextInto(Number value, TextValue& out);

/// Single-precision sum; "Overflow" when it rounds beyond the largest finite single.
Number addNumbers(Number a, Number b, std::source_location where = std::source_location::current());

}  // namespace renumber
