// The real binary and an existing new model file: every way a run can stop leaves the file
// byte for byte as it was and no other file in the directory; without an existing file the
// run leaves what it wrote, as it always has; a complete run replaces the file, keeping its
// permission bits and a symbolic link to it. And the names of deep directories.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process_runner.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path binary{RENUMBER_BINARY_PATH};
const std::string precious = "* the model of last week\r\n10 GENERATE 5\r\n20 TERMINATE 1\r\n";
const std::string smallModel = "100 GENERATE 5\r\n200 TERMINATE 1\r\n";
const std::string smallModelRenumbered = "10 GENERATE 5\r\n20 TERMINATE 1\r\n";

// ---- Every way a run of pipes can stop ----

struct StopCase {
    const char* name;
    std::function<ProcessResult(const fs::path&)> run;  // in a directory that holds OLD.GPS or its fifo
    int exitStatus;
    std::string outputEnd;  // the report line's message, or the end of the output after a signal
    std::function<std::string()> newModelWithoutExisting;
    bool signalEnds = false;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

ProcessResult runWithAnswers(const fs::path& dir, const std::string& input) {
    return runProcess(binary, dir, input);
}

// The old model is a pipe that has given the whole large model and stays open: the pass waits
// for more when the signal comes, with blocks of the new model already written.
ProcessResult runSignalledInThePass(const fs::path& dir, int signalNumber) {
    const fs::path oldModel = dir / "OLD.GPS";
    fs::remove(oldModel);
    EXPECT_EQ(mkfifo(oldModel.c_str(), 0600), 0);
    const int writer = open(oldModel.c_str(), O_RDWR);  // Linux opens a fifo both ways at once
    const std::string model = largeCommentModel();
    // The whole model fits, so this write does not wait; without the room it would wait for ever.
    if (fcntl(writer, F_SETPIPE_SZ, 1024 * 1024) < static_cast<int>(model.size())) {
        ADD_FAILURE() << "a pipe cannot hold the model here";
        close(writer);
        return {};
    }
    EXPECT_EQ(write(writer, model.data(), model.size()), static_cast<ssize_t>(model.size()));
    auto result = runProcessAndSignal(binary, dir, answers({"OLD.GPS", "NEW.GPS", "10", "10"}), signalNumber, 500ms);
    close(writer);
    fs::remove(oldModel);
    writeFileBytes(oldModel, model);  // so the directory holds what it holds in the other cases
    return result;
}

// The run may write only 300 KiB into a file: the medium is full there. The limit is the
// test's own while the run starts, and the run inherits it.
ProcessResult runWithFullDisk(const fs::path& dir) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 300 * 1024;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);  // the test's own writes fail instead
    setrlimit(RLIMIT_FSIZE, &limit);
    auto result = runWithAnswers(dir, answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return result;
}

const std::string tooLongLine = "*" + std::string(32767, 'L') + "\r\n";

