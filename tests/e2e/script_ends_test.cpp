// Scripts as users write them, through the real binary: answer files without the final empty
// line, without the last line end, or beginning with a UTF-8 byte-order mark, from a file, a
// pipe and a here-document; and a standard output that cannot be written to: a full device,
// a closed descriptor, a reader that has gone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process_runner.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;

const fs::path binary{RENUMBER_BINARY_PATH};
const std::string mark = "\xEF\xBB\xBF";
const std::string oldModel = "A\r\nB\r\n";

// The transcript of a whole run on a model without reminders, from the two empty lines to the
// line end after the final prompt's answer.
std::string transcript(const std::string& oldSpec, const std::string& newSpec, const std::string& start,
                       const std::string& increment, const std::string& finalAnswer = "") {
    return "\r\n\r\nENTER OLD FILE SPEC: " + oldSpec + "\r\nENTER NEW FILE SPEC: " + newSpec +
           "\r\nSTARTING LINE NUMBER: " + start + "\r\nLINE NUMBER INCREMENT: " + increment +
           "\r\nRenumbering the Line Numbers...   \r\n\r\n\r\nReminders:\r\n\r\n"
           "Please Set the ZELTRAN Compatibility Setting.\r\n\r\nDone. Press <Enter>. " + finalAnswer + "\r\n";
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

void runShell(const fs::path& dir, const std::string& command) {
    const std::string line = "cd " + quoted(dir) + " && " + command;
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

// ---- The shapes of an answer file ----

struct ScriptShape {
    const char* name;
    std::string input;
    int status;
    std::string output;  // the whole transcript; for a failure, all before the report
    std::string report;  // the message the run stops with, or "" for a run that goes through
    std::string newModel;  // when the run goes through
};

void PrintTo(const ScriptShape& shape, std::ostream* out) {
    *out << shape.name;
}

const std::string beforeNumbers = "\r\n\r\nENTER OLD FILE SPEC: OLD.GPS\r\nENTER NEW FILE SPEC: ";

const ScriptShape scriptShapes[] = {
    {"WithTheFinalEmptyLine", "OLD.GPS\nNEW.GPS\n10\n10\n\n", 0, transcript("OLD.GPS", "NEW.GPS", "10", "10"), "",
     "10 A\r\n20 B\r\n"},
    {"NoFinalEmptyLine", "OLD.GPS\nNEW.GPS\n10\n10\n", 0, transcript("OLD.GPS", "NEW.GPS", "10", "10"), "",
     "10 A\r\n20 B\r\n"},
    {"NoFinalEmptyLineCrLf", "OLD.GPS\r\nNEW.GPS\r\n10\r\n5\r\n", 0, transcript("OLD.GPS", "NEW.GPS", "10", "5"), "",
     "10 A\r\n15 B\r\n"},
    {"LastAnswerWithoutLineEnd", "OLD.GPS\nNEW.GPS\n10\n5", 0, transcript("OLD.GPS", "NEW.GPS", "10", "5"), "",
     "10 A\r\n15 B\r\n"},
    {"FinalAnswerWithoutLineEnd", "OLD.GPS\rNEW.GPS\r1\r1\rok", 0, transcript("OLD.GPS", "NEW.GPS", "1", "1", "ok"),
     "", "1 A\r\n2 B\r\n"},
    {"MarkAtTheStart", mark + "OLD.GPS\r\nNEW.GPS\r\n10\r\n10\r\n\r\n", 0, transcript("OLD.GPS", "NEW.GPS", "10", "10"),
     "", "10 A\r\n20 B\r\n"},
    {"MarkAndNoFinalEmptyLine", mark + "OLD.GPS\nNEW.GPS\n10\n10\n", 0, transcript("OLD.GPS", "NEW.GPS", "10", "10"),
     "", "10 A\r\n20 B\r\n"},
    {"MarkAtTheSecondAnswer", "OLD.GPS\n" + mark + "NEW.GPS\n10\n10\n", 1,
     beforeNumbers + mark + "NEW.GPS\r\n", "Bad file name", ""},
    {"MarkInsideAnAnswer", "O" + mark + "LD.GPS\nNEW.GPS\n10\n10\n", 1,
     "\r\n\r\nENTER OLD FILE SPEC: O" + mark + "LD.GPS\r\nENTER NEW FILE SPEC: NEW.GPS\r\n", "Bad file name", ""},
    {"PartialMarkAtTheStart", "\xEF\xBBOLD.GPS\nNEW.GPS\n10\n10\n", 1,
     "\r\n\r\nENTER OLD FILE SPEC: \xEF\xBBOLD.GPS\r\nENTER NEW FILE SPEC: NEW.GPS\r\n", "Bad file name", ""},
    {"EndAtTheIncrement", "OLD.GPS\nNEW.GPS\n10\n", 1,
     beforeNumbers + "NEW.GPS\r\nSTARTING LINE NUMBER: 10\r\nLINE NUMBER INCREMENT: ", "Input past end of file", ""},
    {"MarkAlone", mark, 1, "\r\n\r\nENTER OLD FILE SPEC: ", "Input past end of file", ""},
};

enum class Source { File, Pipe, HereDocument };

const char* sourceName(Source source) {
    return source == Source::File ? "File" : source == Source::Pipe ? "Pipe" : "HereDocument";
}

void PrintTo(Source source, std::ostream* out) {
    *out << sourceName(source);
}

class ScriptShapeRun : public ::testing::TestWithParam<std::tuple<ScriptShape, Source>> {};

TEST_P(ScriptShapeRun, GivesTheStatusTheTranscriptAndTheNewModel) {
    const auto& [shape, source] = GetParam();
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    writeFileBytes(dir.path() / "answers", shape.input);
    const std::string run = "{ " + quoted(binary) + " > out; echo $? > status; }";
    writeFileBytes(dir.path() / "here.sh", run + " <<'END'\n" + shape.input + "END\n");
    runShell(dir.path(), source == Source::File   ? run + " < answers"
                         : source == Source::Pipe ? "cat answers | " + run
                                                  : "sh here.sh");
    EXPECT_EQ(readFileBytes(dir.path() / "status"), std::to_string(shape.status) + "\n");
    const std::string output = readFileBytes(dir.path() / "out");
    if (shape.report.empty()) {
        EXPECT_EQ(output, shape.output);
        EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), shape.newModel);
    } else {
        EXPECT_TRUE(output.starts_with(shape.output + "\r\n" + shape.report + " in module ")) << output;
        EXPECT_TRUE(endsWithReport(output, shape.report)) << output;
    }
    if (shape.report == "Bad file name") {
        EXPECT_FALSE(fs::exists(dir.path() / "NEW.GPS"));
    }
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), oldModel);
}

