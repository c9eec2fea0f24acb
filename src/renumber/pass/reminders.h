#pragma once

#include <cstddef>

#include "renumber/pass/pass_state.h"

namespace renumber {

/// The line step's reminder search on a rewritten statement line: its rest, the bytes from
/// `rest` to `end` after a new number of `numberSize` bytes (its blank included), with
/// line_rules::reach bytes readable after it. Sets the flags of the reminders whose condition
/// the line meets and gives them back; a FUNCTION statement also switches follower mode on.
ReminderFlags scanReminders(PassState& state, const char* rest, const char* end, std::size_t numberSize);

}  // namespace renumber