std::vector<StopCase> stopCases() {
    return {
        {"EndOfInputAtANumber",
         [](const fs::path& dir) { return runWithAnswers(dir, "OLD.GPS\rNEW.GPS\r10\r"); }, 1,
         "Input past end of file", [] { return std::string{}; }},
        {"LineTooLongInThePass",
         [](const fs::path& dir) {
             writeFileBytes(dir / "OLD.GPS", largeCommentModel() + tooLongLine + smallModel);
             return runWithAnswers(dir, answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
         },
         1, "Illegal function call", largeCommentModel},
        {"FullDisk", runWithFullDisk, 1, "Disk full", [] { return largeCommentModel().substr(0, 300 * 1024); }},
        {"SigtermInThePass", [](const fs::path& dir) { return runSignalledInThePass(dir, SIGTERM); }, 128 + SIGTERM,
         "Renumbering the Line Numbers...   \r\n\r\n*Break*", largeCommentModel, true},
        {"SighupInThePass", [](const fs::path& dir) { return runSignalledInThePass(dir, SIGHUP); }, 128 + SIGHUP,
         "Renumbering the Line Numbers...   \r\n\r\n*Break*", largeCommentModel, true},
        {"BreakAtANumber", [](const fs::path& dir) { return runWithAnswers(dir, "OLD.GPS\rNEW.GPS\r12\x03"); }, 130,
         "STARTING LINE NUMBER: *Break*", [] { return std::string{}; }, true},
    };
}

class StoppedRun : public ::testing::TestWithParam<StopCase> {
protected:
    void SetUp() override { writeFileBytes(dir.path() / "OLD.GPS", largeCommentModel()); }

    void runAndCheckTheEnd() {
        const StopCase& c = GetParam();
        const ProcessResult result = c.run(dir.path());
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        if (c.signalEnds) {
            EXPECT_TRUE(result.standardOutput.ends_with(c.outputEnd)) << result.standardOutput.substr(0, 2000);
        } else {
            EXPECT_TRUE(endsWithReport(result.standardOutput, c.outputEnd)) << result.standardOutput.substr(0, 2000);
        }
        EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"NEW.GPS", "OLD.GPS"}));
    }

    ScratchDirectory dir;
};

TEST_P(StoppedRun, ExistingNewModelIsUnchanged) {
    writeFileBytes(dir.path() / "NEW.GPS", precious);
    runAndCheckTheEnd();
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), precious);
}

TEST_P(StoppedRun, NewModelWithoutAnExistingFileKeepsWhatWasWritten) {
    runAndCheckTheEnd();
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), GetParam().newModelWithoutExisting());
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedRun, ::testing::ValuesIn(stopCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Ctrl+C on a real terminal ----

std::string shellOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

// The binary in a pane of its own server; the exit status lands in the file "status".
class Pane {
public:
    explicit Pane(const fs::path& directory)
        : directory_(directory), socket_("renumber-replace-" + std::to_string(getpid())) {
        tmux("new-session -d -x 80 -y 25 -c '" + directory.string() + "' \"sh -c '" + binary.string() +
             "; echo \\$? > status; sleep 600'\"");
    }
    ~Pane() { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) const {
        return shellOutput("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
    }
    void type(const std::string& text) const { tmux("send-keys -t 0 -l '" + text + "'"); }
    void press(const std::string& keys) const { tmux("send-keys -t 0 " + keys); }
    bool waitFor(const std::function<bool()>& condition) const {
        for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
            if (condition()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return condition();
    }
    // The capture drops the blanks at the ends of rows.
    bool shows(std::string text) const {
        text.erase(text.find_last_not_of(' ') + 1);
        return waitFor([&] { return tmux("capture-pane -p -t 0").find(text) != std::string::npos; });
    }
    bool ended() const { return fs::exists(directory_ / "status"); }

private:
    fs::path directory_;
    std::string socket_;
};

TEST(BreakOnATerminal, CtrlCAtANumberLeavesTheExistingNewModelUnchanged) {
    if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", smallModel);
    writeFileBytes(dir.path() / "NEW.GPS", precious);
    {
        const Pane pane{dir.path()};
        ASSERT_TRUE(pane.shows("ENTER OLD FILE SPEC: "));
        pane.type("OLD.GPS");
        pane.press("Enter");
        ASSERT_TRUE(pane.shows("ENTER NEW FILE SPEC: "));
        pane.type("NEW.GPS");
        pane.press("Enter");
        ASSERT_TRUE(pane.shows("STARTING LINE NUMBER: "));
        pane.type("12");
        pane.press("C-c");
        ASSERT_TRUE(pane.shows("Hit any key to return to system")) << pane.tmux("capture-pane -p -t 0");
        // Keys typed before the final key wait are discarded, so one is pressed until it ends.
        ASSERT_TRUE(pane.waitFor([&] {
            pane.press("x");
            std::this_thread::sleep_for(100ms);
            return pane.ended();
        }));
    }
    EXPECT_EQ(readFileBytes(dir.path() / "status"), "130\n");
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), precious);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"NEW.GPS", "OLD.GPS", "status"}));
}