// Every shape from a file and from a pipe; from a here-document the shapes that end in a line
// feed, as a here-document always does.
std::vector<std::tuple<ScriptShape, Source>> shapeRuns() {
    std::vector<std::tuple<ScriptShape, Source>> runs;
    for (const ScriptShape& shape : scriptShapes) {
        runs.emplace_back(shape, Source::File);
        runs.emplace_back(shape, Source::Pipe);
        if (shape.input.ends_with('\n')) runs.emplace_back(shape, Source::HereDocument);
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(
    ShapesAndSources, ScriptShapeRun, ::testing::ValuesIn(shapeRuns()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + sourceName(std::get<1>(info.param));
    });

// `{ renumber; renumber; cat; } < answers`: the mark is skipped without reading past it, and each
// run still takes its own answers and nothing more.
TEST(ScriptEnds, RunsThatShareTheInputTakeExactlyTheirOwnAnswers) {
    struct Case {
        const char* name;
        std::string secondRun;  // the answers after the first run's
        std::string increment;  // the second run's
        std::string rest;
    };
    const Case cases[] = {
        {"BytesLeftForTheNextCommand", "OLD2.GPS\r\nNEW2.GPS\r\n100\r\n5\r\n\r\nLEFT\r\n", "5", "LEFT\r\n"},
        {"SecondRunEndsTheInput", "OLD2.GPS\nNEW2.GPS\n100\n7", "7", ""},
    };
    for (const Case& c : cases) {
        for (const bool piped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (piped ? " piped" : " from a file"));
            ScratchDirectory dir;
            writeFileBytes(dir.path() / "OLD1.GPS", oldModel);
            writeFileBytes(dir.path() / "OLD2.GPS", "X\nY\n");
            writeFileBytes(dir.path() / "answers", mark + "OLD1.GPS\r\nNEW1.GPS\r\n10\r\n10\r\n\r\n" + c.secondRun);
            const std::string runs = "{ " + quoted(binary) + " > t1; echo $? > s1; " + quoted(binary) +
                                     " > t2; echo $? > s2; cat > rest; }";
            runShell(dir.path(), piped ? "cat answers | " + runs : runs + " < answers");
            EXPECT_EQ(readFileBytes(dir.path() / "s1"), "0\n");
            EXPECT_EQ(readFileBytes(dir.path() / "s2"), "0\n");
            EXPECT_EQ(readFileBytes(dir.path() / "t1"), transcript("OLD1.GPS", "NEW1.GPS", "10", "10"));
            EXPECT_EQ(readFileBytes(dir.path() / "t2"), transcript("OLD2.GPS", "NEW2.GPS", "100", c.increment));
            EXPECT_EQ(readFileBytes(dir.path() / "rest"), c.rest);
            EXPECT_EQ(readFileBytes(dir.path() / "NEW1.GPS"), "10 A\r\n20 B\r\n");
            const int step = std::stoi(c.increment);
            EXPECT_EQ(readFileBytes(dir.path() / "NEW2.GPS"),
                      "100 X\r\n" + std::to_string(100 + step) + " Y\r\n");
        }
    }
}

// A writer that sends the mark a byte or two at a time, and keeps the pipe open after the last
// answer: the mark is still skipped, and nothing past the answers is waited for.
TEST(ScriptEnds, AMarkThatArrivesInPiecesIsSkippedAllTheSame) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    const auto result = runProcessInPieces(binary, dir.path(), {"\xEF", "\xBB", "\xBFOLD.GPS\r", "NEW.GPS\r10\r10\r\r"},
                                           std::chrono::milliseconds(150), std::chrono::seconds(10));
    EXPECT_FALSE(result.killedAtTimeLimit);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, transcript("OLD.GPS", "NEW.GPS", "10", "10"));
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n20 B\r\n");
}

