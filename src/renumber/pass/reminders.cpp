#include "renumber/pass/reminders.h"

#include <bit>

#include "renumber/pass/byte_classes.h"
#include "renumber/pass/line_rules.h"

namespace renumber {

ReminderFlags scanReminders(PassState& state, const char* rest, const char* end, std::size_t numberSize) {
    // The places where a word may begin, from the classifier, 64 at a time.
    line_rules::WordsFound found;
    for (const char* window = rest; window < end; window += 64) {
        std::uint64_t starts = byte_classes::classifyWord(byte_classes::Form::Best, window).wordStarts &
                               line_rules::placesBefore(static_cast<std::size_t>(end - window));
        for (; starts != 0; starts &= starts - 1) {
            line_rules::noteWordsAt(window + std::countr_zero(starts), end, found);
        }
    }
    const ReminderFlags met = line_rules::remindersMet<false>(found, rest, end, numberSize);
    state.transferPosition = line_rules::transferPosition(found, rest, numberSize);
    if (line_rules::startsFollowerMode(found)) state.followerMode = true;
    state.reminders |= met;
    return met;
}

}  // namespace renumber
