#include "renumber/pass/reminders.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "renumber/pass/line_rules.h"
#include "support/reminder_sets.h"

namespace renumber {
namespace {

struct ScanCase {
    const char* line;  // as rewritten, new number included
    ReminderFlags flags;
    bool follower;
};

const ReminderFlags none;
const ReminderFlags randomFunction = reminderFlagsOf({"FUNCTION"});
const ReminderFlags fractional = reminderFlagsOf({"TRANSFER"});
const ReminderFlags variable = reminderFlagsOf({"VARIABLE"});
const ReminderFlags rmult = reminderFlagsOf({"RMULT"});

void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << "'" << c.line << "'";
}

// The line step's search on a rewritten line whose new number takes its first `numberSize`
// bytes, the rest where the rules may read past it.
ReminderFlags scanRewritten(PassState& state, std::string_view line, std::size_t numberSize) {
    std::string padded(line);
    padded.append(line_rules::reach, '\0');
    return scanReminders(state, padded.data() + numberSize, padded.data() + line.size(), numberSize);
}

// The new number of a rewritten line of the cases: up to its first blank.
ReminderFlags scanRewritten(PassState& state, std::string_view line) {
    return scanRewritten(state, line, line.find(' ') + 1);
}

class ScanReminders : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanReminders, SetsTheFlagsOfTheConstructsFound) {
    const auto& c = GetParam();
    PassState state;
    EXPECT_EQ(scanRewritten(state, c.line), c.flags);
    EXPECT_EQ(state.reminders, c.flags);
    EXPECT_EQ(state.followerMode, c.follower);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScanReminders,
    ::testing::Values(ScanCase{"10 TIM FUNCTION RN1,C5", randomFunction, true},
                      ScanCase{"10 TIM FUNCTION X1,D2", none, true},
                      ScanCase{"10 TURN FUNCTION X,D2", none, true},
                      ScanCase{"1000 TURN FUNCTION X,D2", randomFunction, true},
                      ScanCase{"10 TRANSFER .25,,AWAY", fractional, false},
                      ScanCase{"10 TRANSFER BOTH,A,B", none, false},
                      ScanCase{"10 TRANSFER ,NEXT", none, false},
                      ScanCase{"1.5 TRANSFER ,NEXT", none, false},
                      ScanCase{"10 A TRANSFER ,B ;SEE 2.1", fractional, false},
                      ScanCase{"10 X FVARIABLE 2", variable, false},
                      ScanCase{"10 X BVARIABLE 2", variable, false},
                      ScanCase{"10 RMULT 123", rmult, false},
                      ScanCase{"10 rmult 1 function x variable", none, false},
                      ScanCase{"10 R MULT", none, false},
                      ScanCase{"10 FUNCTION", none, true},
                      ScanCase{"10 F FUNCTION RN1 TRANSFER .5 VARIABLE RMULT",
                               reminderFlagsOf({"FUNCTION", "TRANSFER", "VARIABLE", "RMULT"}), true}));

TEST(ScanRemindersState, FlagsStaySet) {
    PassState state;
    scanRewritten(state, "10 RMULT 1");
    EXPECT_EQ(scanRewritten(state, "20 X TRANSFER ,Y"), none);
    EXPECT_EQ(state.reminders, rmult);
    scanRewritten(state, "30 SEIZE A.");
    EXPECT_EQ(state.reminders, rmult);
}

TEST(ScanRemindersState, NothingIsSetAtTheStart) {
    const PassState state;
    EXPECT_EQ(state.reminders, none);
    EXPECT_FALSE(state.followerMode);
}

// Every reminder word, the texts that must follow them and pieces of the words, placed at
// every position of lines of many lengths, across the places where the search moves on to its
// next 64 bytes, against plain searches of the whole line.
TEST(ScanRemindersSearch, AgreesWithPlainSearchesAtEveryPosition) {
    std::vector<std::string> words;
    std::string filler = " .,";
    for (const ReminderWord& reminder : reminderWords) {
        words.emplace_back(reminder.word);
        words.emplace_back(reminder.word.substr(0, reminder.word.size() - 1));
        if (!reminder.followUp.empty()) words.emplace_back(reminder.followUp);
        filler += reminder.word.substr(0, 2);
        filler += reminder.followUp;
    }
    std::mt19937 random(7);
    for (int length = 0; length <= 140; length += length < 70 ? 1 : 3) {
        for (const auto& word : words) {
            for (int at = 0; at + static_cast<int>(word.size()) <= length; ++at) {
                std::string line;
                for (int i = 0; i < length; ++i) line += filler[random() % filler.size()];
                line.replace(static_cast<std::size_t>(at), word.size(), word);
                PassState state;
                // The line's first bytes stand for a number of that size, or of none.
                const std::size_t numberSize = line.size() % 9;
                line.replace(0, numberSize, std::string(numberSize, '1'));
                scanRewritten(state, line, numberSize);
                EXPECT_EQ(state.reminders, remindersByPlainSearch(line)) << line;
                EXPECT_EQ(state.followerMode, line.find("FUNCTION") != std::string::npos) << line;
            }
        }
    }
}

}  // namespace
}  // namespace renumber
