// A break typed while no answer is asked for (during the pass): looked for without waiting,
// it ends the run with "*Break*" at the cursor; every other key stays typed ahead, in order,
// for the next answer; and the bytes of a redirected standard input are never looked at.

#include <gtest/gtest.h>

#include <string>

#include "services/errors/run_error.h"
#include "support/test_console.h"

namespace renumber {
namespace {

TextValue text(std::string_view bytes) {
    return TextValue(bytes);
}

// The pass's screen: the cursor below the progress line, where "*Break*" is to go.
void showProgress(TestConsole& t) {
    clearScreen(t.console);
    placeCursor(t.console, 5, 20);
    printLine(t.console, text("Renumbering the Line Numbers...   "));
    printLine(t.console, text(""));
}

TEST(TypedBreak, BreakAmongTheKeysEndsTheRunAtTheCursorAndDiscardsTheRest) {
    TestConsole t;
    showProgress(t);
    t.terminal.typeText("ab");
    t.terminal.pressKey(ctrl('C'));
    t.terminal.typeText("cd");
    EXPECT_THROW(breakIfTyped(t.console), RunBreak);
    EXPECT_EQ(t.terminal.trimmedRow(7), "*Break*");
    EXPECT_EQ(t.cursor(), (CellPosition{7, 8}));
    EXPECT_EQ(t.terminal.keysLeft(), 0u);
    EXPECT_FALSE(t.console.input->keyWaiting());
}

TEST(TypedBreak, OtherKeysStayTypedAheadForTheNextAnswer) {
    TestConsole t;
    showProgress(t);
    t.terminal.typeText("ab");
    t.terminal.pressKey(key(KeyName::Left));
    t.terminal.typeText("X");
    t.terminal.pressKey(enterKey);
    breakIfTyped(t.console);
    EXPECT_EQ(t.terminal.keysLeft(), 0u);  // taken from the keyboard, and held
    EXPECT_TRUE(t.console.input->keyWaiting());
    EXPECT_EQ(t.terminal.trimmedRow(7), "");
    // Left then X types over the b: the keys arrive as they were typed, editing keys too.
    EXPECT_EQ(enterText(t.console, text("Done. Press <Enter>. ")).view(), "aX");
}

// A key typed after a look joins those held, behind them.
TEST(TypedBreak, KeysOfSeveralLooksKeepTheirOrder) {
    TestConsole t;
    t.terminal.typeText("ab");
    breakIfTyped(t.console);
    t.terminal.typeText("c");
    breakIfTyped(t.console);
    t.terminal.typeText("d");
    t.terminal.pressKey(enterKey);
    EXPECT_EQ(enterText(t.console, text("")).view(), "abcd");
}

TEST(TypedBreak, BreakAfterHeldKeysStillEndsTheRun) {
    TestConsole t;
    t.terminal.typeText("ab");
    breakIfTyped(t.console);
    t.terminal.pressKey(ctrl('C'));
    EXPECT_THROW(breakIfTyped(t.console), RunBreak);
    EXPECT_FALSE(t.console.input->keyWaiting());
}

// The held keys are typed ahead like any other: the final key wait discards them.
TEST(TypedBreak, FinalKeyWaitDiscardsHeldKeys) {
    TestConsole t;
    t.terminal.typeText("ab");
    breakIfTyped(t.console);
    t.terminal.setTypingSlow(true);  // the key pressed for the wait is not typed ahead
    t.terminal.typeText("z");
    waitForAnyKey(t.console);
    EXPECT_FALSE(t.console.input->keyWaiting());
    EXPECT_EQ(t.terminal.keysLeft(), 0u);
}

// Keys that are not waiting yet (typed slower than the look) are left to the keyboard.
TEST(TypedBreak, NothingWaitingMeansNothingIsRead) {
    TestConsole t;
    t.terminal.setTypingSlow(true);
    t.terminal.pressKey(ctrl('C'));
    breakIfTyped(t.console);
    EXPECT_EQ(t.terminal.keysLeft(), 1u);
}

TEST(TypedBreak, RedirectedStandardInputIsNotLookedAt) {
    TestConsole t{ConsoleSetup{}.inputFromStreams("\x03" "10\r")};
    breakIfTyped(t.console);
    // The byte 3 is the next answer's, where it is a break as typed.
    EXPECT_THROW((void)enterText(t.console, text("Done. Press <Enter>. ")), RunBreak);
}

TEST(TypedBreak, WithOutputRedirectedBreakGoesToStandardOutput) {
    TestConsole t{ConsoleSetup{}.outputToStreams()};
    t.terminal.pressKey(ctrl('C'));
    EXPECT_THROW(breakIfTyped(t.console), RunBreak);
    t.console.output->flush();
    EXPECT_EQ(t.streams.output(), "*Break*");
}

}  // namespace
}  // namespace renumber
