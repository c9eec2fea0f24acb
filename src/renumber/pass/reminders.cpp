#include "renumber/pass/reminders.h"

#include "renumber/pass/line_rules.h"

namespace renumber {

ReminderFlags scanReminders(PassState& state, const char* rest, const char* end, std::size_t numberSize) {
    const line_rules::WordsFound found = line_rules::wordsIn(rest, end);
    const ReminderFlags met = line_rules::remindersMet<false>(found, rest, end, numberSize);
    if (line_rules::startsFollowerMode(found)) state.followerMode = true;
    state.reminders |= met;
    return met;
}

}  // namespace renumber
