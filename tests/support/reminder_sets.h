#pragma once
// Reminder flag sets named by their words, for tests that compare whole sets.

#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <vector>

#include "renumber/pass/pass_state.h"
#include "renumber/pass/reminder_words.h"

namespace renumber {

/// The flags of the rows of `words`; a word that is no row's stops the test program.
inline ReminderFlags reminderFlagsOf(std::initializer_list<std::string_view> words) {
    ReminderFlags flags;
    for (std::string_view word : words) {
        std::size_t row = 0;
        while (row < reminderCount && reminderWords[row].word != word) ++row;
        if (row == reminderCount) std::abort();
        flags.add(row);
    }
    return flags;
}

/// The reminders whose condition a rewritten statement line meets, by plain searches for each
/// row's word and the text that must follow it: what the pass's own search is checked against.
inline ReminderFlags remindersByPlainSearch(std::string_view rewritten) {
    ReminderFlags met;
    for (std::size_t row = 0; row < reminderCount; ++row) {
        const ReminderWord& reminder = reminderWords[row];
        const std::size_t word = rewritten.find(reminder.word);
        if (word == std::string_view::npos) continue;
        switch (reminder.followUpFrom) {
            case FollowUpFrom::None: met.add(row); break;
            case FollowUpFrom::TheWord:
                if (rewritten.find(reminder.followUp, word) != std::string_view::npos) met.add(row);
                break;
            case FollowUpFrom::Position:
                if (rewritten.size() >= reminder.position &&
                    rewritten.find(reminder.followUp, reminder.position - 1) != std::string_view::npos) {
                    met.add(row);
                }
                break;
        }
    }
    return met;
}

/// How a test names a set: its words, in the table's order.
inline void PrintTo(const ReminderFlags& flags, std::ostream* out) {
    *out << "{";
    const char* separator = "";
    for (std::size_t row = 0; row < reminderCount; ++row) {
        if (!flags.has(row)) continue;
        *out << separator << reminderWords[row].word;
        separator = ", ";
    }
    *out << "}";
}

/// A line that met the condition of reminders, as the pass tells it.
struct NotedPlace {
    std::uint64_t line;
    ReminderFlags met;
    bool operator==(const NotedPlace&) const = default;
};

inline void PrintTo(const NotedPlace& place, std::ostream* out) {
    *out << "line " << place.line << " ";
    PrintTo(place.met, out);
}

/// Keeps every place it is told of.
class RecordedPlaces final : public ReminderPlaces {
public:
    void note(std::uint64_t newModelLine, const ReminderFlags& met) override { noted.push_back({newModelLine, met}); }
    std::vector<NotedPlace> noted;
};

}  // namespace renumber
