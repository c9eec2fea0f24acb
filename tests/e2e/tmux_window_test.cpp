// The real binary in a tmux pane whose window changes its size, whose terminal goes away, and
// which is put in the background and brought back: the screen follows, nothing typed is lost,
// and the run ends as it should.

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <thread>
#include <vector>

#include "e2e/process_runner.h"
#include "e2e/tmux_pane.h"

namespace renumber::testing {
namespace {

const std::string oldPrompt = "ENTER OLD FILE SPEC: ";
constexpr int promptRow = 3;  // after the two empty lines of a run started on row 1

// The bottom row as the key labels of Ctrl+T show it at `width`.
std::string keyLabels(int width) {
    std::string labels;
    for (int k = 1; k <= 10 && 8 * (k - 1) < width; ++k) {
        labels.resize(static_cast<std::size_t>(8 * (k - 1)), ' ');
        labels += std::to_string(k);
    }
    return labels.substr(0, static_cast<std::size_t>(width));
}

class TmuxWindow : public TmuxRun {
protected:
    std::unique_ptr<TmuxPane> startPane() {
        auto pane = TmuxRun::startPane();
        // A window without a client takes the size it is given.
        pane->tmux("set-option -g window-size manual");
        return pane;
    }

    static void resize(const TmuxPane& pane, int columns, int rows) {
        pane.tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }

    // The prompt row and the rows after it, joined: an answer without blanks fills every row
    // it runs on up to the window's width.
    static std::string shownFrom(const TmuxPane& pane, int row, std::size_t length) {
        const auto rows = pane.screen();
        std::string shown;
        for (std::size_t r = static_cast<std::size_t>(row); r < rows.size() && shown.size() < length; ++r) {
            shown += rows[r];
        }
        return shown;
    }

    // The prompt and `answer` stand in order from the prompt row, the cursor after them.
    static void expectAnswerShown(const TmuxPane& pane, const std::string& answer, int columns) {
        const std::string expected = oldPrompt + answer;
        EXPECT_TRUE(pane.waitFor([&] { return shownFrom(pane, promptRow, expected.size()) == expected; }))
            << pane.tmux("capture-pane -p -t 0");
        const int cursorX = static_cast<int>(expected.size()) % columns;
        const int cursorY = promptRow - 1 + static_cast<int>(expected.size()) / columns;
        const std::string place = std::to_string(cursorX) + "," + std::to_string(cursorY);
        EXPECT_TRUE(pane.waitFor([&] { return pane.format("cursor_x") + "," + pane.format("cursor_y") == place; }))
            << "cursor at " << pane.format("cursor_x") << "," << pane.format("cursor_y") << ", not " << place;
    }

    // The answer is cleared (Ctrl+U, as Esc, which the next letter could join into a sequence)
    // and the run goes on to its normal end.
    void finishWithTheOldModel(const TmuxPane& pane) const {
        pane.pressKeys("C-u");
        answerFileSpecs(pane, "OLD.GPS");
        ASSERT_TRUE(pane.waitForText("STARTING LINE NUMBER: ")) << pane.tmux("capture-pane -p -t 0");
        finishRunNormally(pane);
        EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), "10 SEIZE CLERK\r\n20 RELEASE CLERK\r\n");
    }
};

// The sample of a garbled wrap: 39 A, then B, ten C and nine B, then more than a row of D.
const std::string longAnswer = std::string(39, 'A') + "BCCCCCCCCCCBBBBBBBBB" + std::string(45, 'D');

