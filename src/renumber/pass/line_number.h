#pragma once

#include <cstddef>

#include "renumber/pass/pass_state.h"

namespace renumber {

/// Replaces the old number at the front of the current line, its first `oldNumberLength`
/// bytes (line_rules::oldNumberLength), by the line counter's number text without its sign
/// position and one blank, then advances the counter.
void rewriteLineNumber(PassState& state, std::size_t oldNumberLength);

}  // namespace renumber
