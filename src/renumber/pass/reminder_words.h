#pragma once
// The reminder words: each row is a word the search looks for in a rewritten statement line,
// the text that must follow it for the reminder to count, and the reminder's line of the
// report. The scan's tables, the flags and the report are all made from these rows, in their
// order, which is the report's.

#include <array>
#include <bitset>
#include <cstddef>
#include <string_view>

namespace renumber {

/// Where a row's second search starts.
enum class FollowUpFrom {
    None,      // the word alone meets the condition
    TheWord,   // from the word's first byte
    Position,  // from a fixed position of the rewritten line, counted from 1
};

struct ReminderWord {
    std::string_view word;
    FollowUpFrom followUpFrom;
    std::string_view followUp;  // what the second search looks for
    std::size_t position;       // where it starts, for FollowUpFrom::Position
    std::string_view message;
};

inline constexpr std::array reminderWords{
    ReminderWord{"FUNCTION", FollowUpFrom::Position, "RN", 8, "Random FUNCTION detected. See Instructions."},
    ReminderWord{"TRANSFER", FollowUpFrom::TheWord, ".", 0, "See Instructions for Fractional Mode TRANSFERs."},
    ReminderWord{"VARIABLE", FollowUpFrom::None, "", 0, "Please Fully Parenthesize Expressions."},
    ReminderWord{"RMULT", FollowUpFrom::None, "", 0, "Please Keep RMULT seeds under 100,000,000."},
};
inline constexpr std::size_t reminderCount = reminderWords.size();

/// The row of `word`, for the rules that do more with a word than set its flag.
consteval std::size_t reminderRow(std::string_view word) {
    for (std::size_t row = 0; row < reminderCount; ++row) {
        if (reminderWords[row].word == word) return row;
    }
    throw "not a reminder word";
}

/// The line that is always printed last.
inline constexpr std::string_view compatibilityReminder = "Please Set the ZELTRAN Compatibility Setting.";

/// The reminders set, a bit for each row. Nothing ever clears a set flag.
struct ReminderFlags {
    std::bitset<reminderCount> set;

    bool has(std::size_t row) const { return set.test(row); }
    bool any() const { return set.any(); }
    void add(std::size_t row) { set.set(row); }
    ReminderFlags& operator|=(const ReminderFlags& other) {
        set |= other.set;
        return *this;
    }
    bool operator==(const ReminderFlags&) const = default;
};

/// Calls each(message) for every reminder set in `flags`, in the report's order.
template <typename Each>
void forEachReminder(const ReminderFlags& flags, Each&& each) {
    for (std::size_t row = 0; row < reminderCount; ++row) {
        if (flags.has(row)) each(reminderWords[row].message);
    }
}

/// What the search asks of a table of reminder words, whatever form the classifier takes: at
/// most 64 rows; words of two bytes or more (the classifier marks their openings) that begin
/// with no byte of a number text ("-", digits, ".", "E", "+" and its blank), since only the
/// statement's rest is searched, and hold no line byte, which no line holds; a follow-up text
/// exactly where the row asks for one, and one searched from a position of the line that
/// begins with no byte of a number text either. Words may share their first letters, and
/// words and follow-ups may be of any length.
template <typename Table>
consteval bool isReminderTable(const Table& table) {
    constexpr std::string_view numberBytes = "0123456789.E+- ";
    constexpr std::string_view lineBytes{"\r\n\0\x1a", 4};
    if (table.size() > 64) return false;
    for (const ReminderWord& row : table) {
        if (row.word.size() < 2 || numberBytes.find(row.word[0]) != std::string_view::npos) return false;
        if (row.word.find_first_of(lineBytes) != std::string_view::npos) return false;
        if ((row.followUpFrom == FollowUpFrom::None) != row.followUp.empty()) return false;
        if (row.followUpFrom == FollowUpFrom::Position && numberBytes.find(row.followUp[0]) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}
static_assert(isReminderTable(reminderWords));

}  // namespace renumber
