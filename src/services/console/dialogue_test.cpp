// The dialogue: prompts, answers, refusals, on the screen and through redirected streams.

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "services/errors/run_error.h"
#include "support/raised_code.h"
#include "support/test_console.h"

namespace renumber {
namespace {

TextValue text(std::string_view bytes) {
    return TextValue(bytes);
}

// Builds a fresh console for each call, so nothing read or remembered in one case can reach the
// next. The input is all there from the start unless the test calls setInputSlow.
TestConsole bothRedirected(std::string_view input) {
    return TestConsole(ConsoleSetup().inputFromStreams(input).outputToStreams());
}

// ---- Standard input and standard output both redirected ----

TEST(RedirectedDialogue, TheWholeRunOfQuestionsLeavesATranscript) {
    // Five questions take five answers here. The last two 13s stand side by side: the first ends
    // the second 10, the other is the empty answer to "Done. Press <Enter>. ".
    TestConsole t(ConsoleSetup().inputFromStreams("OLD.GPS\rNEW.GPS\r10\r10\r\r").outputToStreams());
    printLine(t.console, text(""));
    printLine(t.console, text(""));
    EXPECT_EQ(enterText(t.console, text("ENTER OLD FILE SPEC: ")), text("OLD.GPS"));
    EXPECT_EQ(enterText(t.console, text("ENTER NEW FILE SPEC: ")), text("NEW.GPS"));
    EXPECT_EQ(enterNumber(t.console, text("STARTING LINE NUMBER: ")), 10.0f);
    EXPECT_EQ(enterNumber(t.console, text("LINE NUMBER INCREMENT: ")), 10.0f);
    // Clearing the screen and placing the cursor have no counterpart in a stream. The transcript
    // below goes straight from the increment's line to "Renumbering", without blank lines or
    // control bytes between them.
    clearScreen(t.console);
    placeCursor(t.console, 5, 20);
    printLine(t.console, text("Renumbering the Line Numbers...   "));
    printLine(t.console, text(""));
    EXPECT_EQ(enterText(t.console, text("Done. Press <Enter>. ")), text(""));
    restoreConsole(t.console);
    EXPECT_EQ(t.streams.output(),
              "\r\n\r\n"
              "ENTER OLD FILE SPEC: OLD.GPS\r\n"
              "ENTER NEW FILE SPEC: NEW.GPS\r\n"
              "STARTING LINE NUMBER: 10\r\n"
              "LINE NUMBER INCREMENT: 10\r\n"
              "Renumbering the Line Numbers...   \r\n"
              "\r\n"
              "Done. Press <Enter>. \r\n");
    // Checked after restoreConsole, when the program would end: bytes still held back at this
    // point would be missing from the transcript.
    EXPECT_EQ(t.streams.unflushedBytes(), 0U);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(t.terminal.trimmedRow(row), "") << "nothing is shown, row " << row;
    }
}

TEST(RedirectedDialogue, NumberRefusalsShowTheirLayout) {
    struct Case {
        std::string answer;
        std::string refusal;  // the lines between the answer and the next prompt
    };
    // The first two answers get a message of their own before "Redo from start", the last two go
    // straight to it. Each refusal text begins with a line end of its own, which comes after the
    // one that closed the answer and so leaves an empty line.
    const Case cases[] = {
        {"1E39", "\r\nOverflow\r\nRedo from start\r\n"},
        {"40000%", "\r\nType mismatch\r\nRedo from start\r\n"},
        {"12x", "\r\nRedo from start\r\n"},
        {"1,000", "\r\nRedo from start\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The 7 is the way out: enterNumber asks again within the same call until an answer
        // passes, so without a second answer it would run into the end of the input.
        TestConsole t = bothRedirected(c.answer + "\r7\r");
        EXPECT_EQ(enterNumber(t.console, text("PROMPT: ")), 7.0f);
        // For "12x" this is "PROMPT: 12x", an empty line, "Redo from start" and "PROMPT: 7". The
        // refused answer stays in the transcript as it was typed.
        EXPECT_EQ(t.streams.output(), "PROMPT: " + c.answer + "\r\n" + c.refusal + "PROMPT: 7\r\n");
    }
}

TEST(RedirectedDialogue, TextRefusalAsksAgain) {
    // A comma outside quotes gets the answer refused, the same comma inside quotes is text. The
    // quotes are dropped from the value but kept in the transcript, which repeats what was typed.
    TestConsole t = bothRedirected("a,b\r\"a,b\"\r");
    EXPECT_EQ(enterText(t.console, text("F: ")), text("a,b"));
    EXPECT_EQ(t.streams.output(), "F: a,b\r\n\r\nRedo from start\r\nF: \"a,b\"\r\n");
}

TEST(RedirectedDialogue, AnswersEndInCarriageReturnLineFeedOrBothAndNothingAfterIsTaken) {
    struct Case {
        std::string input;
        std::vector<std::string> answers;
    };
    // NEXT marks the first byte no question may touch. In the fourth case 13 10 ends the first
    // answer, 10 alone the second, and the 13 after it the empty third, since only a 10 that
    // follows a 13 is joined to it.
    const Case cases[] = {
        {"OLD.GPS\rNEW.GPS\r\rNEXT\r", {"OLD.GPS", "NEW.GPS", ""}},
        {"OLD.GPS\nNEW.GPS\n\nNEXT\n", {"OLD.GPS", "NEW.GPS", ""}},
        {"OLD.GPS\r\nNEW.GPS\r\n\r\nNEXT\r\n", {"OLD.GPS", "NEW.GPS", ""}},
        {"OLD.GPS\r\nNEW.GPS\n\rNEXT", {"OLD.GPS", "NEW.GPS", ""}},
        {"A\n\rNEXT", {"A", ""}},         // 10 then 13: two line ends
        {"A\r\r\nNEXT", {"A", ""}},      // 13, then 13 10
        {"A\n\nNEXT", {"A", ""}},         // 10, 10
        {"A\r\n\nNEXT", {"A", ""}},      // 13 10, then 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        TestConsole t = bothRedirected(c.input);
        std::string transcript;
        for (const std::string& answer : c.answers) {
            EXPECT_EQ(enterText(t.console, text("A: ")).view(), answer);
            transcript += "A: " + answer + "\r\n";
        }
        EXPECT_EQ(t.streams.output(), transcript);
        // Only the beginning is compared, because some inputs have a line end after NEXT and
        // others stop there.
        EXPECT_TRUE(t.streams.remainingInput().starts_with("NEXT")) << t.streams.remainingInput();
    }
}

TEST(RedirectedDialogue, ALineFeedThatComesLateStillBelongsToItsCarriageReturn) {
    // Nothing is ever waiting: each 10 after a 13 is there only when the next answer is read.
    TestConsole t = bothRedirected("OLD.GPS\r\nNEW.GPS\r\n");
    t.streams.setInputSlow(true);
    EXPECT_EQ(enterText(t.console, text("A: ")), text("OLD.GPS"));
    EXPECT_EQ(t.streams.remainingInput(), "\nNEW.GPS\r\n");  // not waited for
    EXPECT_EQ(enterText(t.console, text("B: ")), text("NEW.GPS"));
    // The second answer's 10 is still unread: it is dropped only when a further answer is asked
    // for, and none is.
    EXPECT_EQ(t.streams.remainingInput(), "\n");
    EXPECT_EQ(t.streams.output(), "A: OLD.GPS\r\nB: NEW.GPS\r\n");
}

TEST(RedirectedDialogue, OnlyOneLateLineFeedBelongsToTheCarriageReturn) {
    // The refused answer's 13 10 counts as one end too; the second 10 after "a,b" ends an
    // empty answer.
    TestConsole t = bothRedirected("a,b\r\n\"a,b\"\r\n\nB\r");
    // The slow input makes each 10 arrive at the next read. The first is dropped before the
    // repeated F: prompt gets its answer, the second before G: is answered, and the third then
    // ends G: as an empty answer, which leaves B for H:.
    t.streams.setInputSlow(true);
    EXPECT_EQ(enterText(t.console, text("F: ")), text("a,b"));
    EXPECT_EQ(enterText(t.console, text("G: ")), text(""));
    EXPECT_EQ(enterText(t.console, text("H: ")), text("B"));
    EXPECT_EQ(t.streams.output(), "F: a,b\r\n\r\nRedo from start\r\nF: \"a,b\"\r\nG: \r\nH: B\r\n");
}

// A script's dialogue in small: a text, a number, then the last answer of a run. The
// transcript, with "!" where the input ended too early.
std::string scriptDialogue(TestConsole& t) {
    // The three questions share one try block, so the transcript shows by its last prompt where
    // the input ran out. The error code is checked here, which lets the cases compare nothing but
    // strings.
    try {
        (void)enterText(t.console, text("A: "));
        (void)enterNumber(t.console, text("N: "));
        (void)enterLastText(t.console, text("Z: "));
    } catch (const RunError& error) {
        EXPECT_EQ(error.code, ErrorCode::InputPastEndOfFile);
        return t.streams.output() + "!";
    }
    return t.streams.output();
}

// What the three questions write when the answers are a, 10 and Enter. Several inputs below differ
// only in how they end and must all give this same text.
const std::string completeScript = "A: a\r\nN: 10\r\nZ: \r\n";

// A case without a fourth value is one where the whole input is waiting.
struct ScriptEndCase {
    const char* name;
    std::string input;
    std::string transcript;
    bool slow = false;  // a 10 after a 13 is never there yet when the 13 is read
};

void expectTranscripts(std::span<const ScriptEndCase> cases) {
    for (const ScriptEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t = bothRedirected(c.input);
        t.streams.setInputSlow(c.slow);
        EXPECT_EQ(scriptDialogue(t), c.transcript);
    }
}

// Two rules meet here. An answer that has begun is finished by the end of the input at any
// question, but an answer with no bytes at all is accepted there only from enterLastText; the
// other questions raise InputPastEndOfFile.
TEST(RedirectedDialogue, TheEndOfAScriptEndsTheAnswerItCutsOffAndStandsForTheLastEnter) {
    // In "a\r10" the end does both jobs: it finishes 10, then stands for Enter at Z:. In
    // "a\rb\x08" the b is erased again, yet bytes were read, so N: gets an empty answer instead of
    // an error. After "x,y" is refused, the repeated Z: finds the end once more and takes it as
    // Enter; after "a,b" at A: the same end is an error. With "a\r\n" the late 10 belongs to the
    // 13 before it, so N: has no answer.
    const ScriptEndCase cases[] = {
        {"Complete", "a\r10\r\r", completeScript},
        {"NoFinalEmptyLine", "a\n10\n", completeScript},
        {"NoFinalEmptyLineLateLineFeed", "a\r\n10\r\n", completeScript, true},
        {"NumberWithoutLineEnd", "a\r10", completeScript},
        {"LastAnswerWithoutLineEnd", "a\r10\rx", "A: a\r\nN: 10\r\nZ: x\r\n"},
        {"RefusedLastAnswerThenTheEnd", "a\r10\rx,y", "A: a\r\nN: 10\r\nZ: x,y\r\n\r\nRedo from start\r\nZ: \r\n"},
        {"EditedAwayStillCounts", "a\rb\x08", "A: a\r\nN: \r\nZ: \r\n"},
        {"EndAtTheNumber", "a\r", "A: a\r\nN: !"},
        {"LateLineFeedIsNoAnswer", "a\r\n", "A: a\r\nN: !", true},
        {"EndAtTheFirstAnswer", "", "A: !"},
        {"RefusedAnswerThenTheEnd", "a,b", "A: a,b\r\n\r\nRedo from start\r\nA: !"},
    };
    expectTranscripts(cases);
}

TEST(RedirectedDialogue, AByteOrderMarkIsSkippedOnlyAtTheVeryStart) {
    // The literals are split after the mark because a hex escape takes in every hex digit that
    // follows: "\xBFa" would be one escape, not two characters. A mark in front of the second
    // answer is data, so "10" behind it is no number; it is refused, and the repeated N: meets the
    // end. A beginning of a mark that is not completed is given back as the first bytes of the
    // answer.
    const ScriptEndCase cases[] = {
        {"MarkAtTheStart", "\xEF\xBB\xBF" "a\r10\r\r", completeScript},
        {"MarkAndLineFeeds", "\xEF\xBB\xBF" "a\n10\n", completeScript},
        {"MarkAloneIsNoAnswer", "\xEF\xBB\xBF", "A: !"},
        {"MarkThenEnter", "\xEF\xBB\xBF\r10\r", "A: \r\nN: 10\r\nZ: \r\n"},
        {"SecondMarkIsData", "\xEF\xBB\xBF\xEF\xBB\xBF" "a\r", "A: \xEF\xBB\xBF" "a\r\nN: !"},
        {"MarkInTheAnswer", "a\xEF\xBB\xBF\r", "A: a\xEF\xBB\xBF\r\nN: !"},
        {"MarkAtTheSecondAnswer", "a\r\xEF\xBB\xBF" "10\r", "A: a\r\nN: \xEF\xBB\xBF" "10\r\n\r\nRedo from start\r\nN: !"},
        {"PartialMark", "\xEF\xBB" "a\r", "A: \xEF\xBB" "a\r\nN: !"},
        {"PartialMarkEndsTheAnswer", "\xEF\xBB\r10\r", "A: \xEF\xBB\r\nN: 10\r\nZ: \r\n"},
        {"FirstByteOfTheMarkThenTheEnd", "\xEF", "A: \xEF\r\nN: !"},
        // The 13 is the last byte looked at for the mark: its 10 is still taken with it.
        {"PartialMarkThenCrLf", "\xEF\r\n10\r\n", "A: \xEF\r\nN: 10\r\nZ: \r\n"},
        {"PartialMarkThenLateLineFeed", "\xEF\xBB\r\n10\r\n", "A: \xEF\xBB\r\nN: 10\r\nZ: \r\n", true},
    };
    expectTranscripts(cases);
}

TEST(RedirectedDialogue, TheMarkIsTakenWithoutReadingPastItOrPastTheAnswer) {
    struct Case {
        std::string input;
        std::string answer;
        std::string left;
    };
    // The bytes left over show how far the search for the mark reads. After EF BB the third byte
    // is a 13: it rules out the mark and ends the answer at once, and its 10 goes with it. After
    // EF alone the 10 in second place does the same, so no third byte is read.
    const Case cases[] = {
        {"\xEF\xBB\xBF" "a\rNEXT", "a", "NEXT"},
        {"\xEF\xBB\xBF\r\nNEXT", "", "NEXT"},
        {"\xEF\xBB\r\nNEXT", "\xEF\xBB", "NEXT"},
        {"\xEF\nNEXT", "\xEF", "NEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        TestConsole t = bothRedirected(c.input);
        EXPECT_EQ(enterText(t.console, text("A: ")), text(c.answer));
        EXPECT_EQ(t.streams.remainingInput(), c.left);
    }
}

TEST(TerminalDialogue, AMarkAndTheEndOfTheInputAreTheTerminalsOwn) {
    // Typed at a terminal, the mark's bytes are characters of the answer, and the end of the
    // input is no Enter, not even at the last answer.
    const std::string mark = "\xEF\xBB\xBF";
    TestConsole lines(ConsoleSetup{}.inLineMode(mark + "a\n"));
    EXPECT_EQ(enterText(lines.console, text("A: ")), text(mark + "a"));
    // The one line has been used up. A redirected script would get an empty last answer here, a
    // terminal gets the error.
    EXPECT_EQ(testing::raisedCode([&] { (void)enterLastText(lines.console, text("Z: ")); }),
              ErrorCode::InputPastEndOfFile);

    // The same checks with single keys instead of whole lines: the mark's three bytes arrive as
    // three typed characters.
    TestConsole keys;
    press(keys.terminal, {character(0xEF), character(0xBB), character(0xBF), character('a'), enterKey});
    EXPECT_EQ(enterText(keys.console, text("A: ")), text(mark + "a"));
    EXPECT_EQ(testing::raisedCode([&] { (void)enterLastText(keys.console, text("Z: ")); }),
              ErrorCode::InputPastEndOfFile);
    // An x without Enter is not taken as an answer when the keys run out, unlike the last line of
    // a script that lacks its line end.
    press(keys.terminal, {character('x')});
    EXPECT_EQ(testing::raisedCode([&] { (void)enterLastText(keys.console, text("Z: ")); }),
              ErrorCode::InputPastEndOfFile);
}

TEST(RedirectedDialogue, EndOfInputNamesTheCallerOfTheQuestion) {
    TestConsole t = bothRedirected("");
    // Must stay directly above the call, because the test expects the error on the next line. The
    // default argument of enterNumber is evaluated where the call is written, so the error names
    // this test and not a place inside the dialogue.
    const auto here = std::source_location::current();
    const RunError error = testing::raisedError([&] { (void)enterNumber(t.console, text("N: ")); });
    EXPECT_EQ(error.where.line(), here.line() + 1);
    EXPECT_STREQ(error.where.file_name(), here.file_name());
}

TEST(RedirectedDialogue, SpecialBytesOfStandardInput) {
    // 0 types 254, 254 only rings, 127 is typed.
    TestConsole t = bothRedirected(std::string("a\0b\xfe\x7f" "c\r", 7));
    // Lengths are given explicitly because the input holds a 0, at which a plain C string would
    // stop. Of its 7 bytes the 254 is lost to the bell and the 13 ends the answer, which leaves
    // these 5.
    const std::string answer("a\xfe" "b\x7f" "c", 5);
    EXPECT_EQ(enterText(t.console, text("")).view(), answer);
    // The bell comes first although its byte stands in the middle of the input: it is written at
    // once, the answer only at Enter.
    EXPECT_EQ(t.streams.output(), "\a" + answer + "\r\n");
}

TEST(RedirectedDialogue, ControlBytesEditTheAnswer) {
    struct Case {
        std::string input;
        std::string answer;
    };
    // Each control byte acts as an editing key on the answer so far. After "abc", two moves left
    // put the cursor at 1, and Ctrl+End leaves "a". In "abc def" two word moves go from 7 to 4 to
    // 0, where X overwrites the a. Tab at index 2 adds 8 - 2 = 6 blanks, so the bar lands at index
    // 8. Ctrl+T pressed twice changes nothing, as the expected "abc" shows.
    const Case cases[] = {
        {"abc\x08\r", "ab"},                    // Backspace
        {"abc\x0b" "X\r", "Xbc"},               // Home, overwrite
        {"abc\x0b\x12" "X\r", "Xabc"},          // Home, Ins, typed
        {"abc\x1d\x1d\x05\r", "a"},             // Left twice, Ctrl+End
        {"abc def\x02\x02" "X\r", "Xbc def"},   // word left twice
        {"abc\x1c\x1c" "d\r", "abc  d"},        // Right at the end types blanks
        {"ab\t|\r", "ab      |"},               // Tab to index 8
        {"abc\x15" "d\r", "d"},                 // Ctrl+U
        {"a\x07\x0c\x1e\x1f" "b\r", "ab"},      // bell bytes change nothing
        {"a\x01\x04\x0f\x1a" "b\r", "a\x01\x04\x0f\x1a" "b"},  // typed control characters
        {"ab\x14\x14" "c\r", "abc"},            // Ctrl+T twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        TestConsole t = bothRedirected(c.input);
        EXPECT_EQ(enterText(t.console, text("")).view(), c.answer);
    }
}

TEST(RedirectedDialogue, BreakByteWritesBreakAfterThePromptThenEnds) {
    // The unfinished answer never reaches standard output: only Enter writes an answer there.
    TestConsole t = bothRedirected("12\x03" "34\r");
    EXPECT_THROW((void)enterNumber(t.console, text("STARTING LINE NUMBER: ")), RunBreak);
    EXPECT_EQ(t.streams.output(), "STARTING LINE NUMBER: *Break*");
    EXPECT_EQ(t.streams.remainingInput(), "34\r");  // left for whoever reads next
}

TEST(RedirectedDialogue, AnAnswerNeverPassesTwoHundredFiftyFiveBytes) {
    // Bytes already waiting go in by groups of 16: fifteen fill 240, the next three would pass
    // 255 and are refused with a bell each, and the last 12 still fit.
    TestConsole t = bothRedirected(std::string(300, '7') + "\r");
    // The three refused groups cost 3 * 16 = 48 bytes, so 300 - 48 = 252 remain. A refused group
    // is lost as a whole, even though part of it would have fitted.
    EXPECT_EQ(enterText(t.console, text("")), text(std::string(252, '7')));
    EXPECT_EQ(t.streams.output(), "\a\a\a" + std::string(252, '7') + "\r\n");
}

TEST(RedirectedDialogue, GarbageEndsOnlyInTheWaysOfTheDialogue) {
    // Fixed seeds make a failure repeatable: std::mt19937 gives the same numbers on every platform
    // for the same seed.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::string input(3000, '\0');
        for (char& c : input) {
            c = static_cast<char>(random() & 0xff);
        }
        TestConsole t = bothRedirected(input);
        try {
            // Has no exit of its own. The input is finite, so either a Break byte or the end of
            // the input leaves the loop by an exception; an exception of another type would fail
            // the test.
            for (;;) {
                const Number n = enterNumber(t.console, text("N: "));
                (void)n;
                const TextValue s = enterText(t.console, text("T: "));
                EXPECT_LE(s.size(), 255U);
            }
        } catch (const RunError& error) {
            EXPECT_EQ(error.code, ErrorCode::InputPastEndOfFile);
        } catch (const RunBreak&) {
            EXPECT_NE(t.streams.output().find("*Break*"), std::string::npos);
        }
        // Holds for both ways out, so it stands behind the handlers.
        EXPECT_EQ(t.terminal.counters().outOfRange, 0);
    }
}

TEST(RedirectedDialogue, OutputIsFlushedBeforeEveryRead) {
    TestConsole t = bothRedirected("abc\rdef\r");
    // With slow input the dialogue cannot rely on bytes already waiting. A prompt still in the
    // buffer when a read begins would leave the person or program at the other end waiting for a
    // question it cannot see.
    t.streams.setInputSlow(true);
    (void)enterText(t.console, text("A: "));
    (void)enterText(t.console, text("B: "));
    EXPECT_EQ(t.streams.readsWithUnflushedOutput(), 0);
}

// ---- Only standard output redirected: answers typed at the keyboard ----

TEST(OutputRedirectedDialogue, PromptAndAnswerGoToTheStreamAnswersToTheScreen) {
    // Starting at row 3 shows that the answers begin where the cursor stands. All the keys are
    // typed ahead; each question takes its own up to Enter.
    TestConsole t(ConsoleSetup().outputToStreams().startAt(3, 1));
    press(t.terminal, typed("OLD.GPS"));
    t.terminal.pressKey(enterKey);
    press(t.terminal, typed("1E39"));
    t.terminal.pressKey(enterKey);
    press(t.terminal, typed("5"));
    t.terminal.pressKey(enterKey);
    EXPECT_EQ(enterText(t.console, text("ENTER OLD FILE SPEC: ")), text("OLD.GPS"));
    EXPECT_EQ(enterNumber(t.console, text("N: ")), 5.0f);
    EXPECT_EQ(t.streams.output(),
              "ENTER OLD FILE SPEC: OLD.GPS\r\nN: 1E39\r\n\r\nOverflow\r\nRedo from start\r\nN: 5\r\n");
    // The screen gets the typed answers alone, one row each. The prompts and the refusal are in
    // the stream only, so no rows are left free for them.
    EXPECT_EQ(t.terminal.trimmedRow(3), "OLD.GPS");
    EXPECT_EQ(t.terminal.trimmedRow(4), "1E39");
    EXPECT_EQ(t.terminal.trimmedRow(5), "5");
    EXPECT_EQ(t.cursor(), (CellPosition{6, 1}));
    EXPECT_EQ(t.terminal.counters().bells, 0);
}

TEST(OutputRedirectedDialogue, TheBellOfARefusedKeyIsAByteOfTheStream) {
    TestConsole t(ConsoleSetup().outputToStreams());
    // Up has no use in a one-line answer and only rings. The bell lands between the prompt and the
    // a, because the answer is written to the stream at Enter.
    press(t.terminal, {key(KeyName::Up), character('a'), enterKey});
    EXPECT_EQ(enterText(t.console, text("P: ")), text("a"));
    EXPECT_EQ(t.streams.output(), "P: \aa\r\n");
}

// ---- Only standard input redirected: the screen shows everything ----

TEST(InputRedirectedDialogue, AnswersAreShownAsIfTyped) {
    // The three answers end in 10, in 13 10 and in 13. On the screen each of these looks like one
    // Enter.
    TestConsole t(ConsoleSetup().inputFromStreams("OLD.GPS\n12x\r\n3\r"));
    EXPECT_EQ(enterText(t.console, text("ENTER OLD FILE SPEC: ")), text("OLD.GPS"));
    EXPECT_EQ(enterNumber(t.console, text("N: ")), 3.0f);
    EXPECT_EQ(t.terminal.trimmedRow(1), "ENTER OLD FILE SPEC: OLD.GPS");
    EXPECT_EQ(t.terminal.trimmedRow(2), "N: 12x");
    // The refused answer is in row 2, the refusal's own line end leaves row 3 empty, and the
    // message and the new prompt follow in rows 4 and 5.
    EXPECT_EQ(t.terminal.trimmedRow(3), "");
    EXPECT_EQ(t.terminal.trimmedRow(4), "Redo from start");
    EXPECT_EQ(t.terminal.trimmedRow(5), "N: 3");
    EXPECT_EQ(t.cursor(), (CellPosition{6, 1}));
    EXPECT_EQ(t.streams.output(), "");
    EXPECT_EQ(t.terminal.cursorShape(), CursorShape::Hidden);
}

// ---- Both sides the console ----

class ScreenDialogueTest : public ::testing::Test {
protected:
    // Only queues the keys, so it has to be called before the question that reads them. With too
    // few queued, the question ends in InputPastEndOfFile.
    void answer(std::string_view typedText) {
        press(t.terminal, typed(typedText));
        t.terminal.pressKey(enterKey);
    }
    TestConsole t;
};

TEST_F(ScreenDialogueTest, ARefusedAnswerPutsTheNextPromptThreeOrFourRowsDown) {
    struct Case {
        std::string answer;
        int nextPromptRow;
        std::string message;
    };
    // With the prompt in row 10, row 11 stays empty. "abc" puts "Redo from start" in row 12 and
    // the prompt in 13; a message such as "Overflow" takes row 12 and moves both down by one.
    for (const Case& c : {Case{"abc", 13, ""}, Case{"1E39", 14, "Overflow"}, Case{"1.5%", 14, "Type mismatch"}}) {
        SCOPED_TRACE(c.answer);
        // The cases share the fixture's console, so each has to wipe the rows of the one before.
        clearScreen(t.console);
        placeCursor(t.console, 10, 1);
        answer(c.answer);
        answer("2");
        EXPECT_EQ(enterNumber(t.console, text("NUMBER: ")), 2.0f);
        EXPECT_EQ(t.terminal.trimmedRow(10), "NUMBER: " + c.answer);
        EXPECT_EQ(t.terminal.trimmedRow(11), "");
        if (!c.message.empty()) {
            EXPECT_EQ(t.terminal.trimmedRow(12), c.message);
        }
        EXPECT_EQ(t.terminal.trimmedRow(c.nextPromptRow - 1), "Redo from start");
        EXPECT_EQ(t.terminal.trimmedRow(c.nextPromptRow), "NUMBER: 2");
    }
}

TEST_F(ScreenDialogueTest, RefusalsNearTheBottomScrollTheTextArea) {
    // Counted without scrolling, the refusal would need rows 24 and 25, the new prompt row 26, and
    // the cursor would end in 27. It ends in 24, so the text has moved up by three, which takes
    // "N: x" from 23 to 20. Row 25 is outside the area that scrolls.
    placeCursor(t.console, 23, 1);
    answer("x");
    answer("4");
    EXPECT_EQ(enterNumber(t.console, text("N: ")), 4.0f);
    EXPECT_EQ(t.terminal.trimmedRow(20), "N: x");
    EXPECT_EQ(t.terminal.trimmedRow(22), "Redo from start");
    EXPECT_EQ(t.terminal.trimmedRow(23), "N: 4");
    EXPECT_EQ(t.terminal.trimmedRow(25), "");
    EXPECT_EQ(t.cursor(), (CellPosition{24, 1}));
}

TEST_F(ScreenDialogueTest, AnAnswerEndingInTheLastColumnLeavesOneEmptyRow) {
    // The prompt's 8 characters and these 72 fill the 80 columns of row 1. The cursor has then
    // already moved on to row 2, and Enter takes it to row 3.
    answer(std::string(72, 'a'));
    EXPECT_EQ(enterText(t.console, text("PROMPT: ")), text(std::string(72, 'a')));
    EXPECT_EQ(t.cursor(), (CellPosition{3, 1}));
    EXPECT_EQ(t.terminal.trimmedRow(2), "");
}

TEST_F(ScreenDialogueTest, BreakAfterTheAnswerThenTheEndingsKeyWait) {
    press(t.terminal, typed("12"));
    t.terminal.pressKey(ctrl('C'));
    EXPECT_THROW((void)enterNumber(t.console, text("STARTING LINE NUMBER: ")), RunBreak);
    // On the screen the unfinished 12 is visible, because keys are shown as they are typed; in a
    // redirected transcript it is missing.
    EXPECT_EQ(t.terminal.trimmedRow(1), "STARTING LINE NUMBER: 12*Break*");
    EXPECT_EQ(t.terminal.keysLeft(), 0U);
    EXPECT_TRUE(keyWaitAtEnd(t.console));
    // Break leaves the cursor behind its text in row 1, so the leading line end is needed to bring
    // the message to row 2.
    writeStandardOutput(t.console, "\r\nHit any key to return to system");
    t.terminal.pressKey(character('q'));
    waitForAnyKey(t.console);
    EXPECT_EQ(t.terminal.trimmedRow(2), "Hit any key to return to system");
    EXPECT_EQ(t.terminal.cursorShape(), CursorShape::Hidden);
}

TEST_F(ScreenDialogueTest, EveryKeyIsAwaitedWithTheScreenUpToDate) {
    t.terminal.setTypingSlow(true);
    press(t.terminal, typed("ab"));
    // Home and Ins put the x in front of "ab". Without Ins it would overwrite the a and give "xb".
    press(t.terminal, {key(KeyName::Home), key(KeyName::Insert), character('x'), enterKey});
    EXPECT_EQ(enterText(t.console, text("PROMPT: ")), text("xab"));
    t.terminal.pressKey(character('q'));
    waitForAnyKey(t.console);
    EXPECT_EQ(t.terminal.keysLeft(), 0U);
    EXPECT_EQ(t.terminal.keyReadsBeforeFlush(), 0);
}

TEST(FinalKeyWait, DiscardsTypeAheadAndTakesOneKey) {
    TestConsole t;
    press(t.terminal, typed("abc"));
    discardTypeAhead(t.console);
    EXPECT_EQ(t.terminal.keysLeft(), 0U);
    t.terminal.pressKey(key(KeyName::Ignored));
    // Returns normally when the keyboard has ended, where a question would raise
    // InputPastEndOfFile.
    waitForAnyKey(t.console);  // typed ahead: discarded, then the keyboard has ended
    EXPECT_EQ(t.terminal.keysLeft(), 0U);
    EXPECT_EQ(t.terminal.trimmedRow(1), "");
}

}  // namespace
}  // namespace renumber

