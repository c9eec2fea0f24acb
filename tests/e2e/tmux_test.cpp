// The real binary on a real terminal: a tmux pane of 80 x 25 on a private server. The test
// types the answers, reads the screen back row by row, and compares the terminal settings
// from before the run with those after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "e2e/ending_signals.h"
#include "e2e/process_runner.h"
#include "e2e/tmux_pane.h"

namespace renumber::testing {
namespace {

TEST_F(TmuxRun, PassShowsTheReportScreenAndRestoresTheTerminal) {
    auto pane = startPane();
    answerFileSpecs(*pane, "OLD.GPS");
    ASSERT_TRUE(pane->waitForText("STARTING LINE NUMBER: "));
    answer(*pane, "10", "LINE NUMBER INCREMENT: ");
    answer(*pane, "10", "Done. Press <Enter>.");

    std::vector<std::string> expected(26, "");
    expected[5] = row(20, "Renumbering the Line Numbers...   ");
    expected[8] = row(1, "Reminders:");
    expected[10] = row(1, "Please Set the ZELTRAN Compatibility Setting.");
    expected[12] = row(1, "Done. Press <Enter>. ");
    const auto screen = pane->screen();
    ASSERT_EQ(screen.size(), expected.size());
    for (int r = 1; r <= 25; ++r) {
        EXPECT_EQ(screen[r], expected[r]) << "row " << r;
    }
    // The prompt's own blank counts: the cursor waits in column 22, shown, in the text area.
    EXPECT_EQ(pane->format("cursor_x") + "," + pane->format("cursor_y"), "21,11");
    EXPECT_EQ(pane->format("cursor_flag"), "1");
    EXPECT_EQ(pane->format("scroll_region_lower"), "23");

    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitForEnd());
    EXPECT_EQ(pane->exitStatus(), 0);
    EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
    EXPECT_EQ(pane->format("scroll_region_lower"), "24");
    EXPECT_EQ(pane->format("cursor_flag"), "1");
    EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), "10 SEIZE CLERK\r\n20 RELEASE CLERK\r\n");
}

// The key-label row that Ctrl+T shows is gone after the run; the rows the run wrote stay.
TEST_F(TmuxRun, KeyLabelRowIsClearedAtTheEnd) {
    auto pane = startPane();
    pane->pressKeys("C-t");
    const std::string labels = "1       2       3       4       5       6       7       8       9       10";
    ASSERT_TRUE(pane->waitFor([&] { return pane->screen()[25] == labels; }))
        << pane->tmux("capture-pane -p -t 0");
    answerFileSpecs(*pane, "OLD.GPS");
    ASSERT_TRUE(pane->waitForText("STARTING LINE NUMBER: "));
    answer(*pane, "10", "LINE NUMBER INCREMENT: ");
    answer(*pane, "10", "Done. Press <Enter>.");
    EXPECT_NE(pane->screen()[25], "");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitForEnd());
    EXPECT_EQ(pane->exitStatus(), 0);
    const auto screen = pane->screen();
    EXPECT_EQ(screen[25], "");
    EXPECT_EQ(screen[5], row(20, "Renumbering the Line Numbers..."));
    EXPECT_EQ(screen[8], "Reminders:");
    EXPECT_EQ(screen[10], "Please Set the ZELTRAN Compatibility Setting.");
    EXPECT_EQ(screen[12], "Done. Press <Enter>.");
    EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
}

TEST_F(TmuxRun, CtrlCAfterTwelveAtTheNumberPromptBreaks) {
    auto pane = startPane();
    answerFileSpecs(*pane, "OLD.GPS");
    ASSERT_TRUE(pane->waitForText("STARTING LINE NUMBER: "));
    pane->typeText("12");
    ASSERT_TRUE(pane->waitForText("STARTING LINE NUMBER: 12"));
    pane->pressKeys("C-c");
    ASSERT_TRUE(pane->waitForText("Hit any key to return to system")) << pane->tmux("capture-pane -p -t 0");

    const int breakRow = pane->rowHolding("STARTING LINE NUMBER: 12*Break*");
    ASSERT_GT(breakRow, 2) << pane->tmux("capture-pane -p -t 0");
    const auto screen = pane->screen();
    EXPECT_EQ(screen[breakRow - 2], "ENTER OLD FILE SPEC: OLD.GPS");
    EXPECT_EQ(screen[breakRow - 1], "ENTER NEW FILE SPEC: NEW.GPS");
    EXPECT_EQ(screen[breakRow + 1], "Hit any key to return to system");
    EXPECT_FALSE(pane->ended());

    ASSERT_TRUE(pane->pressUntilEnd("x"));
    EXPECT_EQ(pane->exitStatus(), 130);  // a break: 128 + SIGINT, as the shell knows it
    EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
    EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), "");  // opened for writing, left empty
}

