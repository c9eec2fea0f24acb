#pragma once
// The real binary on a real terminal: a tmux pane on a private server, which the test types
// into and reads back row by row, and the fixtures of the terminal tests (a pane that runs the
// program and records how it ended, an interactive shell with job control).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "e2e/process_runner.h"

namespace renumber::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline const std::filesystem::path binary{RENUMBER_BINARY_PATH};

// Runs the binary ($1) in the pane, with TERM set to $2 and standard output sent to the
// file $3 when they are given, and keeps the pane open after it ends. The process id, the
// exit status and `stty -g` before and after land in files of the work directory. A Ctrl+C
// that the terminal turns into SIGINT (line mode) reaches this shell too: it goes on.
inline constexpr std::string_view runScript =
    "trap : INT\n"
    "if [ -n \"$2\" ]; then TERM=$2; export TERM; fi\n"
    "stty -g > before.stty\n"
    "sh -c 'echo $$ > pid; if [ -n \"$1\" ]; then exec \"$0\" > \"$1\"; fi; exec \"$0\"' \"$1\" \"$3\"\n"
    "echo $? > status\n"
    "stty -g > after.tmp && mv after.tmp after.stty\n"
    "exec sleep 600\n";

inline bool tmuxInstalled() {
    return std::system("command -v tmux > /dev/null 2>&1") == 0;
}

inline std::string runCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, count);
        }
        pclose(pipe);
    }
    return output;
}

inline std::string trimmedRight(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// A screen row as expected; blanks at a row's end cannot be told from empty cells.
inline std::string row(int column, const std::string& text) {
    return trimmedRight(std::string(column - 1, ' ') + text);
}

// A server of its own for every pane: a server being killed must never take a new pane with it.
inline std::string uniqueSocketName(std::string testName) {
    static int panesStarted = 0;
    for (char& c : testName) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';  // a parameter's name brings a /
    }
    return "renumber-e2e-" + std::to_string(getpid()) + "-" + testName + "-" + std::to_string(++panesStarted);
}

class TmuxPane {
public:
    TmuxPane(const fs::path& directory, const std::string& name, int columns, int rows, const std::string& term = "",
             const std::string& outputFile = "")
        : directory_(directory), socket_(uniqueSocketName(name)) {
        writeFileBytes(directory / "run.sh", runScript);
        start(columns, rows, "sh run.sh '" + binary.string() + "' '" + term + "' '" + outputFile + "'");
    }

    /// A pane of 80 x 25 that runs `command` (no double quote in it) instead of the program.
    TmuxPane(const fs::path& directory, const std::string& name, const std::string& command)
        : directory_(directory), socket_(uniqueSocketName(name)) {
        start(80, 25, command);
    }

    // The server leaves its socket behind when it is killed.
    ~TmuxPane() {
        tmux("kill-server");
        if (!socketPath_.empty()) {
            std::error_code ignored;
            fs::remove(socketPath_, ignored);
        }
    }