namespace renumber {
namespace {

// A terminal without cursor addressing: the same bytes as a redirected standard output, but
// the answers, which the terminal has echoed as they were typed, are not written again, and
// nothing goes to the screen cells.
TEST(LineModeDialogue, PromptsAndRefusalsAreLinesAndAnswersAreNotWrittenTwice) {
    // The terminal has already shown the typed Enter, so no line end follows a prompt in the
    // output. The refusal of "1,0" still writes its own leading one, which gives the empty line.
    TestConsole t(ConsoleSetup{}.inLineMode("OLD.GPS\n1,0\n10\n"));
    EXPECT_EQ(enterText(t.console, text("ENTER OLD FILE SPEC: ")), text("OLD.GPS"));
    EXPECT_EQ(enterNumber(t.console, text("STARTING LINE NUMBER: ")), 10.0f);
    printLine(t.console, text("Done."));
    EXPECT_EQ(t.streams.output(),
              "ENTER OLD FILE SPEC: STARTING LINE NUMBER: \r\nRedo from start\r\nSTARTING LINE NUMBER: Done.\r\n");
    EXPECT_EQ(t.terminal.counters().cellWrites, 0);
    EXPECT_TRUE(keyWaitAtEnd(t.console));
}

TEST(LineModeDialogue, BreakByteWritesBreakOnceAfterTheEchoedAnswer) {
    TestConsole t(ConsoleSetup{}.inLineMode("12\x03\n"));
    // The prompt is written separately and enterNumber gets an empty one, which adds no bytes. The
    // 12 is absent from the output because the terminal's echo has shown it.
    writeText(t.console, "STARTING LINE NUMBER: ");
    EXPECT_THROW(enterNumber(t.console, text("")), RunBreak);
    EXPECT_EQ(t.streams.output(), "STARTING LINE NUMBER: *Break*");
}

TEST(LineModeDialogue, FinalKeyWaitTakesOneLineAndLeavesTheRest) {
    TestConsole t(ConsoleSetup{}.inLineMode("any key\nnext\n"));
    // In line mode a key press can only arrive as a whole line, so "any key" and its 10 are taken
    // together.
    waitForAnyKey(t.console);
    EXPECT_EQ(t.streams.remainingInput(), "next\n");
}

}  // namespace
}  // namespace renumber