TEST_F(TmuxRun, FileNotFoundWaitsForAKey) {
    auto pane = startPane();
    answerFileSpecs(*pane, "NOSUCH.GPS");
    ASSERT_TRUE(pane->waitForText("Hit any key to return to system")) << pane->tmux("capture-pane -p -t 0");

    const int promptRow = pane->rowHolding("ENTER NEW FILE SPEC: NEW.GPS");
    ASSERT_GT(promptRow, 0);
    const auto screen = pane->screen();
    EXPECT_EQ(screen[promptRow + 1], "");
    const std::string report = "File not found in module TAVRO    at address ";
    EXPECT_EQ(screen[promptRow + 2].substr(0, report.size()), report);
    EXPECT_EQ(screen[promptRow + 2].size(), report.size() + 9);  // XXXX:XXXX
    EXPECT_EQ(screen[promptRow + 3], "");
    EXPECT_EQ(screen[promptRow + 4], "Hit any key to return to system");

    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(pane->ended()) << "the run ended without waiting for a key";
    ASSERT_TRUE(pane->pressUntilEnd("Space"));
    EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
    EXPECT_FALSE(fs::exists(directory.path() / "NEW.GPS"));
}

TEST_F(TmuxRun, SigtermDuringAnAnswerRestoresTheTerminal) {
    auto pane = startPane();
    pane->typeText("OLD");
    ASSERT_TRUE(pane->waitForText("ENTER OLD FILE SPEC: OLD"));
    EXPECT_EQ(pane->format("scroll_region_lower"), "23");

    kill(pane->processId(), SIGTERM);
    ASSERT_TRUE(pane->waitForEnd());
    EXPECT_EQ(pane->exitStatus(), 128 + SIGTERM);
    EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
    EXPECT_EQ(pane->format("scroll_region_lower"), "24");
    EXPECT_EQ(pane->format("cursor_flag"), "1");
}

// A signal received while the program waits for a key after the run's end: the final key wait
// after an error report, and the final prompt.
TEST_F(TmuxRun, SigtermInTheFinalKeyWaitEndsWithItsStatus) {
    const struct {
        std::string name;
        std::string oldSpec;
        bool pass;  // the run goes through the pass to the final prompt
        std::string waitingFor;
    } cases[] = {
        {"after a report", "NOSUCH.GPS", false, "Hit any key to return to system"},
        {"at the final prompt", "OLD.GPS", true, "Done. Press <Enter>."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(directory.path() / "after.stty");
        fs::remove(directory.path() / "NEW.GPS");
        auto pane = startPane();
        answerFileSpecs(*pane, c.oldSpec);
        if (c.pass) {
            ASSERT_TRUE(pane->waitForText("STARTING LINE NUMBER: "));
            answer(*pane, "10", "LINE NUMBER INCREMENT: ");
            answer(*pane, "10", "");
        }
        ASSERT_TRUE(pane->waitForText(c.waitingFor)) << pane->tmux("capture-pane -p -t 0");
        std::this_thread::sleep_for(300ms);  // past the pause before the key wait
        ASSERT_FALSE(pane->ended());

        kill(pane->processId(), SIGTERM);
        ASSERT_TRUE(pane->waitForEnd());
        EXPECT_EQ(pane->exitStatus(), 128 + SIGTERM);
        EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
        EXPECT_EQ(pane->format("scroll_region_lower"), "24");
        if (c.pass) {
            EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), "10 SEIZE CLERK\r\n20 RELEASE CLERK\r\n");
        } else {
            EXPECT_FALSE(fs::exists(directory.path() / "NEW.GPS"));
        }
    }
}

