// A change of the window's size while an answer is typed: the screen takes the new size, the
// rows near the answer stay in view, and the answer is laid out again whole at the new width.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "services/console/entry_line.h"
#include "support/test_console.h"

namespace renumber {
namespace {

constexpr std::string_view prompt = "ENTER OLD FILE SPEC: ";

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The prompt written, `before` typed, the window resized to `size`, `after` typed and Enter.
std::string answerAcrossAResize(TestConsole& t, const std::vector<Key>& before, ScreenSize size,
                                const std::vector<Key>& after) {
    writeText(t.console, prompt);
    press(t.terminal, before);
    t.terminal.resizeWindow(size);
    press(t.terminal, after + std::vector<Key>{enterKey});
    return std::string(readEntry(t.console).view());
}

TEST(WindowSize, AnswerIsLaidOutAgainAtTheNewWidth) {
    const std::string issueAnswer = std::string(39, 'A') + "BCCCCCCCCCCBBBBBBBBB";
    const std::string seventy(70, 'a');
    const struct {
        const char* name;
        int startRow;
        std::vector<Key> before;
        ScreenSize size;
        std::vector<Key> after;
        std::string answer;
        std::vector<std::pair<int, std::string>> rows;
        CellPosition cursor;  // at Enter
    } cases[] = {
        {"narrower and shorter", 3, typed(issueAnswer), {60, 20}, typed("Z"), issueAnswer + "Z",
         {{3, std::string(prompt) + std::string(39, 'A')}, {4, "BCCCCCCCCCCBBBBBBBBBZ"}, {5, ""}}, {4, 22}},
        {"wider and taller", 3, typed(seventy), {120, 40}, typed("Z"), seventy + "Z",
         {{3, std::string(prompt) + seventy + "Z"}, {4, ""}}, {3, 93}},
        {"too short for the answer's rows: the rows above go up", 22, typed(seventy), {80, 10}, typed("Z"),
         seventy + "Z", {{8, std::string(prompt) + std::string(59, 'a')}, {9, std::string(11, 'a') + "Z"}}, {9, 13}},
        {"the cursor inside the answer stays where it was in the text", 3, typed(issueAnswer) + std::vector{key(KeyName::Home)},
         {60, 20}, typed("Q"), "Q" + issueAnswer.substr(1),
         {{3, std::string(prompt) + "Q" + std::string(38, 'A')}, {4, "BCCCCCCCCCCBBBBBBBBB"}}, {3, 23}},
        {"narrower than the prompt: the answer starts below it", 3, typed("abc"), {10, 5}, typed("Z"), "abcZ",
         {{3, "ENTER OLD"}, {4, "abcZ"}}, {4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t(ConsoleSetup().startAt(c.startRow, 1));
        EXPECT_EQ(answerAcrossAResize(t, c.before, c.size, c.after), c.answer);
        EXPECT_EQ(t.terminal.width(), c.size.width);
        EXPECT_EQ(t.terminal.height(), c.size.height);
        for (const auto& [row, text] : c.rows) {
            EXPECT_EQ(t.terminal.trimmedRow(row), text) << "row " << row;
        }
        EXPECT_EQ(t.terminal.cursor(), c.cursor);
        EXPECT_EQ(t.terminal.counters().outOfRange, 0);
    }
}

// What a smaller window pushed above the top comes back when the window grows again.
TEST(WindowSize, RowsComeBackWhenTheWindowGrowsAgain) {
    TestConsole t;
    for (int line = 1; line <= 20; ++line) {
        printLine(t.console, TextValue("line " + std::to_string(line)));
    }
    writeText(t.console, prompt);
    const std::string seventy(70, 'a');
    press(t.terminal, typed(seventy));
    t.terminal.resizeWindow({80, 10});
    t.terminal.resizeWindow({80, 25});
    press(t.terminal, {enterKey});
    EXPECT_EQ(std::string(readEntry(t.console).view()), seventy);
    EXPECT_EQ(t.terminal.counters().resizes, 2);
    for (int line = 1; line <= 20; ++line) {
        EXPECT_EQ(t.terminal.trimmedRow(line), "line " + std::to_string(line));
    }
    EXPECT_EQ(t.terminal.trimmedRow(21), std::string(prompt) + std::string(59, 'a'));
    EXPECT_EQ(t.terminal.trimmedRow(22), std::string(11, 'a'));
    EXPECT_EQ(t.terminal.cursor(), (CellPosition{22, 12}));
}

// The key labels of Ctrl+T stand on the bottom row of every size, at its width.
TEST(WindowSize, KeyLabelRowMovesToTheNewBottomRow) {
    TestConsole t(ConsoleSetup().startAt(3, 1));
    writeText(t.console, prompt);
    press(t.terminal, typed("ab") + std::vector{ctrl('T')});
    t.terminal.resizeWindow({120, 40});
    press(t.terminal, typed("c"));
    t.terminal.resizeWindow({60, 20});
    press(t.terminal, {enterKey});
    EXPECT_EQ(std::string(readEntry(t.console).view()), "abc");
    EXPECT_EQ(t.terminal.rowText(20), keyLabelRow(60));
    EXPECT_EQ(t.terminal.trimmedRow(19), "");
    EXPECT_EQ(t.terminal.trimmedRow(3), std::string(prompt) + "abc");
}

// Keys typed ahead of a resize are collected as before and lost nowhere; a burst of changes
// leaves the screen at the last size.
TEST(WindowSize, KeysAroundABurstOfChangesAreAllTyped) {
    TestConsole t(ConsoleSetup().startAt(3, 1));
    writeText(t.console, prompt);
    std::string expected;
    for (int round = 0; round < 40; ++round) {
        const std::string piece = std::to_string(round) + "-";
        press(t.terminal, typed(piece));
        expected += piece;
        t.terminal.resizeWindow(round % 2 == 0 ? ScreenSize{60, 20} : ScreenSize{30, 10});
    }
    t.terminal.resizeWindow({80, 25});
    press(t.terminal, {enterKey});
    EXPECT_EQ(std::string(readEntry(t.console).view()), expected);
    EXPECT_EQ(t.terminal.counters().resizes, 41);
    const std::string shown = std::string(prompt) + expected;
    ASSERT_GT(shown.size(), 80u);
    EXPECT_EQ(t.terminal.trimmedRow(3), shown.substr(0, 80));
    EXPECT_EQ(t.terminal.trimmedRow(4), shown.substr(80));
    EXPECT_EQ(t.terminal.trimmedRow(5), "");
    EXPECT_EQ(t.terminal.counters().outOfRange, 0);
}

}  // namespace
}  // namespace renumber
