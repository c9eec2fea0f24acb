// The entry line editor on the in-memory screen: what each key leaves in the cells, where
// the cursor stands, and how little is sent to the terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/console/entry_line.h"
#include "services/errors/run_error.h"
#include "support/raised_code.h"
#include "support/test_console.h"

namespace renumber {
namespace {

// The left side is taken by value and extended, so a chain such as typed(...) + keys(...) +
// typed(...) builds one key sequence in order and leaves named vectors like `full` unchanged for
// reuse.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A bare braced list cannot be an operand of +, so this gives it a vector type first.
std::vector<Key> keys(std::initializer_list<Key> list) {
    return std::vector<Key>(list);
}

class EntryTest : public ::testing::Test {
protected:
    // Runs after every test of this fixture but looks only at `t`; consoles that a test builds for
    // itself are not covered by it.
    void TearDown() override { EXPECT_EQ(t.terminal.counters().outOfRange, 0); }

    // The answer to `input`, typed after `prompt` on the current row.
    std::string enter(const std::vector<Key>& input, std::string_view prompt = "") {
        // The prompt goes out first because the answer starts wherever the cursor then stands. The
        // keys must be queued before readEntry, which returns only at Enter; without an enterKey
        // in `input` it throws when the keys run out.
        writeText(t.console, prompt);
        press(t.terminal, input);
        return std::string(readEntry(t.console).view());
    }