// Function keys, cursor keys and unknown sequences typed into a file spec add nothing to it:
// the run finds OLD.GPS.
TEST_F(TmuxRun, KeysWithoutAMeaningTypeNothing) {
    auto pane = startPane();
    pane->typeText("OLD");
    pane->pressKeys("F5 Up PageDown S-F3 M-x");
    pane->sendBytes("1b 5b 39 39 7e");  // ESC [ 9 9 ~: no such key
    pane->sendBytes("1b 5b 31 3b 35 52");  // ESC [ 1 ; 5 R: Ctrl+F3, not a cursor report
    pane->typeText(".GPS");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitForText("ENTER NEW FILE SPEC: ")) << pane->tmux("capture-pane -p -t 0");
    EXPECT_GT(pane->rowHolding("ENTER OLD FILE SPEC: OLD.GPS"), 0) << pane->tmux("capture-pane -p -t 0");
    answer(*pane, "NEW.GPS", "STARTING LINE NUMBER: ");
    finishRunNormally(*pane);
}

// Terminals of other sizes and kinds: the run goes through and leaves the settings as found.
TEST_F(TmuxRun, OtherTerminalSizesAndKindsRunThrough) {
    const struct {
        int columns, rows;
        std::string term;
        bool resize;
    } cases[] = {
        {40, 10, "", false},
        {200, 60, "", false},
        {80, 25, "dumb", false},
        {80, 25, "", true},  // made smaller while the answers are typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " " + c.term +
                     (c.resize ? " resized" : ""));
        fs::remove(directory.path() / "after.stty");
        fs::remove(directory.path() / "NEW.GPS");
        auto pane = startPane(c.columns, c.rows, c.term);
        if (c.resize) {
            pane->tmux("resize-window -t 0 -x 50 -y 12");
        }
        // Typed ahead: on the resized pane the prompts may lie outside what can be seen.
        for (const char* text : {"OLD.GPS", "NEW.GPS", "10", "10", ""}) {
            pane->typeText(text);
            pane->pressKeys("Enter");
        }
        ASSERT_TRUE(pane->waitForEnd()) << pane->tmux("capture-pane -p -t 0");
        EXPECT_EQ(pane->exitStatus(), 0);
        EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
        EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), "10 SEIZE CLERK\r\n20 RELEASE CLERK\r\n");
    }
}

}  // namespace
}  // namespace renumber::testing

namespace renumber::testing {
namespace {

// Standard output to a file: the prompts go there, with each answer on its line, and the
// answers are echoed on the terminal of standard input.
TEST_F(TmuxRun, StandardOutputToAFileEchoesTheAnswersOnTheTerminal) {
    TmuxPane pane(directory.path(), testName(), 80, 25, "", "out.txt");
    // Keys typed before raw mode would be cooked; the scroll region shows that it is on.
    ASSERT_TRUE(pane.waitFor([&] { return pane.format("scroll_region_lower") == "23"; }));
    pane.typeText("OLD.GPS");
    ASSERT_TRUE(pane.waitForText("OLD.GPS"));
    const std::string shown = pane.tmux("capture-pane -p -t 0");
    EXPECT_EQ(shown.find("ENTER OLD FILE SPEC"), std::string::npos) << shown;
    pane.pressKeys("Enter");
    for (const char* text : {"NEW.GPS", "10", "10", ""}) {  // the screen is cleared for the pass
        pane.typeText(text);
        pane.pressKeys("Enter");
    }
    ASSERT_TRUE(pane.waitForEnd()) << pane.tmux("capture-pane -p -t 0");
    EXPECT_EQ(pane.exitStatus(), 0);
    EXPECT_EQ(pane.settingsAfter(), pane.settingsBefore());
    const std::string out = readFileBytes(directory.path() / "out.txt");
    EXPECT_NE(out.find("ENTER OLD FILE SPEC: OLD.GPS\r\nENTER NEW FILE SPEC: NEW.GPS\r\n"), std::string::npos) << out;
    EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), "10 SEIZE CLERK\r\n20 RELEASE CLERK\r\n");
}

}  // namespace
}  // namespace renumber::testing

