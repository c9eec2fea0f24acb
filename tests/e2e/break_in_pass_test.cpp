// Ctrl+C typed on a real terminal while the pass runs: the old model is a fifo that the test
// feeds, so the pass is still running when the key comes. The run ends as a break at the next
// block: "*Break*", the key wait, status 130; an existing new model is left byte for byte and
// its unfinished companion removed, a new one keeps what was written. Other keys typed during
// the pass are the final prompt's, typed ahead.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "e2e/process_runner.h"
#include "e2e/tmux_pane.h"

namespace renumber::testing {
namespace {

const std::string precious = "* the model of last week\r\n10 GENERATE 5\r\n";

std::string statements(int count) {
    std::string model;
    for (int i = 0; i < count; ++i) model += "100 SEIZE CLERK\r\n";
    return model;
}

// More than a block of the old model, so the pass has read whole blocks before it waits.
const std::string firstPart = statements(20000);
// A few lines, which one read takes whole.
const std::string laterPart = statements(10);

class BreakInThePass : public TmuxRun {
protected:
    void SetUp() override {
        TmuxRun::SetUp();
        if (IsSkipped()) return;
        fs::remove(directory.path() / "OLD.GPS");
        ASSERT_EQ(mkfifo((directory.path() / "OLD.GPS").c_str(), 0600), 0);
        // Not handed on to the pane, or the fifo would never end.
        writer = open((directory.path() / "OLD.GPS").c_str(), O_RDWR | O_CLOEXEC);  // Linux opens a fifo both ways
        ASSERT_GE(writer, 0);
        ASSERT_GE(fcntl(writer, F_SETPIPE_SZ, 1024 * 1024), static_cast<int>(firstPart.size()));
    }
    void TearDown() override {
        if (writer >= 0) close(writer);
    }

    void feed(const std::string& bytes) {
        ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        fed += bytes;
    }

    // The dialogue up to the pass, which has taken all that was fed and waits for more.
    std::unique_ptr<TmuxPane> startThePass() {
        auto pane = startPane();
        answerFileSpecs(*pane, "OLD.GPS");
        EXPECT_TRUE(pane->waitForText("STARTING LINE NUMBER: "));
        feed(firstPart);
        answer(*pane, "10", "LINE NUMBER INCREMENT: ");
        answer(*pane, "10", "Renumbering the Line Numbers...");
        EXPECT_TRUE(pane->waitFor([&] {
            int unread = -1;
            return ioctl(writer, FIONREAD, &unread) == 0 && unread == 0;
        }));
        return pane;
    }

    // Feeds a few lines at a time until the break shows: the pass looks at the keyboard
    // between blocks, so it sees the key once it has read again after the key came.
    bool feedUntilTheBreakShows(const TmuxPane& pane) {
        for (int round = 0; round < 20; ++round) {
            feed(laterPart);
            if (pane.waitFor([&] { return pane.rowHolding("Hit any key to return to system") != 0; })) return true;
        }
        return false;
    }

    // What the batch form makes of all that was fed: the lines a run that stops in the pass
    // has written, since every line fed before the break went through it.
    std::string renumberedFed() {
        writeFileBytes(directory.path() / "FED.GPS", fed);
        const std::string command = "cd '" + directory.path().string() + "' && '" + binary.string() +
                                    "' -q FED.GPS FEDNEW.GPS > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        const std::string renumbered = readFileBytes(directory.path() / "FEDNEW.GPS");
        fs::remove(directory.path() / "FED.GPS");
        fs::remove(directory.path() / "FEDNEW.GPS");
        return renumbered;
    }

    void breakAndCheckTheEnd(const TmuxPane& pane) {
        pane.typeText("xy");
        pane.pressKeys("C-c");
        std::this_thread::sleep_for(200ms);  // the keys reach the terminal before the next read
        ASSERT_TRUE(feedUntilTheBreakShows(pane)) << pane.tmux("capture-pane -p -t 0");
        const auto screen = pane.screen();
        EXPECT_EQ(screen[5], row(20, "Renumbering the Line Numbers..."));
        EXPECT_EQ(screen[6], "");
        EXPECT_EQ(screen[7], "*Break*");  // where the cursor stood, the keys before it not shown
        EXPECT_EQ(screen[8], "Hit any key to return to system");
        EXPECT_EQ(pane.nonBlankRows(), 3) << pane.tmux("capture-pane -p -t 0");
        ASSERT_TRUE(pane.pressUntilEnd("x"));
        EXPECT_EQ(pane.exitStatus(), 130);
        EXPECT_EQ(pane.settingsAfter(), pane.settingsBefore());
        const std::set<std::string> runFiles{"NEW.GPS", "OLD.GPS", "run.sh", "pid", "status", "before.stty", "after.stty"};
        EXPECT_EQ(entriesOf(directory.path()), runFiles);  // no unfinished file left
    }

    int writer = -1;
    std::string fed;
};

TEST_F(BreakInThePass, CtrlCLeavesTheExistingNewModelByteForByte) {
    writeFileBytes(directory.path() / "NEW.GPS", precious);
    auto pane = startThePass();
    breakAndCheckTheEnd(*pane);
    EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), precious);
}

TEST_F(BreakInThePass, CtrlCLeavesANewModelTheLinesWrittenUntilThen) {
    auto pane = startThePass();
    breakAndCheckTheEnd(*pane);
    EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), renumberedFed());
}

// A file of two names is written only once the model is complete, so a break leaves it too.
TEST_F(BreakInThePass, CtrlCLeavesAFileOfTwoNamesByteForByte) {
    writeFileBytes(directory.path() / "NEW.GPS", precious);
    fs::create_hard_link(directory.path() / "NEW.GPS", directory.path() / "OTHER.GPS");
    auto pane = startThePass();
    pane->typeText("xy");
    pane->pressKeys("C-c");
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(feedUntilTheBreakShows(*pane)) << pane->tmux("capture-pane -p -t 0");
    ASSERT_TRUE(pane->pressUntilEnd("x"));
    EXPECT_EQ(pane->exitStatus(), 130);
    EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), precious);
    EXPECT_EQ(readFileBytes(directory.path() / "OTHER.GPS"), precious);
    EXPECT_EQ(fs::hard_link_count(directory.path() / "NEW.GPS"), 2u);
    for (const auto& name : entriesOf(directory.path())) EXPECT_EQ(name.find("unfinished"), std::string::npos) << name;
}

// Keys other than a break, typed while the pass runs, are the final prompt's typed-ahead keys.
TEST_F(BreakInThePass, OtherKeysAreTypedAheadForTheFinalPrompt) {
    writeFileBytes(directory.path() / "NEW.GPS", precious);
    auto pane = startThePass();
    pane->typeText("ok");
    std::this_thread::sleep_for(200ms);
    feed(laterPart);  // read after the keys came: the look between blocks takes them
    std::this_thread::sleep_for(200ms);
    close(writer);
    writer = -1;
    ASSERT_TRUE(pane->waitForText("Done. Press <Enter>. ok")) << pane->tmux("capture-pane -p -t 0");
    pane->pressKeys("Enter");
    ASSERT_TRUE(pane->waitForEnd());
    EXPECT_EQ(pane->exitStatus(), 0);
    EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), renumberedFed());
}

}  // namespace
}  // namespace renumber::testing