    TestConsole t;
};

TEST_F(EntryTest, EditingKeysOnTheScreen) {
    struct Case {
        const char* name;
        std::vector<Key> input;
        std::string answer;
        int cursorColumn;  // where the cursor stood at Enter (the answer starts at column 1)
    };
    const Key left = key(KeyName::Left), right = key(KeyName::Right), home = key(KeyName::Home),
              end = key(KeyName::End), del = key(KeyName::Delete), ins = key(KeyName::Insert),
              backspace = character(8), tab = character(9), esc = character(27);
    // Columns are the index in the answer plus one. Tab from index 3 goes to index 8, column 9:
    // when overwriting it blanks "defgh" and leaves "ij", in insert mode its five blanks push
    // "defghij" along instead. In "word right", the cursor goes from index 1 to 4, X replaces the
    // d, and it ends at column 6.
    const Case cases[] = {
        {"typed", typed("abc"), "abc", 4},
        {"backspace", typed("abc") + keys({backspace}), "ab", 3},
        {"backspace at 0", typed("abc") + keys({home, backspace}), "bc", 1},
        {"backspace empty", keys({backspace}), "", 1},
        {"delete", typed("abc") + keys({home, del}), "bc", 1},
        {"delete at end", typed("abc") + keys({del}), "abc", 4},
        {"left then overwrite", typed("abc") + keys({left, left}) + typed("X"), "aXc", 3},
        {"right at end adds a blank", typed("abc") + keys({right}), "abc ", 5},
        {"ins inserts", typed("abc") + keys({home, ins}) + typed("XY"), "XYabc", 3},
        {"home ends insert", typed("abc") + keys({ins, home}) + typed("X"), "Xbc", 2},
        {"right ends insert", typed("abc") + keys({home, ins, right}) + typed("X"), "aXc", 3},
        {"end", typed("abc") + keys({home, end}) + typed("d"), "abcd", 5},
        {"tab at 3 extends", typed("abc") + keys({tab}), "abc     ", 9},
        {"tab at 3 overwrites", typed("abcdefghij") + keys({home, right, right, right, tab}), "abc     ij", 9},
        {"tab keeps insert", typed("abcdefghij") + keys({home, right, right, right, ins, tab}),
         "abc     defghij", 9},
        {"word right", typed("abc def") + keys({home, right, key(KeyName::CtrlRight)}) + typed("X"), "abc Xef", 6},
        {"word right twice", typed("abc def") + keys({home, right, key(KeyName::CtrlRight), key(KeyName::CtrlRight)}),
         "abc def", 8},
        {"word left", typed("abc def") + keys({left, left, key(KeyName::CtrlLeft)}), "abc def", 5},
        {"word left twice", typed("abc def") + keys({left, left, key(KeyName::CtrlLeft), key(KeyName::CtrlLeft)}),
         "abc def", 1},
        {"ctrl end", typed("abcdef") + keys({home, right, right, key(KeyName::CtrlEnd)}), "ab", 3},
        {"esc", typed("abcdef") + keys({esc}) + typed("z"), "z", 2},
        {"enter in the middle", typed("abcdef") + keys({home, right}), "abcdef", 2},
        {"function key does nothing", typed("ab") + keys({Key{KeyName::Function, 1}}), "ab", 3},
        {"ignored key", typed("ab") + keys({key(KeyName::Ignored)}) + typed("c"), "abc", 4},
        {"typed control glyphs", keys({ctrl('A'), ctrl('D'), ctrl('O'), ctrl('Z')}), "\x01\x04\x0f\x1a", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new console for each case, so that every answer starts at row 1, column 1 on an empty
        // screen.
        TestConsole fresh;
        press(fresh.terminal, c.input);
        fresh.terminal.pressKey(enterKey);
        EXPECT_EQ(std::string(readEntry(fresh.console).view()), c.answer);
        EXPECT_EQ(fresh.cursor(), (CellPosition{1, c.cursorColumn}));
        EXPECT_EQ(fresh.terminal.rowText(1).substr(0, c.answer.size()), c.answer);
        // Checks that nothing of a longer earlier text is left behind, as after Esc in "abcdef"
        // followed by "z", where one cell may remain. Blanks at the end of the answer cannot be
        // told from empty cells, so they are not counted. For an empty answer find_last_not_of
        // gives npos, and adding 1 wraps it to 0.
        EXPECT_EQ(fresh.terminal.trimmedRow(1).size(), c.answer.find_last_not_of(' ') + 1);
    }
}

// Runs each named key and its control letter from the same state and compares the outcomes with
// each other, not with a fixed text.
TEST_F(EntryTest, ControlLettersActLikeTheirKeys) {
    struct Case {
        Key named;
        char letter;
    };
    const Case cases[] = {
        {key(KeyName::Left), ']'},  {key(KeyName::Right), '\\'}, {key(KeyName::Home), 'K'},
        {key(KeyName::End), 'N'},   {key(KeyName::CtrlLeft), 'B'}, {key(KeyName::CtrlRight), 'F'},
        {key(KeyName::CtrlEnd), 'E'}, {character(27), 'U'},       {key(KeyName::Insert), 'R'},
        {character(8), 'H'},        {character(9), 'I'},          {character(13), 'M'},
    };
    for (const Case& c : cases) {
        // Insert has to come after the two Left keys, because Left switches insert mode off.
        SCOPED_TRACE(c.letter);
        // The same start for both: "abc def" with the cursor at index 5 and insert mode on.
        const std::vector<Key> start = typed("abc def") + keys({key(KeyName::Left), key(KeyName::Left),
                                                                key(KeyName::Insert)});
        // Codes 28 and 29 belong to no letter, so they are given by number.
        const Key control = c.letter == ']'    ? character(29)
                            : c.letter == '\\' ? character(28)
                                               : ctrl(c.letter);
        std::string results[2];
        for (int i = 0; i < 2; ++i) {
            TestConsole fresh;
            // The X shows both the position and the mode the key left behind. Home gives "Xbc
            // def@2", as it ends insert mode and X replaces the a; Insert switches the mode off,
            // so X replaces the e and gives "abc dXf@7". For code 13 the entry is over before the
            // X is read.
            press(fresh.terminal, start + keys({i == 0 ? c.named : control}) + typed("X"));
            fresh.terminal.pressKey(enterKey);
            results[i] = std::string(readEntry(fresh.console).view()) + "@" + std::to_string(fresh.cursor().column);
        }
        EXPECT_EQ(results[1], results[0]);
    }
}

// The bell keys follow "ab" in one run, so a key that moved the cursor or changed the text would
// also disturb the keys after it.
TEST_F(EntryTest, BellKeysRingAndChangeNothing) {
    // character(0) rings here because it comes from the keyboard; the same byte from a redirected
    // input would type a character.
    const Key bellKeys[] = {key(KeyName::Up), key(KeyName::Down), key(KeyName::PageUp), key(KeyName::PageDown),
                            key(KeyName::CtrlHome), key(KeyName::CtrlPageUp), key(KeyName::CtrlPageDown),
                            key(KeyName::ShiftTab), Key{KeyName::ModifiedFunction, 3},
                            Key{KeyName::AltCharacter, 'x'}, character(7), character(12), character(30),
                            character(31), character(0)};
    std::vector<Key> input = typed("ab");
    for (const Key& k : bellKeys) {
        input.push_back(k);
    }
    EXPECT_EQ(enter(input + keys({enterKey})), "ab");
    EXPECT_EQ(t.terminal.counters().bells, static_cast<int>(std::size(bellKeys)));
}

// With slow typing each character is put in by itself, so only the 256th is refused and the first
// 255 stay.
TEST_F(EntryTest, TwoHundredFiftyFiveCharactersAndNoMore) {
    t.terminal.setTypingSlow(true);  // one character at a time
    EXPECT_EQ(enter(typed(std::string(256, 'a')) + keys({enterKey})), std::string(255, 'a'));
    EXPECT_EQ(t.terminal.counters().bells, 1);
}

// The limit is on the resulting length, not on typing as such, so replacing characters in a full
// answer is still allowed.
TEST_F(EntryTest, AtTheLimitInsertRefusesAndOverwriteStillWorks) {
    t.terminal.setTypingSlow(true);
    const std::vector<Key> full = typed(std::string(255, 'a')) + keys({key(KeyName::Home)});
    // Inserting x at the start would make 256 characters, so it rings and leaves the text as it
    // was.
    EXPECT_EQ(enter(full + keys({key(KeyName::Insert)}) + typed("x") + keys({enterKey})), std::string(255, 'a'));
    EXPECT_EQ(t.terminal.counters().bells, 1);
    TestConsole other;
    other.terminal.setTypingSlow(true);
    // x and y replace the first two characters and the length stays 255. After End there is
    // nothing left to replace, so z would make it 256 and is the only key that rings.
    press(other.terminal, full + typed("xy") + keys({key(KeyName::End)}) + typed("z") + keys({enterKey}));
    EXPECT_EQ(std::string(readEntry(other.console).view()), "xy" + std::string(253, 'a'));
    EXPECT_EQ(other.terminal.counters().bells, 1);
}

// The group goes in whole or not at all: the last sixteen characters are lost although fifteen of
// them would fit, and the bell rings once for the group, not once for each character.
TEST_F(EntryTest, AGroupThatWouldPassTheLimitIsRefusedWhole) {
    // Keys typed ahead go in by sixteen: fifteen groups make 240, the sixteenth would make 256.
    EXPECT_EQ(enter(typed(std::string(256, 'a')) + keys({enterKey})), std::string(240, 'a'));
    EXPECT_EQ(t.terminal.counters().bells, 1);
}

// The prompt takes 8 of the 80 columns, so 72 characters fit on the first row and the 73rd starts
// the second.
TEST_F(EntryTest, AnswerRunsOntoTheNextRowAndLeftGoesBack) {
    EXPECT_EQ(enter(typed(std::string(80, 'a')) + keys({key(KeyName::Left), key(KeyName::Left),
                                                          key(KeyName::Left), enterKey}),
                    "PROMPT: "),
              std::string(80, 'a'));
    EXPECT_EQ(t.terminal.rowText(1), "PROMPT: " + std::string(72, 'a'));
    EXPECT_EQ(t.terminal.trimmedRow(2), std::string(8, 'a'));
    // The end of the answer is at (2,9), and three Left keys bring the cursor back to column 6
    // without leaving the row.
    EXPECT_EQ(t.cursor(), (CellPosition{2, 6}));
    TestConsole back;
    writeText(back.console, "PROMPT: ");
    // Slow typing makes the editor show the cursor at each step, so the way back over the row edge
    // is exercised one position at a time.
    back.terminal.setTypingSlow(true);
    press(back.terminal, typed(std::string(73, 'a')) + keys({key(KeyName::Left), key(KeyName::Left), enterKey}));
    (void)readEntry(back.console);
    // The console's own cursor is compared here and the terminal's after it; the two must agree.
    EXPECT_EQ(back.cursor(), (CellPosition{1, 80}));
    // The waits were at the end (2,2), on the 73rd character (2,1), then on the 72nd (1,80).
    EXPECT_EQ(back.terminal.cursor(), (CellPosition{1, 80}));
}

// 8 cells of prompt and 72 of answer fill the row exactly, so the cursor has to move down although
// no character stands there yet.
TEST_F(EntryTest, AnswerEndingInTheLastColumnShowsTheCursorOnTheNextRow) {
    writeText(t.console, "PROMPT: ");
    press(t.terminal, typed(std::string(72, 'a')));
    t.terminal.setTypingSlow(true);
    // With no Enter queued the entry stops at the end of the answer, which leaves the cursor of
    // the last wait to be looked at.
    EXPECT_THROW((void)readEntry(t.console), RunError);  // the keys end before Enter
    EXPECT_EQ(t.terminal.cursor(), (CellPosition{2, 1}));
    EXPECT_EQ(t.cursor(), (CellPosition{2, 1}));
}

// The prompt uses all 80 columns, so the first character of the answer goes to (2,1) and the
// cursor ends at (2,3).
TEST_F(EntryTest, APromptThatFillsItsRowStartsTheAnswerBelow) {
    EXPECT_EQ(enter(typed("ab") + keys({enterKey}), std::string(80, 'p')), "ab");
    EXPECT_EQ(t.terminal.trimmedRow(2), "ab");
    EXPECT_EQ(t.cursor(), (CellPosition{2, 3}));
}

// Prompt and answer take 108 cells, 80 and 28, which is one row more than is left above row 25.
// The text scrolls up by one row, and the prompt moves from row 24 to 23.
TEST_F(EntryTest, ALongAnswerOnTheLastRowScrollsThePromptWithIt) {
    // Marks the bottom row, which must stay in place while the rows above it scroll.
    t.terminal.writeCells(25, 1, "bottom");
    t.terminal.writeCells(1, 1, "first");
    placeCursor(t.console, 24, 1);
    EXPECT_EQ(enter(typed(std::string(100, 'a')) + keys({enterKey}), "PROMPT: "), std::string(100, 'a'));
    EXPECT_EQ(t.terminal.rowText(23), "PROMPT: " + std::string(72, 'a'));
    EXPECT_EQ(t.terminal.trimmedRow(24), std::string(28, 'a'));
    EXPECT_EQ(t.terminal.trimmedRow(25), "bottom");
    EXPECT_EQ(t.terminal.trimmedRow(1), "");  // "first" scrolled away
    EXPECT_EQ(t.cursor(), (CellPosition{24, 29}));
}

// 3 cells of prompt and 170 of answer need three rows, so the screen scrolls twice and the first
// row of the answer moves from 24 to 22. Home must follow that shift: X lands at (22,4), and the
// cursor ends one column further on.
TEST_F(EntryTest, HomeOnAScrolledAnswerFindsItsFirstCell) {
    placeCursor(t.console, 24, 1);
    EXPECT_EQ(enter(typed(std::string(170, 'a')) + keys({key(KeyName::Home)}) + typed("X") + keys({enterKey}), "P: "),
              "X" + std::string(169, 'a'));
    EXPECT_EQ(t.terminal.rowText(22), "P: X" + std::string(76, 'a'));
    EXPECT_EQ(t.cursor(), (CellPosition{22, 5}));
}

// 208 cells reach into row 3, 80 + 80 + 48, so clearing has to blank two whole rows besides the
// rest of the prompt's row. The cursor returns to column 9, just after the prompt.
TEST_F(EntryTest, EscBlanksEveryRowTheAnswerReached) {
    EXPECT_EQ(enter(typed(std::string(200, 'a')) + keys({character(27), enterKey}), "PROMPT: "), "");
    EXPECT_EQ(t.terminal.trimmedRow(1), "PROMPT:");
    EXPECT_EQ(t.terminal.trimmedRow(2), "");
    EXPECT_EQ(t.terminal.trimmedRow(3), "");
    EXPECT_EQ(t.cursor(), (CellPosition{1, 9}));
}

// No Enter is queued at first, so the entry stops right after Ctrl+T and the label row can be
// looked at while it is shown.
TEST_F(EntryTest, KeyLabelRowComesAndGoesWithCtrlT) {
    writeText(t.console, "P: ");
    press(t.terminal, typed("ab") + keys({ctrl('T')}));
    t.terminal.setTypingSlow(true);
    EXPECT_THROW((void)readEntry(t.console), RunError);
    const std::string row = t.terminal.rowText(25);
    // The labels are 8 columns apart, so label 10 starts at index 9 * 8 = 72.
    EXPECT_EQ(row[0], '1');
    EXPECT_EQ(row[8], '2');
    EXPECT_EQ(row.substr(72, 2), "10");
    EXPECT_EQ(row, keyLabelRow(80));
    EXPECT_TRUE(t.console.screen.keyLabelsShown);
    EXPECT_EQ(t.terminal.cursor(), (CellPosition{1, 6}));  // the cursor did not move

    // This is a second entry, which starts where the first one left the cursor. The setting lives
    // in the console's screen and not in the entry, so one more Ctrl+T hides the labels.
    press(t.terminal, keys({ctrl('T'), enterKey}));
    (void)readEntry(t.console);
    EXPECT_EQ(t.terminal.trimmedRow(25), "");
    EXPECT_FALSE(t.console.screen.keyLabelsShown);
}

// Home leaves the cursor on the 1, so the break must first move it to the end of the answer, or
// "*Break*" would overwrite "12".
TEST_F(EntryTest, CtrlCWritesBreakAfterTheWholeAnswer) {
    writeText(t.console, "STARTING LINE NUMBER: ");
    press(t.terminal, typed("12") + keys({key(KeyName::Home), ctrl('C')}) + typed("typed ahead"));
    EXPECT_THROW((void)readEntry(t.console), RunBreak);
    EXPECT_EQ(t.terminal.trimmedRow(1), "STARTING LINE NUMBER: 12*Break*");
    EXPECT_EQ(t.terminal.trimmedRow(2), "");
    // Keys typed after Ctrl+C are thrown away, so they cannot answer a later prompt.
    EXPECT_EQ(t.terminal.keysLeft(), 0U);
    // 22 cells of prompt, 2 of answer and 7 of "*Break*" make 31, so the cursor stands in column
    // 32.
    EXPECT_EQ(t.cursor(), (CellPosition{1, 32}));
}

// The answer fills row 1 to column 80, so the whole of "*Break*" belongs on the next row.
TEST_F(EntryTest, BreakAfterAnAnswerEndingInTheLastColumn) {
    writeText(t.console, "PROMPT: ");
    press(t.terminal, typed(std::string(72, 'a')) + keys({ctrl('C')}));
    EXPECT_THROW((void)readEntry(t.console), RunBreak);
    EXPECT_EQ(t.terminal.trimmedRow(2), "*Break*");
}

// Home puts the cursor in column 4. The end of the keys must take it to column 7, behind "P: abc",
// and hide it before the error is raised.
TEST_F(EntryTest, EndOfKeysPutsTheCursorAtTheEndAndRaises) {
    writeText(t.console, "P: ");
    press(t.terminal, typed("abc") + keys({key(KeyName::Home)}));
    EXPECT_EQ(testing::raisedCode([&] { (void)readEntry(t.console); }), ErrorCode::InputPastEndOfFile);
    EXPECT_EQ(t.cursor(), (CellPosition{1, 7}));
    EXPECT_EQ(t.terminal.cursorShape(), CursorShape::Hidden);
}

TEST_F(EntryTest, CursorShapeFollowsInsertMode) {
    t.terminal.setTypingSlow(true);
    // Seven keys make seven waits, and the hiding at the end makes the eighth shape expected
    // below. Slow typing is needed so that a typed character is drawn, and the cursor moved,
    // before the next wait.
    press(t.terminal, keys({character('a'), key(KeyName::Insert), character('b'), key(KeyName::Left), ctrl('R'),
                            key(KeyName::Home), enterKey}));
    (void)readEntry(t.console);
    // Shown for each wait in turn (a cursor that neither moves nor changes is not sent again).
    const std::vector<CursorShape> expected = {
        CursorShape::Underline,  // first wait
        CursorShape::Underline,  // after a
        CursorShape::HalfBlock,  // Ins
        CursorShape::HalfBlock,  // after b
        CursorShape::Underline,  // Left ends insert mode
        CursorShape::HalfBlock,  // Ctrl+R
        CursorShape::Underline,  // Home ends it again
        CursorShape::Hidden,     // Enter
    };
    // Compares order and number, so a shape sent twice or left out fails as well.
    EXPECT_EQ(t.terminal.shapesShown(), expected);
}

// ---- What is sent to the terminal ----

TEST_F(EntryTest, ATypedCharacterAtTheEndIsOneCellAndOneCursorPlacement) {
    writeText(t.console, "P: ");
    t.terminal.setTypingSlow(true);
    press(t.terminal, typed("abcdefgh"));
    t.terminal.pressKey(enterKey);
    // Must come after the prompt is written, or its cells would be counted with those of the
    // answer.
    t.terminal.resetCounters();
    (void)readEntry(t.console);
    const TerminalCounters& counters = t.terminal.counters();
    EXPECT_EQ(counters.cellWrites, 8);
    // Writing the whole answer again for each key would take 1 + 2 + ... + 8 = 36 cells.
    EXPECT_EQ(counters.cellsWritten, 8);
    EXPECT_LE(counters.cursorShows, 8 + 2);  // one per key, the first show and the final hide
    EXPECT_EQ(counters.scrolls, 0);
}

// Typing is not slow here, so a waiting key keeps the group open. The 17th letter finds it full
// and sends the first 16 out; Enter then sends the other 10.
TEST_F(EntryTest, KeysTypedAheadAreDrawnTogether) {
    press(t.terminal, typed("abcdefghijklmnopqrstuvwxyz") + keys({enterKey}));
    t.terminal.resetCounters();
    EXPECT_EQ(std::string(readEntry(t.console).view()), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(t.terminal.counters().cellWrites, 2);  // a group of 16, then the other 10
}

TEST_F(EntryTest, ARedrawWritesOnlyFromTheFirstChangedCharacter) {
    struct Case {
        const char* name;
        std::vector<Key> edit;
        int cells;
    };
    // `cells` is what the edit alone may write. Backspace at index 4 of "abcdef" removes the d, so
    // e, f and one blank are written; Ctrl+End at index 2 blanks the four cells of "cdef"; moving
    // the cursor writes none.
    const Case cases[] = {
        {"backspace in the middle", {key(KeyName::Left), key(KeyName::Left), character(8)}, 3},  // "ef" + blank
        {"ctrl end", {key(KeyName::Home), key(KeyName::Right), key(KeyName::Right), key(KeyName::CtrlEnd)}, 4},
        {"moves only", {key(KeyName::Home), key(KeyName::End), key(KeyName::CtrlLeft)}, 0},
        {"overwrite one", {key(KeyName::Left), character('z')}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole fresh;
        fresh.terminal.setTypingSlow(true);
        writeText(fresh.console, "LONG PROMPT: ");
        press(fresh.terminal, typed("abcdef"));
        // What the edit costs: the same typing without the edit is the baseline.
        press(fresh.terminal, c.edit + keys({enterKey}));
        fresh.terminal.resetCounters();
        // Both consoles get the same prompt and typing, so the difference of their counts is the
        // cost of the edit. For the backspace case that is 9 - 6 = 3.
        TestConsole typingOnly;
        typingOnly.terminal.setTypingSlow(true);
        writeText(typingOnly.console, "LONG PROMPT: ");
        typingOnly.terminal.resetCounters();
        press(typingOnly.terminal, typed("abcdef") + keys({enterKey}));
        (void)readEntry(typingOnly.console);
        (void)readEntry(fresh.console);
        EXPECT_EQ(fresh.terminal.counters().cellsWritten - typingOnly.terminal.counters().cellsWritten, c.cells);
    }
}

// ---- Screens of any size ----

TEST(EntryOnOddScreens, LongAnswersStayOnTheScreen) {
    struct Size {
        int width;
        int height;
    };
    // Most of these screens are smaller than the answer: 5x3 has 15 cells for 255 characters, so
    // its start has scrolled away by the time Home is pressed.
    for (const Size s : {Size{1, 1}, Size{1, 2}, Size{2, 1}, Size{80, 1}, Size{80, 2}, Size{5, 3}, Size{255, 255}}) {
        SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height);
        // Starting in the bottom right cell makes the text wrap and scroll as early as it can.
        TestConsole t(ConsoleSetup().size(s.width, s.height).startAt(s.height, s.width));
        writeText(t.console, "PROMPT: ");
        // The edits come after the long answer, while part of it may be off the screen. Esc then
        // clears everything, so only "xyz" is left to return.
        press(t.terminal, typed(std::string(255, 'a')) +
                              keys({key(KeyName::Home), key(KeyName::CtrlRight), ctrl('T'), key(KeyName::Left),
                                    character('b'), key(KeyName::End), character(8), character(27)}) +
                              typed("xyz") + keys({key(KeyName::Home), enterKey}));
        EXPECT_EQ(std::string(readEntry(t.console).view()), "xyz");
        endLine(t.console);
        // This test does not use the fixture, so its TearDown check is made here. endLine comes
        // first so that its output is covered too.
        EXPECT_EQ(t.terminal.counters().outOfRange, 0);
        EXPECT_GE(t.cursor().row, 1);
        EXPECT_LE(t.cursor().row, s.height);
        EXPECT_LE(t.cursor().column, s.width);
    }
}

}  // namespace
}  // namespace renumber
