#include "renumber/pass/reminders.h"

#include <string_view>

namespace renumber {

namespace {

constexpr std::size_t functionRow = reminderRow("FUNCTION");
constexpr std::size_t transferRow = reminderRow("TRANSFER");

// Whether the second search finds its text, for the word found at `word` (from 0).
bool followUpFound(const ReminderWord& reminder, std::string_view line, std::size_t word) {
    switch (reminder.followUpFrom) {
        case FollowUpFrom::None: return true;
        case FollowUpFrom::TheWord: return line.find(reminder.followUp, word) != std::string_view::npos;
        case FollowUpFrom::Position: return line.find(reminder.followUp, reminder.position - 1) != std::string_view::npos;
    }
    return false;
}

}  // namespace

ReminderFlags scanReminders(PassState& state) {
    const std::string_view line = state.currentLine.view();
    ReminderFlags met;
    state.transferPosition = 0;
    for (std::size_t row = 0; row < reminderCount; ++row) {
        const ReminderWord& reminder = reminderWords[row];
        const std::size_t word = line.find(reminder.word);
        if (word == std::string_view::npos) continue;
        if (followUpFound(reminder, line, word)) met.add(row);
        if (row == transferRow) state.transferPosition = word + 1;
        if (row == functionRow) state.followerMode = true;
    }
    state.reminders |= met;
    return met;
}

}  // namespace renumber
