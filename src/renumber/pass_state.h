#pragma once
// The run's variables, owned by the driver and handed by reference to the line step.

#include <cstddef>

#include "services/text/number.h"
#include "services/text/text_value.h"

namespace renumber {

/// Nothing ever clears a set flag.
struct ReminderFlags {
    bool randomFunction = false;
    bool fractionalTransfer = false;
    bool variable = false;
    bool rmult = false;
};

struct PassState {
    TextValue oldFileSpec;
    TextValue newFileSpec;
    Number lineCounter = 0.0f;
    Number increment = 0.0f;
    TextValue currentLine;
    bool followerMode = false;  // the lines after a FUNCTION statement are its data
    ReminderFlags reminders;
    std::size_t transferPosition = 0;  // of "TRANSFER" in the last statement line, from 1; 0 for none

    // Storage reused from line to line, so the pass allocates nothing per line.
    TextValue numberScratch;
    TextValue lineScratch;
};

}  // namespace renumber
