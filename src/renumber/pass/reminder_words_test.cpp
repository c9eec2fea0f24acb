/*
 * Checks that a set of flags turns into messages in the table's row order, however the flags were
 * named, and that flag sets compare by every bit. The messages are spelled out here instead of
 * being read from the table, so a changed wording or a moved row fails the first test.
 */
#include "renumber/pass/reminder_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/reminder_sets.h"

namespace renumber {
namespace {

std::vector<std::string> messagesOf(const ReminderFlags& flags) {
    std::vector<std::string> messages;
    // Copies each view into a string, so the result compares directly with the expected lists.
    forEachReminder(flags, [&](std::string_view message) { messages.emplace_back(message); });
    return messages;
}

TEST(ReminderWords, GiveTheMessagesOfTheFlagsSetInTheReportsOrder) {
    const struct {
        ReminderFlags flags;
        std::vector<std::string> messages;
    } cases[] = {
        {ReminderFlags{}, {}},
        {reminderFlagsOf({"RMULT", "FUNCTION"}),
         {"Random FUNCTION detected. See Instructions.", "Please Keep RMULT seeds under 100,000,000."}},
        {reminderFlagsOf({"VARIABLE", "TRANSFER"}),
         {"See Instructions for Fractional Mode TRANSFERs.", "Please Fully Parenthesize Expressions."}},
        {reminderFlagsOf({"RMULT", "VARIABLE", "TRANSFER", "FUNCTION"}),
         {"Random FUNCTION detected. See Instructions.", "See Instructions for Fractional Mode TRANSFERs.",
          "Please Fully Parenthesize Expressions.", "Please Keep RMULT seeds under 100,000,000."}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messagesOf(c.flags), c.messages);
    }
    EXPECT_EQ(compatibilityReminder, "Please Set the ZELTRAN Compatibility Setting.");
}

TEST(ReminderWords, FlagSetsAreEqualOnlyWhenEveryFlagIs) {
    EXPECT_EQ(ReminderFlags{}, ReminderFlags{});
    EXPECT_EQ(reminderFlagsOf({"RMULT", "FUNCTION"}), reminderFlagsOf({"FUNCTION", "RMULT"}));
    ReminderFlags all;
    // Built from the row count, so a row added to the table is covered without a change here.
    for (std::size_t row = 0; row < reminderCount; ++row) all.add(row);
    for (std::size_t row = 0; row < reminderCount; ++row) {
        ReminderFlags one;
        one.add(row);
        EXPECT_NE(one, ReminderFlags{}) << reminderWords[row].word;
        ReminderFlags allButOne;
        for (std::size_t other = 0; other < reminderCount; ++other) {
            if (other != row) allButOne.add(other);
        }
        EXPECT_NE(all, allButOne) << reminderWords[row].word;
        // Putting the missing flag back must give the full set: with row 1 left out, rows 0, 2 and
        // 3 become all four.
        allButOne |= one;
        EXPECT_EQ(all, allButOne) << reminderWords[row].word;
    }
}

}  // namespace
}  // namespace renumber