TEST_F(TmuxWindow, ResizeInTheMiddleOfAnAnswerKeepsItWholeAtTheNewWidth) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> sizes;  // the window takes these in turn
    } cases[] = {
        {"narrower and shorter", {{60, 20}}},
        {"wider and taller", {{120, 40}}},
        {"one cell and back", {{1, 1}, {80, 25}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* file : {"after.stty", "status", "NEW.GPS"}) {
            fs::remove(directory.path() / file);
        }
        auto pane = startPane();
        pane->typeText(longAnswer);
        pane->pressKeys("C-t");
        expectAnswerShown(*pane, longAnswer, 80);
        std::string answer = longAnswer;
        for (const auto& [columns, rows] : c.sizes) {
            resize(*pane, columns, rows);
            ASSERT_TRUE(pane->waitFor([&] { return pane->format("window_width") == std::to_string(columns); }));
            pane->typeText("EE");  // typed at once, whatever the size
            answer += "EE";
        }
        const auto& [columns, rows] = c.sizes.back();
        expectAnswerShown(*pane, answer, columns);
        EXPECT_TRUE(pane->waitFor([&] { return pane->screen()[static_cast<std::size_t>(rows)] == keyLabels(columns); }))
            << pane->tmux("capture-pane -p -t 0");
        EXPECT_EQ(pane->format("scroll_region_lower"), std::to_string(rows - 2));
        pane->pressKeys("C-t");
        finishWithTheOldModel(*pane);
        EXPECT_EQ(pane->format("scroll_region_lower"), std::to_string(rows - 1));  // the whole window again
    }
}

// In the final key wait after a report, a change of size redraws the screen and is no key.
TEST_F(TmuxWindow, ResizeInTheFinalKeyWaitIsNoKey) {
    auto pane = startPane();
    answerFileSpecs(*pane, "NOSUCH.GPS");
    ASSERT_TRUE(pane->waitForText("Hit any key to return to system")) << pane->tmux("capture-pane -p -t 0");
    const int waitRow = pane->rowHolding("Hit any key to return to system");
    std::this_thread::sleep_for(300ms);  // the pause before the wait, whose keys are dropped
    resize(*pane, 40, 12);
    const std::string cut = std::string("File not found in module TAVRO    at address ").substr(0, 40);
    EXPECT_TRUE(pane->waitFor([&] { return pane->screen()[static_cast<std::size_t>(waitRow - 2)] == cut; }))
        << pane->tmux("capture-pane -p -t 0");
    EXPECT_EQ(pane->rowHolding("Hit any key to return to system"), waitRow);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(pane->ended()) << "the change of size ended the key wait";
    ASSERT_TRUE(pane->pressUntilEnd("Space"));
    EXPECT_EQ(pane->exitStatus(), 1);
    EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
}

