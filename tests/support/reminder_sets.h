#pragma once
// Reminder flag sets named by their words, for tests that compare whole sets.

#include <array>
#include <bitset>
#include <cstdint>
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

/// The rows of `table` whose condition a rewritten statement line meets, a bit for each, by
/// plain searches for each row's word and the text that must follow it: what the pass's own
/// search is checked against.
template <typename Table>
std::uint64_t rowsByPlainSearch(const Table& table, std::string_view rewritten) {
    std::uint64_t met = 0;
    for (std::size_t row = 0; row < table.size(); ++row) {
        const ReminderWord& reminder = table[row];
        const std::size_t word = rewritten.find(reminder.word);
        if (word == std::string_view::npos) continue;
        bool meets = false;
        switch (reminder.followUpFrom) {
            case FollowUpFrom::None: meets = true; break;
            case FollowUpFrom::TheWord: meets = rewritten.find(reminder.followUp, word) != std::string_view::npos; break;
            case FollowUpFrom::Position:
                meets = rewritten.size() >= reminder.position &&
                        rewritten.find(reminder.followUp, reminder.position - 1) != std::string_view::npos;
                break;
        }
        if (meets) met |= std::uint64_t{1} << row;
    }
    return met;
}

/// The same for the program's reminders, as flags.
inline ReminderFlags remindersByPlainSearch(std::string_view rewritten) {
    return ReminderFlags{std::bitset<reminderCount>(rowsByPlainSearch(reminderWords, rewritten))};
}

/// A scratch table of the kinds of rows the classifier once could not take: words that share
/// their first letter (TABLE beside TRANSFER, and TRACE sharing its first two), a word of 10
/// letters, follow-up texts of 4 bytes from the word and from a position, and more rows than
/// the program has.
inline constexpr std::array scratchReminderWords{
    ReminderWord{"TRANSFER", FollowUpFrom::TheWord, ".", 0, "a"},
    ReminderWord{"TABLE", FollowUpFrom::None, "", 0, "b"},
    ReminderWord{"TRACE", FollowUpFrom::TheWord, "ALL,", 0, "c"},
    ReminderWord{"MSAVEVALUE", FollowUpFrom::None, "", 0, "d"},
    ReminderWord{"LINK", FollowUpFrom::Position, "FIFO", 9, "e"},
    ReminderWord{"GATHER", FollowUpFrom::TheWord, "AB", 0, "f"},
    ReminderWord{"RMULT", FollowUpFrom::None, "", 0, "g"},
};
static_assert(isReminderTable(scratchReminderWords));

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
    void note(std::uint64_t newModelLine, std::uint64_t oldOffset, const ReminderFlags& met) override {
        noted.push_back({newModelLine, met});
        oldOffsets.push_back(oldOffset);
    }
    std::vector<NotedPlace> noted;
    std::vector<std::uint64_t> oldOffsets;  // where each line noted begins in the old model file
};

}  // namespace renumber