    std::string tmux(const std::string& arguments) const {
        return runCommand("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
    }

    /// Copies every byte the pane is sent to `name` in its directory, until stopCopying. tmux
    /// runs the copying command in its own current directory (the test's), not in the pane's.
    void copyOutputTo(const std::string& name) const {
        tmux("pipe-pane -t 0 -o 'cd \"" + directory_.string() + "\" && exec cat > " + name + "'");
    }
    void stopCopying() const { tmux("pipe-pane -t 0"); }

    void typeText(const std::string& text) const { tmux("send-keys -t 0 -l '" + text + "'"); }
    void pressKeys(const std::string& keys) const { tmux("send-keys -t 0 " + keys); }
    void sendBytes(const std::string& hex) const { tmux("send-keys -t 0 -H " + hex); }

    /// The rows of the pane, 1-based, blanks at their ends removed.
    std::vector<std::string> screen() const {
        std::vector<std::string> rows{""};
        const std::string text = tmux("capture-pane -p -t 0");
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            rows.push_back(trimmedRight(text.substr(start, end - start)));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return rows;
    }

    /// The row (1-based) holding exactly `text`, or 0.
    int rowHolding(const std::string& text) const {
        const auto rows = screen();
        for (std::size_t i = 1; i < rows.size(); ++i) {
            if (rows[i] == text) {
                return static_cast<int>(i);
            }
        }
        return 0;
    }

    std::string format(const std::string& variable) const {
        std::string value = tmux("display-message -p -t 0 '#{" + variable + "}'");
        value.erase(value.find_last_not_of("\n ") + 1);
        return value;
    }

    /// Waits up to ten seconds for `condition`; false when it never held.
    bool waitFor(const std::function<bool()>& condition) const {
        for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return condition();
    }

    /// Waits for `text` to show, blanks at its end aside (the capture drops them).
    bool waitForText(const std::string& text) const {
        const std::string shown = trimmedRight(text);
        return waitFor([&] { return tmux("capture-pane -p -t 0").find(shown) != std::string::npos; });
    }

    bool ended() const { return fs::exists(directory_ / "after.stty"); }
    bool waitForEnd() const { return waitFor([&] { return ended(); }); }

    /// Presses `key` until the run ends: keys typed during the pause before the final key
    /// wait are discarded, as they should be.
    bool pressUntilEnd(const std::string& key) const {
        return waitFor([&] {
            pressKeys(key);
            std::this_thread::sleep_for(100ms);
            return ended();
        });
    }

    /// Exactly `count` rows that are not blank.
    int nonBlankRows() const {
        const auto rows = screen();
        return static_cast<int>(std::count_if(rows.begin() + 1, rows.end(), [](const std::string& r) { return !r.empty(); }));
    }

    int exitStatus() const { return std::stoi(readFileBytes(directory_ / "status")); }
    pid_t processId() const { return std::stoi(readFileBytes(directory_ / "pid")); }
    std::string settingsBefore() const { return readFileBytes(directory_ / "before.stty"); }
    std::string settingsAfter() const { return readFileBytes(directory_ / "after.stty"); }

private:
    void start(int columns, int rows, const std::string& command) {
        tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c '" +
             directory_.string() + "' \"" + command + "\"");
        socketPath_ = format("socket_path");
    }

    fs::path directory_;
    std::string socket_;
    std::string socketPath_;
};

class TmuxRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmuxInstalled()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        writeFileBytes(directory.path() / "OLD.GPS", "100 SEIZE CLERK\r\n200 RELEASE CLERK\r\n");
    }

    std::unique_ptr<TmuxPane> startPane(int columns = 80, int rows = 25, const std::string& term = "") {
        auto pane = std::make_unique<TmuxPane>(directory.path(), testName(), columns, rows, term);
        EXPECT_TRUE(pane->waitForText("ENTER OLD FILE SPEC: ")) << pane->tmux("capture-pane -p -t 0");
        return pane;
    }

    static std::string testName() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    void answer(const TmuxPane& pane, const std::string& text, const std::string& nextPrompt) const {
        pane.typeText(text);
        pane.pressKeys("Enter");
        if (!nextPrompt.empty()) {
            ASSERT_TRUE(pane.waitForText(nextPrompt)) << pane.tmux("capture-pane -p -t 0");
        }
    }

    void answerFileSpecs(const TmuxPane& pane, const std::string& oldSpec) const {
        answer(pane, oldSpec, "ENTER NEW FILE SPEC: ");
        answer(pane, "NEW.GPS", "");
    }

    // From the starting number on: 10 and 10, Enter at the end; a normal end that leaves the
    // terminal's settings as they were.
    void finishRunNormally(const TmuxPane& pane) const {
        answer(pane, "10", "LINE NUMBER INCREMENT: ");
        answer(pane, "10", "Done. Press <Enter>.");
        pane.pressKeys("Enter");
        ASSERT_TRUE(pane.waitForEnd()) << pane.tmux("capture-pane -p -t 0");
        EXPECT_EQ(pane.exitStatus(), 0);
        EXPECT_EQ(pane.settingsAfter(), pane.settingsBefore());
    }

    ScratchDirectory directory;
};