// A burst of SIGWINCH (a window being dragged) while the answer is typed: every key counts,
// and the screen shows the answer once, in order.
TEST_F(TmuxWindow, StormOfSizeChangesWhileTyping) {
    auto pane = startPane();
    const std::string answer = "STORM" + std::string(70, 'x') + "END";
    const pid_t program = pane->processId();
    std::thread storm([&] {
        for (int i = 0; i < 500; ++i) {
            kill(program, SIGWINCH);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (std::size_t i = 0; i < answer.size(); i += 5) {
        pane->typeText(answer.substr(i, 5));
    }
    storm.join();
    expectAnswerShown(*pane, answer, 80);
    EXPECT_EQ(pane->nonBlankRows(), 2) << pane->tmux("capture-pane -p -t 0");
    finishWithTheOldModel(*pane);
}

// The terminal goes away while an answer is awaited (a closed window, a dropped connection):
// the run ends as on SIGHUP, 129, though the hang-up reaches it as the end of its input, with
// no report and no key wait. The shell that records the status catches SIGHUP, so it outlives
// the pane.
TEST_F(TmuxWindow, KillPaneWhileWaitingForAnAnswerEndsWith129) {
    // $2: the terminal's kind (dumb: a terminal that edits the lines itself, read as a stream);
    // $3: a file for standard output.
    writeFileBytes(directory.path() / "hup.sh",
                   "trap : HUP\nif [ -n \"$2\" ]; then TERM=$2; export TERM; fi\n"
                   "if [ -n \"$3\" ]; then \"$1\" > \"$3\"; else \"$1\"; fi\n"
                   "echo $? > status.tmp && mv status.tmp status\n");
    const struct {
        const char* name;
        std::string term;
        std::string output;
        std::vector<std::string> answers;  // given before the pane is killed
        std::string prompt;
    } cases[] = {
        {"at the old file spec", "", "", {}, oldPrompt},
        {"at the starting line number", "", "", {"OLD.GPS", "NEW.GPS"}, "STARTING LINE NUMBER: "},
        {"in line mode", "dumb", "", {}, oldPrompt},
        {"with the dialogue sent to a file", "", "transcript.txt", {}, oldPrompt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(directory.path() / "status");
        TmuxPane pane(directory.path(), testName(),
                      "sh hup.sh '" + binary.string() + "' '" + c.term + "' '" + c.output + "'");
        const fs::path transcript = directory.path() / c.output;
        auto promptShown = [&](const std::string& text) {
            return c.output.empty() ? pane.waitForText(text) : pane.waitFor([&] {
                return readFileBytes(transcript).find(text) != std::string::npos;
            });
        };
        ASSERT_TRUE(promptShown(oldPrompt)) << pane.tmux("capture-pane -p -t 0");
        for (const std::string& text : c.answers) {
            pane.typeText(text);
            pane.pressKeys("Enter");
        }
        ASSERT_TRUE(promptShown(c.prompt)) << pane.tmux("capture-pane -p -t 0");
        pane.typeText("12");
        ASSERT_TRUE(pane.waitForText("12"));
        pane.tmux("kill-pane -t 0");
        ASSERT_TRUE(pane.waitFor([&] { return fs::exists(directory.path() / "status"); }));
        EXPECT_EQ(pane.exitStatus(), 129);
        if (!c.output.empty()) {
            EXPECT_EQ(readFileBytes(transcript), "\r\n\r\n" + oldPrompt + "*Break*");
        }
    }
}

// Stopped, resumed in the background with bg, then brought back with fg: in the background
// the program stops again at once rather than wait on a terminal it does not have, so fg
// continues it and the screen is drawn whole without a key.
TEST_F(TmuxShell, StopBgThenFgRedrawsWithoutAKey) {
    startProgram();
    pane->typeText("OLD.G");
    ASSERT_TRUE(pane->waitForText(oldPrompt + "OLD.G"));
    const int answerRow = pane->rowHolding(oldPrompt + "OLD.G");

    kill(pane->processId(), SIGTSTP);
    ASSERT_TRUE(pane->waitForText("Stopped")) << pane->tmux("capture-pane -p -t 0");
    pane->typeText("bg");
    pane->pressKeys("Enter");
    // The shell reports the job going on in the background; it stops again at once, with the
    // terminal left as the shell has it.
    ASSERT_TRUE(pane->waitForText("[1]+ sh -c")) << pane->tmux("capture-pane -p -t 0");
    EXPECT_TRUE(pane->waitFor([&] { return processState() == "T"; })) << processState();
    EXPECT_EQ(pane->format("scroll_region_lower"), "24");

    pane->typeText("fg");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitFor([&] { return pane->rowHolding(oldPrompt + "OLD.G") == answerRow; }))
        << pane->tmux("capture-pane -p -t 0");
    ASSERT_TRUE(pane->waitFor([&] { return pane->nonBlankRows() == 1; })) << pane->tmux("capture-pane -p -t 0");
    const std::string answerEnd = "26," + std::to_string(answerRow - 1);
    EXPECT_TRUE(pane->waitFor([&] { return pane->format("cursor_x") + "," + pane->format("cursor_y") == answerEnd; }));
    EXPECT_EQ(pane->format("scroll_region_lower"), "23");
    pane->typeText("PS");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitForText("ENTER NEW FILE SPEC: ")) << pane->tmux("capture-pane -p -t 0");
    EXPECT_EQ(pane->rowHolding(oldPrompt + "OLD.GPS"), answerRow);
    finishTheRun();
}

}  // namespace
}  // namespace renumber::testing