namespace renumber::testing {
namespace {

class TmuxSignal : public TmuxRun, public ::testing::WithParamInterface<EndingSignal> {};

// Every signal that ends a process, sent while an answer is half typed: the terminal is left
// as it was found and the shell learns which signal ended the run.
TEST_P(TmuxSignal, DuringAnAnswerLeavesTheTerminalAsFound) {
    const EndingSignal& signal = GetParam();
    struct sigaction inherited {};
    sigaction(signal.number, nullptr, &inherited);
    if (inherited.sa_handler == SIG_IGN) {
        GTEST_SKIP() << "the tests run with SIG" << signal.name << " ignored, and the program keeps it so";
    }
    auto pane = startPane();
    pane->typeText("OLD");
    ASSERT_TRUE(pane->waitForText("ENTER OLD FILE SPEC: OLD"));
    ASSERT_EQ(pane->format("scroll_region_lower"), "23");

    kill(pane->processId(), signal.number);
    ASSERT_TRUE(pane->waitForEnd());
    EXPECT_EQ(pane->exitStatus(), 128 + signal.number);
    EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
    EXPECT_EQ(pane->format("scroll_region_lower"), "24");
    EXPECT_EQ(pane->format("cursor_flag"), "1");
    EXPECT_GT(pane->rowHolding("ENTER OLD FILE SPEC: OLD*Break*"), 0) << pane->tmux("capture-pane -p -t 0");
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, TmuxSignal, ::testing::ValuesIn(endingSignals()), endingSignalName);

struct TypedReport {
    std::string name;
    std::string hex;  // the bytes, as send-keys -H takes them
};

void PrintTo(const TypedReport& report, std::ostream* out) {
    *out << report.name;
}

class TmuxReport : public TmuxRun, public ::testing::WithParamInterface<TypedReport> {};

// Reports a terminal sends without being asked for them (mouse tracking left on by an earlier
// program, a late answer to someone else's query), arriving in the middle of both file specs:
// neither answer gets a byte of them, so the run finds OLD.GPS and writes NEW.GPS.
TEST_P(TmuxReport, TypedInTheMiddleOfAnAnswerAddsNothing) {
    auto pane = startPane();
    pane->typeText("OLD");
    pane->sendBytes(GetParam().hex);
    pane->typeText(".GPS");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitForText("ENTER NEW FILE SPEC: ")) << pane->tmux("capture-pane -p -t 0");
    EXPECT_GT(pane->rowHolding("ENTER OLD FILE SPEC: OLD.GPS"), 0) << pane->tmux("capture-pane -p -t 0");
    pane->typeText("NEW");
    pane->sendBytes(GetParam().hex);
    pane->typeText(".GPS");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitForText("STARTING LINE NUMBER: ")) << pane->tmux("capture-pane -p -t 0");
    finishRunNormally(*pane);
    EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), "10 SEIZE CLERK\r\n20 RELEASE CLERK\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, TmuxReport,
    ::testing::Values(
        // X10: ESC [ M, then button, column and row, each + 32 (button 1 at column 10, row 5).
        TypedReport{"X10Press", "1b 5b 4d 20 2a 25"},
        TypedReport{"X10Release", "1b 5b 4d 23 2a 25"},
        // The UTF-8 extended form: column 200 and row 100 as two-byte characters.
        TypedReport{"Utf8Extended", "1b 5b 4d 20 c3 a8 c2 84"},
        // SGR: ESC [ < button ; column ; row, M for a press, m for a release.
        TypedReport{"SgrPress", "1b 5b 3c 30 3b 31 30 3b 35 4d"},
        TypedReport{"SgrRelease", "1b 5b 3c 30 3b 31 30 3b 35 6d"},
        // urxvt: ESC [ button + 32 ; column ; row M.
        TypedReport{"Urxvt", "1b 5b 33 32 3b 31 30 3b 35 4d"},
        // A colour reply ended by ST, and one ended by BEL.
        TypedReport{"OscEndedByST", "1b 5d 31 31 3b 72 67 62 3a 30 2f 30 2f 30 1b 5c"},
        TypedReport{"OscEndedByBel", "1b 5d 31 31 3b 72 67 62 3a 30 2f 30 2f 30 07"},
        // A settings reply (DCS ... ST).
        TypedReport{"Dcs", "1b 50 31 24 72 30 6d 1b 5c"},
        // A mode reply, whose final byte follows the intermediate $.
        TypedReport{"ModeReply", "1b 5b 3f 31 3b 32 24 79"}),
    [](const ::testing::TestParamInfo<TypedReport>& info) { return info.param.name; });

}  // namespace
}  // namespace renumber::testing

