/*
 * Tests the reminder search on lines as they stand after renumbering. A table gives single lines
 * with the flags each must set, two tests look at the state before and between lines, and a last
 * one compares many generated lines with plain string searches. Tables and generated lines get a
 * fresh PassState each time, because flags are never cleared and would carry over into the next
 * case.
 */
#include "renumber/reminders.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace renumber {
namespace {

// The number belongs to the line because RN is searched for from position 8 of the whole line, so
// a longer number can change the result.
struct ScanCase {
    const char* line;  // as rewritten, new number included
    bool randomFunction;
    bool fractionalTransfer;
    bool variable;
    bool rmult;
    bool follower;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the line itself for a
// case, not the bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << "'" << c.line << "'";
}

class ScanReminders : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanReminders, SetsTheFlagsOfTheConstructsFound) {
    const auto& c = GetParam();
    PassState state;
    state.currentLine = TextValue{c.line};
    scanReminders(state);
    EXPECT_EQ(state.reminders.randomFunction, c.randomFunction);
    EXPECT_EQ(state.reminders.fractionalTransfer, c.fractionalTransfer);
    EXPECT_EQ(state.reminders.variable, c.variable);
    EXPECT_EQ(state.reminders.rmult, c.rmult);
    EXPECT_EQ(state.followerMode, c.follower);
}

// The two TURN lines differ only in their number: after "10 " the RN of TURN is at position 6, too
// early to count, and after "1000 " it is at 8 and counts. For TRANSFER, a point before the word,
// as in 1.5, does not count, while one anywhere after it does, even behind a semicolon.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScanReminders,
    ::testing::Values(ScanCase{"10 TIM FUNCTION RN1,C5", true, false, false, false, true},
                      ScanCase{"10 TIM FUNCTION X1,D2", false, false, false, false, true},
                      ScanCase{"10 TURN FUNCTION X,D2", false, false, false, false, true},
                      ScanCase{"1000 TURN FUNCTION X,D2", true, false, false, false, true},
                      ScanCase{"10 TRANSFER .25,,AWAY", false, true, false, false, false},
                      ScanCase{"10 TRANSFER BOTH,A,B", false, false, false, false, false},
                      ScanCase{"10 TRANSFER ,NEXT", false, false, false, false, false},
                      ScanCase{"1.5 TRANSFER ,NEXT", false, false, false, false, false},
                      ScanCase{"10 A TRANSFER ,B ;SEE 2.1", false, true, false, false, false},
                      ScanCase{"10 X FVARIABLE 2", false, false, true, false, false},
                      ScanCase{"10 X BVARIABLE 2", false, false, true, false, false},
                      ScanCase{"10 RMULT 123", false, false, false, true, false},
                      ScanCase{"10 rmult 1 function x variable", false, false, false, false, false},
                      ScanCase{"10 R MULT", false, false, false, false, false},
                      ScanCase{"10 FUNCTION", false, false, false, false, true}));

TEST(ScanRemindersState, FlagsStaySetAndTheTransferPositionFollowsTheLatestLine) {
    PassState state;
    state.currentLine = TextValue{"10 RMULT 1"};
    scanReminders(state);
    state.currentLine = TextValue{"20 X TRANSFER ,Y"};
    scanReminders(state);
    EXPECT_TRUE(state.reminders.rmult);
    // "20 X " takes five positions, so TRANSFER begins at 6, counted from 1.
    EXPECT_EQ(state.transferPosition, 6.0f);
    state.currentLine = TextValue{"30 SEIZE A"};
    scanReminders(state);
    // Unlike the flags, the position is overwritten for each line, so a line without TRANSFER puts
    // it back to 0.
    EXPECT_EQ(state.transferPosition, 0.0f);
    EXPECT_TRUE(state.reminders.rmult);
}

TEST(ScanRemindersState, NothingIsSetAtTheStart) {
    const PassState state;
    EXPECT_FALSE(state.reminders.randomFunction);
    EXPECT_FALSE(state.reminders.fractionalTransfer);
    EXPECT_FALSE(state.reminders.variable);
    EXPECT_FALSE(state.reminders.rmult);
    EXPECT_FALSE(state.followerMode);
}

// The constructs placed at every position of lines of many lengths, across the places where a
// fast search changes its stride, against plain searches of the whole line.
TEST(ScanRemindersSearch, AgreesWithPlainSearchesAtEveryPosition) {
    // The last three only begin like a search word. Filler may still complete TRANSFE with an R,
    // so the expected results come from searching the finished line, not from the word placed.
    const std::string words[] = {"RMULT", "VARIABLE", "TRANSFER", "FUNCTION", "RM", "TRANSFE", "FUNC."};
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Holds the first two letters of each word, so false starts such as RM or FU also turn up by
    // chance.
    const std::string filler = "RVTFMAUN .,";
    // Lengths up to 70 cross several sixteen-byte steps and leave tails of differing size. Lengths
    // 0 and 1 place nothing, as the shortest word has two bytes.
    for (int length = 0; length <= 70; ++length) {
        for (const auto& word : words) {
            for (int at = 0; at + static_cast<int>(word.size()) <= length; ++at) {
                std::string line;
                for (int i = 0; i < length; ++i) line += filler[random() % filler.size()];
                line.replace(static_cast<std::size_t>(at), word.size(), word);
                PassState state;
                state.currentLine = TextValue{line};
                scanReminders(state);
                const auto transfer = line.find("TRANSFER");
                EXPECT_EQ(state.reminders.rmult, line.find("RMULT") != std::string::npos) << line;
                EXPECT_EQ(state.reminders.variable, line.find("VARIABLE") != std::string::npos) << line;
                EXPECT_EQ(state.transferPosition, transfer == std::string::npos ? 0.0f : float(transfer + 1)) << line;
                EXPECT_EQ(state.reminders.fractionalTransfer,
                          transfer != std::string::npos && line.find('.', transfer) != std::string::npos)
                    << line;
                const bool function = line.find("FUNCTION") != std::string::npos;
                EXPECT_EQ(state.followerMode, function) << line;
                // Offset 7 is position 8 counted from 1. The RN may stand before FUNCTION as well
                // as after it.
                EXPECT_EQ(state.reminders.randomFunction,
                          function && line.size() >= 8 && line.find("RN", 7) != std::string::npos)
                    << line;
            }
        }
    }
}

}  // namespace
}  // namespace renumber