// An interactive shell with job control in the pane, as a user has it; the program runs as its
// foreground job and writes its process id to the file pid.
class TmuxShell : public TmuxRun {
protected:
    void SetUp() override {
        TmuxRun::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (std::system("command -v bash > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "bash is not installed";
        }
        pane = std::make_unique<TmuxPane>(directory.path(), testName(),
                                          "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i");
        ASSERT_TRUE(pane->waitFor([&] { return pane->screen()[1] == "$"; })) << pane->tmux("capture-pane -p -t 0");
    }

    // Types a command line for the shell and waits for the file it writes.
    void runAndWaitForFile(const std::string& commandLine, const std::string& file) const {
        fs::remove(directory.path() / file);
        pane->typeText(commandLine);
        pane->pressKeys("Enter");
        ASSERT_TRUE(pane->waitFor([&] { return fs::exists(directory.path() / file); }))
            << pane->tmux("capture-pane -p -t 0");
    }

    void startProgram() const {
        runAndWaitForFile("stty -g > before.stty", "before.stty");
        runAndWaitForFile("sh -c \"echo \\$\\$ > pid.tmp && mv pid.tmp pid && exec " + binary.string() + "\"", "pid");
        ASSERT_TRUE(pane->waitForText("ENTER OLD FILE SPEC: ")) << pane->tmux("capture-pane -p -t 0");
        ASSERT_TRUE(pane->waitFor([&] { return pane->format("scroll_region_lower") == "23"; }));
    }

    // The state letter of the program in /proc (T when stopped), or "" when it is gone.
    std::string processState() const {
        std::string stat;
        try {
            std::ifstream file("/proc/" + std::to_string(pane->processId()) + "/stat");
            stat.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            return "";  // the process ended while its file was read
        }
        const std::size_t close = stat.rfind(')');
        return close == std::string::npos || close + 2 >= stat.size() ? "" : stat.substr(close + 2, 1);
    }

    // The rest of the run after the old file spec: the exit status as the shell saw it, and
    // the terminal's settings after it, compared with those before.
    void finishTheRun() const {
        answer(*pane, "NEW.GPS", "STARTING LINE NUMBER: ");
        answer(*pane, "10", "LINE NUMBER INCREMENT: ");
        answer(*pane, "10", "Done. Press <Enter>.");
        const auto screen = pane->screen();
        EXPECT_EQ(screen[5], row(20, "Renumbering the Line Numbers..."));
        EXPECT_EQ(screen[8], "Reminders:");
        EXPECT_EQ(screen[10], "Please Set the ZELTRAN Compatibility Setting.");
        EXPECT_EQ(screen[12], "Done. Press <Enter>.");
        EXPECT_EQ(pane->nonBlankRows(), 4) << pane->tmux("capture-pane -p -t 0");
        pane->pressKeys("Enter");
        ASSERT_TRUE(pane->waitFor([&] { return processState().empty(); }));
        runAndWaitForFile("echo $? > status.tmp && mv status.tmp status", "status");
        runAndWaitForFile("stty -g > after.tmp && mv after.tmp after.stty", "after.stty");
        EXPECT_EQ(pane->exitStatus(), 0);
        EXPECT_EQ(pane->settingsAfter(), pane->settingsBefore());
        EXPECT_EQ(pane->format("scroll_region_lower"), "24");
        EXPECT_EQ(readFileBytes(directory.path() / "NEW.GPS"), "10 SEIZE CLERK\r\n20 RELEASE CLERK\r\n");
    }

    std::unique_ptr<TmuxPane> pane;
};

}  // namespace renumber::testing