namespace renumber::testing {
namespace {

// Stopped from outside in the middle of an answer, the program leaves the shell a terminal as
// it was found; after fg it takes the terminal again, draws its screen whole, and the answer
// goes on from where it was.
TEST_F(TmuxShell, StopFromOutsideGivesTheTerminalBackAndFgGoesOn) {
    startProgram();
    pane->typeText("OLD.G");
    ASSERT_TRUE(pane->waitForText("ENTER OLD FILE SPEC: OLD.G"));
    const int answerRow = pane->rowHolding("ENTER OLD FILE SPEC: OLD.G");

    kill(pane->processId(), SIGTSTP);
    ASSERT_TRUE(pane->waitForText("Stopped")) << pane->tmux("capture-pane -p -t 0");
    EXPECT_EQ(processState(), "T");
    EXPECT_EQ(pane->format("scroll_region_lower"), "24");
    EXPECT_EQ(pane->format("cursor_flag"), "1");
    runAndWaitForFile("stty -g > during.tmp && mv during.tmp during.stty", "during.stty");
    EXPECT_EQ(readFileBytes(directory.path() / "during.stty"), pane->settingsBefore());
    // The whole screen scrolls: 17 to 40 fill rows 1 to 24 and the prompt stands on row 25.
    pane->typeText("seq 1 40");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitFor([&] { return pane->screen()[24] == "40"; })) << pane->tmux("capture-pane -p -t 0");
    const auto shell = pane->screen();
    for (int r = 1; r <= 24; ++r) {
        EXPECT_EQ(shell[r], std::to_string(16 + r)) << "row " << r;
    }
    EXPECT_EQ(shell[25], "$");

    pane->typeText("fg");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitFor([&] { return pane->rowHolding("ENTER OLD FILE SPEC: OLD.G") == answerRow; }))
        << pane->tmux("capture-pane -p -t 0");
    ASSERT_TRUE(pane->waitFor([&] { return pane->nonBlankRows() == 1; })) << pane->tmux("capture-pane -p -t 0");
    // The redraw's last bytes place the cursor; on a busy machine they may still be on the way.
    const std::string answerEnd = "26," + std::to_string(answerRow - 1);
    EXPECT_TRUE(pane->waitFor([&] { return pane->format("cursor_x") + "," + pane->format("cursor_y") == answerEnd; }))
        << "cursor at " << pane->format("cursor_x") << "," << pane->format("cursor_y") << ", not " << answerEnd;
    EXPECT_EQ(pane->format("scroll_region_lower"), "23");
    EXPECT_EQ(pane->format("cursor_flag"), "1");
    // Keys arrive raw again: Left and Enter as keys, not as ^[[D and a line feed.
    pane->typeText("PX");
    pane->pressKeys("Left");
    pane->typeText("S");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitForText("ENTER NEW FILE SPEC: ")) << pane->tmux("capture-pane -p -t 0");
    EXPECT_EQ(pane->rowHolding("ENTER OLD FILE SPEC: OLD.GPS"), answerRow);
    finishTheRun();
}

// Ctrl+Z typed at the keyboard is a character of the answer, not a stop.
TEST_F(TmuxShell, CtrlZTypedIsACharacter) {
    startProgram();
    pane->typeText("OLD");
    pane->pressKeys("C-z");
    ASSERT_TRUE(pane->waitFor([&] {
        const int r = pane->rowHolding("ENTER OLD FILE SPEC: OLD");
        return r == 0 && pane->screen().size() > 1;
    }));
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(processState(), "T");
    EXPECT_EQ(pane->tmux("capture-pane -p -t 0").find("Stopped"), std::string::npos);
    pane->pressKeys("BSpace");
    pane->typeText(".GPS");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitForText("ENTER NEW FILE SPEC: ")) << pane->tmux("capture-pane -p -t 0");
    EXPECT_GT(pane->rowHolding("ENTER OLD FILE SPEC: OLD.GPS"), 0);
    finishTheRun();
}

}  // namespace
}  // namespace renumber::testing