// The same mark typed at a terminal that edits its own lines (TERM=dumb) is part of the answer:
// the pane is a pseudo-terminal of the test's own, the process its child by id.
TEST(ScriptEnds, AMarkTypedAtATerminalIsPartOfTheAnswer) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminalName = ::ptsname(master);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int terminal = ::open(terminalName.c_str(), O_RDWR);  // the controlling terminal
        if (terminal < 0 || ::chdir(dir.path().c_str()) != 0) _exit(127);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal, fd);
        ::setenv("TERM", "dumb", 1);
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) ::signal(signalNumber, SIG_DFL);
        ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    std::string screen;
    // Reads what the terminal shows until `text` is there, for at most ten seconds.
    const auto waitFor = [&](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (screen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{master, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            char block[1024];
            const ssize_t n = ::read(master, block, sizeof block);
            if (n <= 0) break;  // the terminal's last user has gone
            screen.append(block, static_cast<std::size_t>(n));
        }
        return screen.find(text) != std::string::npos;
    };
    const auto type = [&](const std::string& line) {
        EXPECT_EQ(::write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    };
    EXPECT_TRUE(waitFor("ENTER OLD FILE SPEC: ")) << screen;
    type(mark + "OLD.GPS\n");
    EXPECT_TRUE(waitFor("ENTER NEW FILE SPEC: ")) << screen;
    type("NEW.GPS\n");
    EXPECT_TRUE(waitFor("Hit any key to return to system")) << screen;
    EXPECT_NE(screen.find("Bad file name in module "), std::string::npos) << screen;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past the pause that drops typed-ahead keys
    type("\n");
    waitFor("never shown");  // until the run ends and the terminal hangs up, or ten seconds
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 100 && (ended = ::waitpid(pid, &status, WNOHANG)) == 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended != pid) {
        ADD_FAILURE() << "the run did not end: " << screen;
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_FALSE(fs::exists(dir.path() / "NEW.GPS"));
}

// ---- Standard output that cannot be written ----

enum class Output { File, FullDevice, Closed, ReaderGone };

// Opens the descriptor that stands for `output`; -1 for a closed one.
int openOutput(Output output, const fs::path& dir) {
    switch (output) {
        case Output::File: return ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        case Output::FullDevice: return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        case Output::Closed: return -1;
        case Output::ReaderGone: {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
            ::close(ends[0]);
            return ends[1];
        }
    }
    return -1;
}

struct Launch {
    std::vector<std::string> arguments;
    int input = -1;              // the child's standard input; -1 closed
    int output = -1;             // its standard output; -1 closed
    bool errorClosed = false;    // standard error closed too, else read back
    std::function<void(pid_t)> whileRunning;
};

struct Ended {
    int status = -1;
    std::string standardError;
};

// Moves `fd` out of the way of 0, 1 and 2 (or leaves -1).
int aboveStandardDescriptors(int fd) {
    return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD, 10);
}

