#pragma once
// The run's variables, owned by the driver and handed by reference to the pass.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "renumber/pass/reminder_words.h"

#include "services/text/number.h"
#include "services/text/text_value.h"

namespace renumber {

class WarningWatch;

/// The file numbers of the two model files, opened by the drivers for the pass.
inline constexpr int oldModelFile = 1;
inline constexpr int newModelFile = 2;

/// Told of each statement line that meets the condition of one or more reminders, in the order
/// of the new model, as the pass writes it.
class ReminderPlaces {
public:
    /// `newModelLine`: the line's number in the new model file, counted from 1 over every line
    /// written (comment and FUNCTION data lines included). `oldOffset`: where the line begins
    /// in the old model file. `met`: the reminders whose condition this one line meets, each
    /// taken on this line alone, as the flag would be set.
    virtual void note(std::uint64_t newModelLine, std::uint64_t oldOffset, const ReminderFlags& met) = 0;

protected:
    ~ReminderPlaces() = default;
};

struct PassState {
    Number lineCounter = 0.0f;
    Number increment = 0.0f;
    TextValue currentLine;
    bool followerMode = false;  // the lines after a FUNCTION statement are its data
    ReminderFlags reminders;
    std::uint64_t linesWritten = 0;    // to the new model file
    ReminderPlaces* places = nullptr;  // null: no places wanted, and flags already set need no search
    WarningWatch* warnings = nullptr;  // null: no warnings looked for
    // While warnings are looked for: whether the line counter's text shows more than the number
    // of the statement line before, and where the line step's line began in the old model file.
    bool numberGrew = true;
    std::uint64_t lineOffset = 0;

    // Storage reused from line to line, so the pass allocates nothing per line.
    TextValue lineScratch;
    std::unique_ptr<char[]> paddedLine;  // the current line with zeros after it, for the line rules
};

}  // namespace renumber