// ---- A complete run ----

TEST(CompleteRun, ReplacesTheFileAndKeepsItsPermissionBits) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", smallModel);
    writeFileBytes(dir.path() / "NEW.GPS", precious);
    fs::permissions(dir.path() / "NEW.GPS", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), smallModelRenumbered);
    EXPECT_EQ(fs::status(dir.path() / "NEW.GPS").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"NEW.GPS", "OLD.GPS"}));
}

TEST(CompleteRun, ThroughASymbolicLinkReplacesTheFileItLeadsToAndKeepsTheLink) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", smallModel);
    fs::create_directory(dir.path() / "kept");
    writeFileBytes(dir.path() / "kept" / "MODEL.GPS", precious);
    fs::create_symlink("kept/MODEL.GPS", dir.path() / "NEW.GPS");
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "NEW.GPS"));
    EXPECT_EQ(readFileBytes(dir.path() / "kept" / "MODEL.GPS"), smallModelRenumbered);
    EXPECT_EQ(entriesOf(dir.path() / "kept"), std::set<std::string>{"MODEL.GPS"});
}

// A link that leads to no file yet: the run creates the file, as writing through it would.
TEST(CompleteRun, SymbolicLinkToAMissingFileGetsTheFile) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", smallModel);
    fs::create_symlink("MISSING.GPS", dir.path() / "NEW.GPS");
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "NEW.GPS"));
    EXPECT_EQ(readFileBytes(dir.path() / "MISSING.GPS"), smallModelRenumbered);
}

// A file of two names cannot be replaced without parting them: it is written in place, and a
// run that stops at the numbers has not touched it.
TEST(InPlace, FileOfTwoNamesIsWrittenInPlaceAndNotCutByARunThatStops) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", smallModel);
    writeFileBytes(dir.path() / "NEW.GPS", precious);
    fs::create_hard_link(dir.path() / "NEW.GPS", dir.path() / "SHARED.GPS");
    const auto stopped = runProcess(binary, dir.path(), "OLD.GPS\rNEW.GPS\r10\r");
    EXPECT_EQ(stopped.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(stopped.standardOutput, "Input past end of file")) << stopped.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "SHARED.GPS"), precious);
    const auto complete = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(complete.exitStatus, 0) << complete.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "SHARED.GPS"), smallModelRenumbered);
    EXPECT_EQ(fs::hard_link_count(dir.path() / "NEW.GPS"), 2u);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"NEW.GPS", "OLD.GPS", "SHARED.GPS"}));
}

// A name of nearly the longest last part leaves no room for the unfinished file's ending: that
// file takes a shorter name beside it, and the existing one is still replaced only when whole.
TEST(CompleteRun, FileOfTheLongestNamesIsReplacedOnlyByAWholeModel) {
    ScratchDirectory dir;
    const std::string name = std::string(240, 'N') + ".GPS";
    writeFileBytes(dir.path() / "OLD.GPS", largeCommentModel() + tooLongLine + smallModel);
    writeFileBytes(dir.path() / name, precious);
    const auto stopped = runProcess(binary, dir.path(), answers({"OLD.GPS", name, "10", "10", ""}));
    EXPECT_EQ(stopped.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(stopped.standardOutput, "Illegal function call")) << stopped.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / name), precious);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{name, "OLD.GPS"}));
    writeFileBytes(dir.path() / "OLD.GPS", smallModel);
    const auto complete = runProcess(binary, dir.path(), answers({"OLD.GPS", name, "10", "10", ""}));
    EXPECT_EQ(complete.exitStatus, 0) << complete.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / name), smallModelRenumbered);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{name, "OLD.GPS"}));
}

