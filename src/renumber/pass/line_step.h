#pragma once

#include <string_view>

#include "renumber/pass/keyword_search.h"
#include "renumber/pass/pass_state.h"

namespace renumber {

struct FileTable;

/// Classifies the current line and turns it into what is written for it: false for an empty
/// line (nothing is written); otherwise true, with the line to write left in the current line
/// and the reminders whose condition it meets in `met` (none for a line that is not searched).
bool stepLine(PassState& state, ReminderFlags& met);

/// The line step of the pass: stepLine, then the line written to the new model file (file 2),
/// counted, and its place noted when it meets the condition of a reminder and places are wanted.
void processLine(PassState& state, FileTable& files);

}  // namespace renumber
