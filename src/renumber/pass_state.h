#pragma once
// The run's variables, owned by the driver and handed by reference to the line step.

#include "services/text/number.h"
#include "services/text/text_value.h"

namespace renumber {

/// A flag counts as set only when it equals 1 exactly; nothing ever clears a set flag.
struct ReminderFlags {
    Number randomFunction = 0.0f;
    Number fractionalTransfer = 0.0f;
    Number variable = -1.0f;
    Number rmult = 0.0f;
};

struct PassState {
    TextValue oldFileSpec;
    TextValue newFileSpec;
    Number lineCounter = 0.0f;
    Number increment = 0.0f;
    TextValue currentLine;
    Number followerState = -1.0f;  // follower mode is on exactly when this equals 1
    ReminderFlags reminders;
    Number transferPosition = 0.0f;

    // Storage reused from line to line, so the pass allocates nothing per line.
    TextValue numberScratch;
    TextValue lineScratch;
};

bool isFlagSet(Number flag);
bool followerModeOn(const PassState& state);

}  // namespace renumber