// ---- Refusals: the report, and nothing changed or left behind ----

TEST(RefusedNewModel, ReadOnlyFileOrDirectoryIsAnAccessError) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root: permission bits do not refuse";
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", smallModel);
    writeFileBytes(dir.path() / "READONLY.GPS", precious);
    fs::permissions(dir.path() / "READONLY.GPS", fs::perms::owner_read);
    fs::create_directory(dir.path() / "locked");
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    for (const char* spec : {"READONLY.GPS", "locked/NEW.GPS"}) {
        const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", spec, "10", "10", ""}));
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(endsWithReport(result.standardOutput, "Path/File access error")) << result.standardOutput;
    }
    EXPECT_EQ(readFileBytes(dir.path() / "READONLY.GPS"), precious);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"OLD.GPS", "READONLY.GPS", "locked"}));
    EXPECT_TRUE(fs::is_empty(dir.path() / "locked"));
}

// ---- Deep directories ----

TEST(DeepDirectory, OfThreeHundredBytesTakesRelativeNames) {
    ScratchDirectory dir;
    fs::path deep = dir.path();
    while (deep.string().size() < 300) deep /= std::string(40, 'd');
    fs::create_directories(deep);
    ASSERT_GE(deep.string().size(), 300u);
    writeFileBytes(deep / "OLD.GPS", smallModel);
    writeFileBytes(deep / "NEW.GPS", precious);
    const auto result = runProcess(binary, deep, answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_EQ(readFileBytes(deep / "NEW.GPS"), smallModelRenumbered);
    EXPECT_EQ(entriesOf(deep), (std::set<std::string>{"NEW.GPS", "OLD.GPS"}));
}

// A directory deeper than one name the system takes: built, entered and removed a part at a
// time, since no call takes its whole name.
class DirectoryDeeperThanANameMayBe {
public:
    explicit DirectoryDeeperThanANameMayBe(const fs::path& top) : back_(open(".", O_RDONLY | O_DIRECTORY)) {
        EXPECT_EQ(chdir(top.c_str()), 0);
        for (std::size_t length = top.string().size(); length < 5000; length += part_.size() + 1, ++depth_) {
            EXPECT_EQ(mkdir(part_.c_str(), 0700), 0);
            EXPECT_EQ(chdir(part_.c_str()), 0);
        }
    }
    ~DirectoryDeeperThanANameMayBe() {
        for (; depth_ > 0; --depth_) {
            EXPECT_EQ(chdir(".."), 0);
            EXPECT_EQ(rmdir(part_.c_str()), 0);
        }
        EXPECT_EQ(fchdir(back_), 0);
        close(back_);
    }

private:
    const std::string part_ = std::string(200, 'd');
    int back_;
    int depth_ = 0;
};

TEST(DeepDirectory, OfFiveThousandBytesRefusesRelativeNamesAndTakesAbsoluteOnes) {
    ScratchDirectory dir;
    ScratchDirectory models;
    writeFileBytes(models.path() / "OLD.GPS", smallModel);
    writeFileBytes(models.path() / "NEW.GPS", precious);
    const DirectoryDeeperThanANameMayBe deep{dir.path()};
    // The child starts in the current directory, which only a relative name can reach.
    const auto relative = runProcess(binary, ".", answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(relative.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(relative.standardOutput, "Bad file name")) << relative.standardOutput;
    EXPECT_TRUE(fs::is_empty("."));
    const auto absolute = runProcess(
        binary, ".",
        answers({(models.path() / "OLD.GPS").string(), (models.path() / "NEW.GPS").string(), "10", "10", ""}));
    EXPECT_EQ(absolute.exitStatus, 0) << absolute.standardOutput;
    EXPECT_EQ(readFileBytes(models.path() / "NEW.GPS"), smallModelRenumbered);
    EXPECT_TRUE(fs::is_empty("."));
}

}  // namespace
}  // namespace renumber::testing
