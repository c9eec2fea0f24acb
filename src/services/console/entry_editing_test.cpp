// Edits of the answer, without a screen.

#include <gtest/gtest.h>

#include "services/console/entry_editing.h"

namespace renumber {
namespace {

// Sets the fields directly, so a test can start from any state without going through the keys. The
// cursor must not exceed the length of the text.
EntryLine lineWith(std::string text, std::size_t cursor, bool insert = false) {
    EntryLine line;
    line.text = std::move(text);
    line.cursor = cursor;
    line.insertMode = insert;
    return line;
}

// Takes the same two steps as typing: the characters are gathered first and reach the text
// together, so the result speaks for the whole group.
GroupResult putGroup(EntryLine& line, std::string_view group) {
    for (const char c : group) {
        addToTypedGroup(line, c);
    }
    return putTypedGroup(line);
}

TEST(TypedGroup, OverwriteReplacesAndExtends) {
    EntryLine line = lineWith("abcdef", 4);
    const GroupResult result = putGroup(line, "XYZ");
    EXPECT_FALSE(result.refused);
    // The change is an optional: an empty one equals no number, so this also proves that something
    // was reported.
    EXPECT_EQ(result.change, 4U);
    EXPECT_EQ(line.text, "abcdXYZ");
    EXPECT_EQ(line.cursor, 7U);
    EXPECT_TRUE(line.typedGroup.empty());
}

TEST(TypedGroup, InsertMovesTheRestRight) {
    // The third argument turns insert mode on. The same keys in overwrite mode would give
    // "abXYef".
    EntryLine line = lineWith("abcdef", 2, true);
    (void)putGroup(line, "XY");
    EXPECT_EQ(line.text, "abXYcdef");
    EXPECT_EQ(line.cursor, 4U);
}

TEST(TypedGroup, TheLimitRefusesTheWholeGroup) {
    struct Case {
        std::size_t length;
        std::size_t cursor;
        bool insert;
        std::size_t groupSize;
        bool refused;
    };
    // The limit applies to the resulting length, not to the cursor. 250 + 6 and 240 + 16 both make
    // 256 and are refused, while 16 characters written over the start of a full text leave it at
    // 255.
    const Case cases[] = {
        {255, 0, true, 1, true},     // full, inserting
        {255, 0, false, 16, false},  // full, overwriting inside
        {255, 250, false, 5, false}, // overwriting up to the last character
        {255, 250, false, 6, true},  // one past it
        {250, 250, false, 6, true},
        {250, 250, false, 5, false},
        {240, 10, true, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << "@" << c.cursor << (c.insert ? " ins " : " ovr ")
                                        << c.groupSize);
        EntryLine line = lineWith(std::string(c.length, 'a'), c.cursor, c.insert);
        const GroupResult result = putGroup(line, std::string(c.groupSize, 'b'));
        EXPECT_EQ(result.refused, c.refused);
        EXPECT_LE(line.text.size(), maxEntryLength);
        // Holds for refused groups too: one left behind would be tried again together with the
        // next typed character.
        EXPECT_TRUE(line.typedGroup.empty());
        // A refusal must leave text and cursor as they were, with no part of the group put in.
        if (c.refused) {
            EXPECT_EQ(line.text, std::string(c.length, 'a'));
            EXPECT_EQ(line.cursor, c.cursor);
        } else {
            EXPECT_EQ(line.text.substr(c.cursor, c.groupSize), std::string(c.groupSize, 'b'));
        }
    }
}

TEST(EditEntry, KeysAndTheirResults) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t cursor;
        EntryAction action;
        std::string expectedText;
        std::size_t expectedCursor;
        std::string expectedGroup;
    };
    // Word right from 1 runs over "bc" to 3 and over the blank to 4; from 4 it stops at the end,
    // 7. Word left from 7 in "ab  -- cd" passes all five separators down to 2 and then the word
    // "ab" to 0. Right at the end and Tab leave text and cursor alone: their blanks show up only
    // in the expected group, five of them for Tab at 3.
    const Case cases[] = {
        {"backspace", "abc", 2, EntryAction::Backspace, "ac", 1, ""},
        {"backspace at 0", "abc", 0, EntryAction::Backspace, "bc", 0, ""},
        {"backspace empty", "", 0, EntryAction::Backspace, "", 0, ""},
        {"delete", "abc", 1, EntryAction::Delete, "ac", 1, ""},
        {"delete at end", "abc", 3, EntryAction::Delete, "abc", 3, ""},
        {"left", "abc", 2, EntryAction::Left, "abc", 1, ""},
        {"left at 0", "abc", 0, EntryAction::Left, "abc", 0, ""},
        {"right", "abc", 1, EntryAction::Right, "abc", 2, ""},
        {"right at end", "abc", 3, EntryAction::Right, "abc", 3, " "},
        {"home", "abc", 2, EntryAction::Home, "abc", 0, ""},
        {"end", "abc", 1, EntryAction::End, "abc", 3, ""},
        {"word right 1", "abc def", 1, EntryAction::WordRight, "abc def", 4, ""},
        {"word right 4", "abc def", 4, EntryAction::WordRight, "abc def", 7, ""},
        {"word left 5", "abc def", 5, EntryAction::WordLeft, "abc def", 4, ""},
        {"word left 4", "abc def", 4, EntryAction::WordLeft, "abc def", 0, ""},
        {"word right over separators", "a.,;b", 0, EntryAction::WordRight, "a.,;b", 4, ""},
        {"word left over separators", "ab  -- cd", 7, EntryAction::WordLeft, "ab  -- cd", 0, ""},
        {"ctrl end", "abcdef", 2, EntryAction::DeleteToEnd, "ab", 2, ""},
        {"esc", "abcdef", 3, EntryAction::Clear, "", 0, ""},
        {"tab at 3", "abc", 3, EntryAction::Tab, "abc", 3, "     "},
        {"tab at 8", "abcdefgh", 8, EntryAction::Tab, "abcdefgh", 8, "        "},
        {"nothing", "abc", 1, EntryAction::Nothing, "abc", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryLine line = lineWith(c.text, c.cursor);
        (void)editEntry(line, c.action);
        EXPECT_EQ(line.text, c.expectedText);
        EXPECT_EQ(line.cursor, c.expectedCursor);
        EXPECT_EQ(line.typedGroup, c.expectedGroup);
    }
}

TEST(EditEntry, ChangeNamesTheFirstIndexToDrawAgain) {
    // The calls build on each other. Backspace at 4 removes index 3 and leaves "abcef", Left moves
    // to 2 without a change to draw, and deleting to the end leaves "ab". A repeated delete or
    // clear finds nothing to remove and reports nullopt.
    EntryLine line = lineWith("abcdef", 4);
    EXPECT_EQ(editEntry(line, EntryAction::Backspace), 3U);
    EXPECT_EQ(editEntry(line, EntryAction::Left), std::nullopt);
    EXPECT_EQ(editEntry(line, EntryAction::DeleteToEnd), 2U);
    EXPECT_EQ(editEntry(line, EntryAction::DeleteToEnd), std::nullopt);
    EXPECT_EQ(editEntry(line, EntryAction::Clear), 0U);
    EXPECT_EQ(editEntry(line, EntryAction::Clear), std::nullopt);
}

TEST(EditEntry, InsKeySwitchesTheMode) {
    EntryLine line = lineWith("abc", 1);
    (void)editEntry(line, EntryAction::SwitchInsert);
    EXPECT_TRUE(line.insertMode);
    (void)editEntry(line, EntryAction::SwitchInsert);
    EXPECT_FALSE(line.insertMode);
}

TEST(EditEntry, WordsAreLettersAndDigitsOnly) {
    EXPECT_TRUE(isWordCharacter('a'));
    EXPECT_TRUE(isWordCharacter('Z'));
    EXPECT_TRUE(isWordCharacter('0'));
    EXPECT_FALSE(isWordCharacter('_'));
    // A byte above 127 is negative where char is signed. The test compares plain ranges and asks
    // no locale, so such a letter separates words on every platform.
    EXPECT_FALSE(isWordCharacter('\xe4'));
    EXPECT_FALSE(isWordCharacter('.'));
}

}  // namespace
}  // namespace renumber
