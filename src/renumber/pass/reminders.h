#pragma once

#include "renumber/pass/pass_state.h"

namespace renumber {

/// Searches the rewritten statement line for the reminder words and what must follow them,
/// sets the flags of those found and gives them back; writes the transfer position, and a
/// FUNCTION statement also switches follower mode on.
ReminderFlags scanReminders(PassState& state);

}  // namespace renumber