namespace renumber::testing {
namespace {

// A terminal that cannot place its cursor: the program is started only once every byte of the
// pane is being copied to a file, so the copy holds all it sent.
class TmuxLineMode : public TmuxRun {
protected:
    // An empty `term` starts the program with TERM unset.
    std::unique_ptr<TmuxPane> startCopiedPane(const std::string& term) {
        writeFileBytes(directory.path() / "run.sh", runScript);
        auto pane = std::make_unique<TmuxPane>(directory.path(), testName(),
                                               std::string("while [ ! -e go ]; do sleep 0.02; done; ") +
                                                   (term.empty() ? "unset TERM; " : "") + "exec sh run.sh '" +
                                                   binary.string() + "' '" + term + "' ''");
        pane->copyOutputTo("pane.bytes");
        writeFileBytes(directory.path() / "go", "");
        EXPECT_TRUE(pane->waitForText("ENTER OLD FILE SPEC: ")) << pane->tmux("capture-pane -p -t 0");
        return pane;
    }
};

TEST_F(TmuxLineMode, DumbTerminalGetsLinesWithoutEscapesAndEditsTheAnswers) {
    auto pane = startCopiedPane("dumb");
    // The terminal's own editing: the X is rubbed out before the line is handed over.
    pane->typeText("OLDX");
    pane->pressKeys("BSpace");
    answer(*pane, ".GPS", "ENTER NEW FILE SPEC: ");
    answer(*pane, "NEW.GPS", "STARTING LINE NUMBER: ");
    answer(*pane, "1,0", "Redo from start");
    finishRunNormally(*pane);
    EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), "10 SEIZE CLERK\r\n20 RELEASE CLERK\r\n");

    const auto screen = pane->screen();
    const int first = pane->rowHolding("ENTER OLD FILE SPEC: OLD.GPS");
    ASSERT_GT(first, 0) << pane->tmux("capture-pane -p -t 0");
    const std::vector<std::string> expected = {
        "ENTER OLD FILE SPEC: OLD.GPS", "ENTER NEW FILE SPEC: NEW.GPS", "STARTING LINE NUMBER: 1,0", "",
        "Redo from start", "STARTING LINE NUMBER: 10", "LINE NUMBER INCREMENT: 10",
        "Renumbering the Line Numbers...", "", "", "Reminders:", "",
        "Please Set the ZELTRAN Compatibility Setting.", "", "Done. Press <Enter>."};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(screen[first + static_cast<int>(i)], expected[i]) << "row " << first + i;
    }
    pane->stopCopying();
    const std::string bytes = readFileBytes(directory.path() / "pane.bytes");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pane.bytes")) << "the copy went to the test's own directory";
    EXPECT_NE(bytes.find("ENTER OLD FILE SPEC: "), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << bytes;
}

// Every kind without cursor addressing, and Ctrl+C in its line mode: "*Break*" and 128 + SIGINT.
TEST_F(TmuxLineMode, CtrlCBreaksOnEveryTerminalWithoutAddressing) {
    for (const std::string term : {"dumb", "unknown", ""}) {
        SCOPED_TRACE("TERM=" + term);
        for (const char* file : {"after.stty", "go", "NEW.GPS"}) {
            fs::remove(directory.path() / file);
        }
        auto pane = startCopiedPane(term);
        answer(*pane, "OLD.GPS", "ENTER NEW FILE SPEC: ");
        answer(*pane, "NEW.GPS", "STARTING LINE NUMBER: ");
        pane->typeText("12");
        // The interrupt flushes the terminal's output queue, echo included: wait for the echo.
        ASSERT_TRUE(pane->waitForText("STARTING LINE NUMBER: 12")) << pane->tmux("capture-pane -p -t 0");
        pane->pressKeys("C-c");
        ASSERT_TRUE(pane->waitForEnd()) << pane->tmux("capture-pane -p -t 0");
        EXPECT_EQ(pane->exitStatus(), 128 + SIGINT);
        EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
        EXPECT_NE(pane->tmux("capture-pane -p -t 0").find("STARTING LINE NUMBER: 12"), std::string::npos);
        EXPECT_NE(pane->tmux("capture-pane -p -t 0").find("*Break*"), std::string::npos)
            << pane->tmux("capture-pane -p -t 0");
        EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), "");
        pane->stopCopying();
        EXPECT_EQ(readFileBytes(directory.path() / "pane.bytes").find('\x1b'), std::string::npos);
    }
}

}  // namespace
}  // namespace renumber::testing