// Starts the binary in `dir` with the descriptors of `launch` as 0, 1 and 2 and every signal as
// a plain shell leaves it, and waits for it, its process found by the id fork gave.
Ended launchAndWait(const fs::path& dir, const Launch& launch) {
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return {};
    std::vector<const char*> argv{binary.c_str()};
    for (const std::string& argument : launch.arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int sources[3] = {aboveStandardDescriptors(launch.input), aboveStandardDescriptors(launch.output),
                                launch.errorClosed ? -1 : aboveStandardDescriptors(errorPipe[1])};
        for (int fd = 0; fd <= 2; ++fd) {
            if (sources[fd] < 0) {
                ::close(fd);
            } else if (::dup2(sources[fd], fd) != fd) {
                _exit(126);
            }
        }
        if (::chdir(dir.c_str()) != 0) _exit(127);
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) ::signal(signalNumber, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(binary.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    ::close(errorPipe[1]);
    if (pid < 0) {
        ::close(errorPipe[0]);
        return {};
    }
    if (launch.whileRunning) launch.whileRunning(pid);
    Ended ended;
    char block[4096];
    for (ssize_t n; (n = ::read(errorPipe[0], block, sizeof block)) != 0;) {
        if (n > 0) {
            ended.standardError.append(block, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(errorPipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ended;
}

// A model of many lines, so the output goes on failing while most of the pass is still ahead.
std::string bigModel() {
    std::string model;
    for (int i = 0; i < 20000; ++i) model += "SEIZE " + std::to_string(i) + "\n";
    return model;
}

std::string bigModelRenumbered() {
    std::string model;
    for (int i = 0; i < 20000; ++i) model += std::to_string(i + 1) + " SEIZE " + std::to_string(i) + "\r\n";
    return model;
}

struct WriteErrorCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    Output output;
    int status;
    std::string error;  // the text after "write error: ", or "" for none
    bool errorClosed = false;
};

void PrintTo(const WriteErrorCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string wholeRun = "OLD.GPS\nNEW.GPS\n1\n1\n\n";

const WriteErrorCase writeErrorCases[] = {
    {"DialogueToAFile", {}, wholeRun, Output::File, 0, ""},
    {"DialogueToAFullDevice", {}, wholeRun, Output::FullDevice, 1, "No space left on device"},
    {"DialogueToAClosedOutput", {}, wholeRun, Output::Closed, 1, "Bad file descriptor"},
    {"DialogueToAReaderThatHasGone", {}, wholeRun, Output::ReaderGone, 1, "Broken pipe"},
    {"EveryStandardDescriptorClosedButTheInput", {}, wholeRun, Output::Closed, 1, "", true},
    {"ErrorReportKeepsItsStatus", {}, "NONE.GPS\nNEW.GPS\n1\n1\n\n", Output::FullDevice, 1, "No space left on device"},
    {"InputEndingEarlyKeepsItsStatus", {}, "OLD.GPS\nNEW.GPS\n1\n", Output::Closed, 1, "Bad file descriptor"},
    {"BreakKeepsItsStatus", {}, "OLD.GPS\nNEW.GPS\n12\x03", Output::FullDevice, 130, "No space left on device"},
    {"HelpToAFile", {"--help"}, "", Output::File, 0, ""},
    {"HelpToAFullDevice", {"--help"}, "", Output::FullDevice, 1, "No space left on device"},
    {"HelpToAClosedOutput", {"--help"}, "", Output::Closed, 1, "Bad file descriptor"},
    {"HelpToAReaderThatHasGone", {"--help"}, "", Output::ReaderGone, 1, "Broken pipe"},
    {"VersionToAFullDevice", {"--version"}, "", Output::FullDevice, 1, "No space left on device"},
    {"VersionToAClosedOutput", {"--version"}, "", Output::Closed, 1, "Bad file descriptor"},
    {"VersionToAReaderThatHasGone", {"--version"}, "", Output::ReaderGone, 1, "Broken pipe"},
};

class WriteErrorRun : public ::testing::TestWithParam<WriteErrorCase> {};

TEST_P(WriteErrorRun, IsToldOnceAtTheEndAndTheNewModelIsWholeAllTheSame) {
    const WriteErrorCase& c = GetParam();
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", bigModel());
    writeFileBytes(dir.path() / "answers", c.input);
    Launch launch;
    launch.arguments = c.arguments;
    launch.input = ::open((dir.path() / "answers").c_str(), O_RDONLY | O_CLOEXEC);
    launch.output = openOutput(c.output, dir.path());
    launch.errorClosed = c.errorClosed;
    ASSERT_GE(launch.input, 0);
    ASSERT_TRUE(launch.output >= 0 || c.output == Output::Closed);
    const Ended ended = launchAndWait(dir.path(), launch);
    ::close(launch.input);
    if (launch.output >= 0) ::close(launch.output);
    EXPECT_EQ(ended.status, c.status);
    EXPECT_EQ(ended.standardError, c.error.empty() ? "" : "renumber: write error: " + c.error + "\n");
    if (c.arguments.empty() && c.input == wholeRun) {
        // Nothing of the dialogue or of the error line has found its way into the model.
        EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), bigModelRenumbered());
    }
    if (!c.arguments.empty()) {
        EXPECT_FALSE(fs::exists(dir.path() / "NEW.GPS"));
    }
    if (c.output == Output::File && c.input == wholeRun) {
        EXPECT_EQ(readFileBytes(dir.path() / "out"), transcript("OLD.GPS", "NEW.GPS", "1", "1"));
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteErrorRun, ::testing::ValuesIn(writeErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptEnds, ASignalKeepsItsStatusWhenTheOutputFailedToo) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    const std::string answersSoFar = "OLD.GPS\rNEW.GPS\r1";
    ASSERT_EQ(::write(input[1], answersSoFar.data(), answersSoFar.size()), static_cast<ssize_t>(answersSoFar.size()));
    Launch launch;
    launch.input = input[0];
    launch.output = openOutput(Output::FullDevice, dir.path());
    launch.whileRunning = [](pid_t pid) {
        // The input stays open: the run waits for the rest of the number when the signal comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ::kill(pid, SIGTERM);
    };
    const Ended ended = launchAndWait(dir.path(), launch);
    ::close(input[0]);
    ::close(input[1]);
    ::close(launch.output);
    EXPECT_EQ(ended.status, 128 + SIGTERM);
    EXPECT_EQ(ended.standardError, "renumber: write error: No space left on device\n");
}

}  // namespace
}  // namespace renumber::testing
