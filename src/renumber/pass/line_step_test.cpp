#include "renumber/pass/line_step.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/reminder_sets.h"

namespace renumber {
namespace {

// Runs the line step over `lines` from a counter of 10 in steps of 10; nullopt where
// nothing is written.
std::vector<std::optional<std::string>> stepAll(const std::vector<std::string>& lines,
                                                PassState& state) {
    std::vector<std::optional<std::string>> written;
    for (const auto& line : lines) {
        state.currentLine = TextValue{line};
        ReminderFlags met;
        if (stepLine(state, met)) {
            written.emplace_back(std::string(state.currentLine.view()));
        } else {
            written.emplace_back(std::nullopt);
        }
    }
    return written;
}

PassState startState() {
    PassState state;
    state.lineCounter = 10.0f;
    state.increment = 10.0f;
    return state;
}

using Written = std::vector<std::optional<std::string>>;

TEST(StepLine, NothingIsSetAtTheStart) {
    const PassState state;
    EXPECT_EQ(state.reminders, ReminderFlags{});
    EXPECT_FALSE(state.followerMode);
    EXPECT_EQ(state.linesWritten, 0u);
}

TEST(StepLine, CommentLinesAreCopiedAndNotSearched) {
    PassState state = startState();
    const auto written = stepAll({"* uses RMULT", " ;FUNCTION", ";x", " *", "  *", "*"}, state);
    // Two blanks before the mark make a statement, so "  *" alone takes a number and moves the
    // counter from 10 to 20.
    EXPECT_EQ(written, (Written{"* uses RMULT", " ;FUNCTION", ";x", " *", "10   *", "*"}));
    EXPECT_EQ(state.reminders, ReminderFlags{});
    EXPECT_FALSE(state.followerMode);
    EXPECT_EQ(state.lineCounter, 20.0f);
}

TEST(StepLine, EmptyLinesAreDroppedInEitherMode) {
    PassState state = startState();
    // The second empty line comes in follower mode and must not end it, or " 1,2" would be
    // numbered.
    const auto written = stepAll({"", "10 T FUNCTION X,D2", "", " 1,2"}, state);
    EXPECT_EQ(written, (Written{std::nullopt, "10 T FUNCTION X,D2", std::nullopt, "1,2"}));
    EXPECT_TRUE(state.followerMode);
}

TEST(StepLine, FollowerLinesLoseOneBlankAndKeepTheCounter) {
    PassState state = startState();
    const auto written = stepAll({"T FUNCTION X,D2", " 0,0/.5,1.2", "  .7,3/1,5", " ", "generate 5", "X"}, state);
    // Lower case "generate" is no keyword, so that line stays data.
    EXPECT_EQ(written, (Written{"10 T FUNCTION X,D2", "0,0/.5,1.2", " .7,3/1,5", "", "generate 5", "X"}));
    EXPECT_EQ(state.lineCounter, 20.0f);
    EXPECT_TRUE(state.followerMode);
}

TEST(StepLine, AKeywordAnywhereEndsFollowerMode) {
    const struct {
        const char* line;
        const char* written;
        bool followerAfter;
    } cases[] = {
        {"SPEND 1", "20 SPEND 1", false},
        {"0,0/1,1 ; data", "20 ,0/1,1 ; data", false},
        {"1,2*3", "20 ,2*3", false},
        {" * comment", " * comment", false},
        {"G FUNCTION RN1,D3", "20 G FUNCTION RN1,D3", true},
    };
    for (const auto& c : cases) {
        // The FUNCTION line takes 10, leaving 20 for the case's line. In "0,0/1,1 ; data" the ";"
        // ends the mode, then the leading 0 is replaced as an old number.
        PassState state = startState();
        const auto written = stepAll({"F FUNCTION X,D2", c.line}, state);
        EXPECT_EQ(written[1], std::optional<std::string>(c.written)) << c.line;
        EXPECT_EQ(state.followerMode, c.followerAfter) << c.line;
    }
}

}  // namespace
}  // namespace renumber
