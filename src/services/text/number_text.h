#pragma once
// The text form of a number: the line numbers the pass writes.

#include "services/text/number.h"
#include "services/text/text_value.h"

#include <cstddef>

namespace renumber {

/// The longest text numberText gives: sign, seven digits, point, "E", sign and two exponent digits.
inline constexpr std::size_t longestNumberText = 13;

/// Sign position, then at most 7 significant digits in plain or exponent form: ' 10', '-.5', ' 1E+07'.
TextValue numberText(Number value);
/// Writes the same text as numberText into `out`, reusing its storage.
void numberTextInto(Number value, TextValue& out);

}  // namespace renumber
