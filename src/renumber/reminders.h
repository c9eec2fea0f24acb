#pragma once

#include "renumber/pass_state.h"
#include "services/console/console.h"

namespace renumber {

/// Searches the rewritten statement line for the constructs that need attention in the
/// target simulator; a FUNCTION statement also switches follower mode on.
void scanReminders(PassState& state);

/// One line for each flag that is set, then the line that is always printed.
void printReminders(Console& console, const ReminderFlags& flags);

}  // namespace renumber
