// The batch form through the real binary: the same new model as the dialogue writes, the
// report lines, "-" both ways, every refusal and failure with its line and status, and a
// terminal that is left alone.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process_runner.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;

const fs::path binary{RENUMBER_BINARY_PATH};
const fs::path edgeModelMaker{RENUMBER_EDGE_MODEL_PATH};
const std::string compatibility = "note: Please Set the ZELTRAN Compatibility Setting.";

std::string quoted(const std::string& text) {
    return shellQuoted(text);
}

// The command runs only if the cd succeeds, and the result is true only for shell status 0. A
// command ending in an echo therefore reports the status of that echo, not of the binary before
// it.
bool runShell(const fs::path& dir, const std::string& command) {
    return std::system(("cd " + quoted(dir.string()) + " && " + command).c_str()) == 0;
}

using BatchResult = ShellResult;

// `renumber ARGUMENTS` in `dir` as the shell reads the arguments, standard input from
// `input` (a shell redirection or pipe, "< /dev/null" by default).
BatchResult runBatch(const ScratchDirectory& dir, const std::string& arguments,
                     const std::string& input = "< /dev/null") {
    return runInShell(binary, dir.path(), arguments, input);
}

// The new model the dialogue writes for the same answers.
std::string dialogueModel(const std::string& oldModel, const std::string& start, const std::string& increment) {
    // A directory of its own keeps the dialogue's NEW.GPS apart from the one the batch run writes.
    // A dialogue that fails throws, so no test compares against a missing or partial model.
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    const ProcessResult result = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", start, increment, ""}));
    if (result.exitStatus != 0) throw std::runtime_error("the dialogue failed: " + result.standardOutput);
    return readFileBytes(dir.path() / "NEW.GPS");
}

// Directory iteration has no defined order, so the names are sorted to be comparable with a fixed
// list.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Covers in a few lines a comment, old numbers followed by one or two blanks, a statement without
// a number, a line of function points and an empty line, all ending in LF alone.
const std::string readmeModel =
    "* Barber shop\n100 GENERATE 18,6\n110  QUEUE CHAIR\n TIM FUNCTION RN1,C3\n 0,0/.5,.7/1,3\n"
    "120 SEIZE BARB\n\n130 TRANSFER .25,,AWAY\n140 TERMINATE 1\n";

// Every reminder, several times, alone and together on one line, and lines that come close.
const std::string everyReminderModel =
    "* RMULT in a comment sets nothing\r\n"
    "RMULT 377,8779\r\n"
    " TIM FUNCTION RN1,C3\r\n"
    " 0,0/.5,.7/1,3\r\n"
    "V1 VARIABLE X1+5*Q2\r\n"
    "10 TRANSFER .25,,AWAY\r\n"
    "20 TRANSFER BOTH,A,B\r\n"
    "TURN FUNCTION X,D2\r\n"
    "1,2\r\n"
    "X FVARIABLE 2\r\n"
    "BV BVARIABLE 1 ; RMULT here too\r\n"
    "G FUNCTION RN2,D3 TRANSFER .5 VARIABLE RMULT\r\n"
    ".1,2/.9,3\r\n"
    "1.5 TRANSFER ,NEXT\r\n"
    "A TRANSFER ,B ;SEE 2.1\r\n"
    "rmult function variable transfer .5\r\n"
    "RMULT 1,2\r\n"
    "\r\n"
    "H FUNCTION RN3,C2\r\n"
    "0,1/1,2\r\n"
    "SEIZE X\r\n";

// The model comes from a separate generator program, run afresh on each call. A non-zero exit
// throws, so a broken generator is not taken for an empty model.
std::string edgeModel() {
    ScratchDirectory dir;
    const fs::path model = dir.path() / "EDGE.GPS";
    if (!runShell(dir.path(), quoted(edgeModelMaker.string()) + " " + quoted(model.string()) + " > /dev/null")) {
        throw std::runtime_error("make_edge_model failed");
    }
    return readFileBytes(model);
}

// ---------------------------------------------------------------------------------------------
// The same new model as the dialogue, through files and through "-" both ways.

struct SameModelCase {
    // Start and increment stay text, so that the dialogue and the command line get exactly the
    // same spelling to parse.
    const char* name;
    std::string start;
    std::string increment;
};

TEST(BatchRun, WritesTheNewModelTheDialogueWrites) {
    const std::vector<std::pair<const char*, std::string>> models = {
        {"readme", readmeModel}, {"every reminder", everyReminderModel}, {"edges", edgeModel()}};
    // The spellings cover a fraction, hexadecimal, a negative step and the change to exponent
    // form: from 9999990 in steps of 5, the third number is 10000000.
    const SameModelCase numbers[] = {{"default", "10", "10"}, {"fractions", "1.5", ".25"},
                                     {"down", "&H1F", "-3"}, {"exponent", "9999990", "5"}};
    for (const auto& [name, model] : models) {
        for (const SameModelCase& n : numbers) {
            SCOPED_TRACE(std::string(name) + ", " + n.name);
            const std::string expected = dialogueModel(model, n.start, n.increment);
            ScratchDirectory dir;
            writeFileBytes(dir.path() / "OLD.GPS", model);
            // Mixes the short and the long option form. The quotes are needed: an unquoted & in
            // &H1F would end the command and put it in the background.
            const std::string options = "-s " + quoted(n.start) + " --increment=" + quoted(n.increment) + " -q";
            const BatchResult files = runBatch(dir, options + " OLD.GPS NEW.GPS");
            EXPECT_EQ(files.status, 0) << files.standardError;
            EXPECT_EQ(files.standardError, "");
            // Compared inside EXPECT_TRUE, so a mismatch does not print two whole models.
            EXPECT_TRUE(readFileBytes(dir.path() / "NEW.GPS") == expected);
            const BatchResult fromInput = runBatch(dir, options + " - PIPED.GPS", "< OLD.GPS");
            EXPECT_EQ(fromInput.status, 0) << fromInput.standardError;
            EXPECT_TRUE(readFileBytes(dir.path() / "PIPED.GPS") == expected);
            // runBatch appends its redirections after cat, so the captured output is what came
            // through the pipe, and the recorded status is that of cat. The check of the model is
            // the byte comparison below.
            const BatchResult throughPipes = runBatch(dir, options + " - -", "< OLD.GPS 2> /dev/null | cat");
            EXPECT_EQ(throughPipes.status, 0) << throughPipes.standardError;
            EXPECT_TRUE(throughPipes.standardOutput == expected);
            EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), model);
        }
    }
}

TEST(BatchRun, TheDefaultsAreTenAndTen) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "BARBER.GPS", readmeModel);
    const BatchResult result = runBatch(dir, "BARBER.GPS BARBER2.GPS");
    EXPECT_EQ(result.status, 0);
    // Statements take 10, 20 and so on in place of their old numbers. The comment and the function
    // points get no number, the empty line disappears, and the blank before TIM stays, which gives
    // two blanks after 30.
    EXPECT_EQ(readFileBytes(dir.path() / "BARBER2.GPS"),
              "* Barber shop\r\n10 GENERATE 18,6\r\n20 QUEUE CHAIR\r\n30  TIM FUNCTION RN1,C3\r\n"
              "0,0/.5,.7/1,3\r\n40 SEIZE BARB\r\n50 TRANSFER .25,,AWAY\r\n60 TERMINATE 1\r\n");
    EXPECT_EQ(result.standardError, "");
    // Only the end is checked here, since the reminder lines for FUNCTION and TRANSFER come before
    // it.
    EXPECT_TRUE(result.standardOutput.ends_with("BARBER2.GPS: " + compatibility + "\n")) << result.standardOutput;
}

// ---------------------------------------------------------------------------------------------
// The report lines, checked against the new model's own lines.

const char* const randomMessage = "Random FUNCTION detected. See Instructions.";
const char* const transferMessage = "See Instructions for Fractional Mode TRANSFERs.";
const char* const variableMessage = "Please Fully Parenthesize Expressions.";
const char* const rmultMessage = "Please Keep RMULT seeds under 100,000,000.";

// The reminders a rewritten statement line meets, each by its own rule, in the report's order.
std::vector<std::string> remindersOf(const std::string& line) {
    // Works on the line as rewritten, so the new number shifts the positions. In "60 TURN FUNCTION
    // X,D2" the RN inside TURN stands at position 6 and does not count; in "1005 TURN FUNCTION
    // X,D2" it stands at position 8 and does.
    std::vector<std::string> met;
    // "RN" counts from position 8 of the line, counted from 1.
    if (line.find("FUNCTION") != std::string::npos && line.find("RN", 7) != std::string::npos) {
        met.push_back(randomMessage);
    }
    // The point must follow the word: "10 TRANSFER .25,,AWAY" meets the rule, while a point before
    // TRANSFER does not. A point in a trailing remark counts too, as in "TRANSFER ,B ;SEE 2.1".
    const std::size_t transfer = line.find("TRANSFER");
    if (transfer != std::string::npos && line.find('.', transfer) != std::string::npos) met.push_back(transferMessage);
    // A plain substring search, so FVARIABLE and BVARIABLE meet it as well. Case matters, and a
    // word inside a remark counts like any other.
    if (line.find("VARIABLE") != std::string::npos) met.push_back(variableMessage);
    if (line.find("RMULT") != std::string::npos) met.push_back(rmultMessage);
    return met;
}

// The report the new model calls for. Its statement lines are told by the numbers they begin
// with: the counter's whole numbers in turn, each followed by a blank.
std::string expectedReport(const std::string& newSpec, const std::string& newModel, long start, long increment,
                           const std::string& warning) {
    std::string report;
    long counter = start;
    std::uint64_t lineNumber = 0;
    for (std::size_t at = 0; at < newModel.size();) {
        const std::size_t end = newModel.find("\r\n", at);
        if (end == std::string::npos) throw std::runtime_error("a new model line without CR LF");
        const std::string line = newModel.substr(at, end - at);
        at = end + 2;
        ++lineNumber;
        if (counter >= 10000000) throw std::runtime_error("the counter went past its plain form");
        if (!line.starts_with(std::to_string(counter) + " ")) continue;
        counter += increment;
        for (const std::string& message : remindersOf(line)) {
            report += newSpec + ":" + std::to_string(lineNumber) + ": note: " + message + "\n";
        }
    }
    return report + warning + newSpec + ": " + compatibility + "\n";
}

TEST(BatchRun, EveryReminderLineNamesALineOfTheNewModelThatMeetsIt) {
    const std::vector<std::pair<const char*, std::string>> models = {
        {"readme", readmeModel}, {"every reminder", everyReminderModel}, {"edges", edgeModel()}};
    struct Numbers {
        long start;
        long increment;
    };
    // A longer number moves every later position, and with it "RN" past position 8 or not.
    for (const Numbers numbers : {Numbers{10, 10}, Numbers{1000, 1}, Numbers{1, 3}}) {
        for (const auto& [name, model] : models) {
            SCOPED_TRACE(std::string(name) + " from " + std::to_string(numbers.start));
            ScratchDirectory dir;
            writeFileBytes(dir.path() / "OLD.GPS", model);
            // The warnings the edges call for are tested on their own.
            const std::string options =
                "-w -s " + std::to_string(numbers.start) + " -i " + std::to_string(numbers.increment);
            const BatchResult toFile = runBatch(dir, options + " OLD.GPS NEW.GPS");
            EXPECT_EQ(toFile.status, 0);
            const std::string newModel = readFileBytes(dir.path() / "NEW.GPS");
            const std::string expected =
                expectedReport("NEW.GPS", newModel, numbers.start, numbers.increment, "");
            EXPECT_TRUE(toFile.standardOutput == expected)
                << toFile.standardOutput.substr(0, 2000) << "\n---- expected ----\n" << expected.substr(0, 2000);
            const BatchResult toOutput = runBatch(dir, options + " - -", "< OLD.GPS");
            EXPECT_TRUE(toOutput.standardOutput == newModel);
            EXPECT_TRUE(toOutput.standardError ==
                        expectedReport("-", newModel, numbers.start, numbers.increment, ""));
        }
    }
}

TEST(BatchRun, TheReminderLinesOfTheReadmeExample) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "BARBER.GPS", readmeModel);
    const BatchResult result = runBatch(dir, "BARBER.GPS BARBER2.GPS");
    EXPECT_EQ(result.standardOutput, "BARBER2.GPS:4: note: Random FUNCTION detected. See Instructions.\n"
                                     "BARBER2.GPS:7: note: See Instructions for Fractional Mode TRANSFERs.\n"
                                     "BARBER2.GPS: " + compatibility + "\n");
    const BatchResult quiet = runBatch(dir, "-q BARBER.GPS BARBER2.GPS");
    EXPECT_EQ(quiet.standardOutput, "");
    EXPECT_EQ(quiet.status, 0);
}

// Peak resident memory of the binary run with `arguments` in `dir`, its output thrown away.
long peakMemoryKiB(const fs::path& dir, const std::vector<std::string>& arguments) {
    // Forks by hand because wait4 gives the resource usage of this one child, which a run through
    // the shell would not.
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        // _exit and not exit: the child still carries the test program's buffers and exit
        // handlers, which must not run twice. Any status other than 0 makes the parent throw.
        if (null < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // execv takes pointers to non-const char but leaves the strings alone, hence the casts.
        // The strings belong to binary and arguments, which outlive the call, and the list must
        // end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // A run that was killed or failed gives no usable figure, so it throws instead of returning a
    // small peak that would let the comparison pass.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the run failed");
    }
    // Linux gives this value in KiB, the unit the limits in the test are written in.
    return usage.ru_maxrss;
}

TEST(BatchRun, MemoryStaysFlatForTwoMillionReminderLines) {
    ScratchDirectory dir;
    std::string model;
    // Each line is 16 bytes, so the model is 32 million bytes, and each of its lines calls for a
    // TRANSFER reminder.
    for (int i = 0; i < 2000000; ++i) model += "TRANSFER .5,A,B\n";
    writeFileBytes(dir.path() / "BIG.GPS", model);
    // Gives the model's memory back before the fork. The child starts with the resident pages of
    // this process, and on Linux they would count in its peak.
    model.clear();
    model.shrink_to_fit();
    writeFileBytes(dir.path() / "SMALL.GPS", "TRANSFER .5,A,B\n");
    // The one-line run is the baseline for what the binary needs in any case; the limit below
    // applies to the difference. Both runs write NEW.GPS, so the big one must come second for the
    // check of its last lines.
    const long small = peakMemoryKiB(dir.path(), {"SMALL.GPS", "NEW.GPS"});
    const long big = peakMemoryKiB(dir.path(), {"BIG.GPS", "NEW.GPS"});
    // Held in memory, the 2 million lines of the report alone would take 130 MB.
    EXPECT_LT(big - small, 16 * 1024) << "small model " << small << " KiB, big model " << big << " KiB";
    // The counter of the last of the 2 million lines is 20,000,000, in exponent form.
    const std::string newModel = readFileBytes(dir.path() / "NEW.GPS");
    EXPECT_TRUE(newModel.ends_with("\r\n1.999999E+07 TRANSFER .5,A,B\r\n2E+07 TRANSFER .5,A,B\r\n"));
}

// ---------------------------------------------------------------------------------------------
// Where the report goes, the line always given, --quiet, and the warning about bytes 0.

TEST(BatchRun, TheReportGoesToStandardOutputOrToStandardErrorWhenTheModelDoes) {
    struct Case {
        const char* operands;
        const char* input;
        bool modelOnStandardOutput;
        std::string reportName;
    };
    // The cons: and SCRN: rows expect the model on standard output just as "-" does, and the
    // report repeats the name as it was typed. The last row puts "--" before the operands.
    const Case cases[] = {
        {"OLD.GPS NEW.GPS", "< /dev/null", false, "NEW.GPS"},
        {"- NEW.GPS", "< OLD.GPS", false, "NEW.GPS"},
        {"OLD.GPS -", "< /dev/null", true, "-"},
        {"- -", "< OLD.GPS", true, "-"},
        {"OLD.GPS cons:", "< /dev/null", true, "cons:"},
        {"OLD.GPS SCRN:", "< /dev/null", true, "SCRN:"},
        {"-- OLD.GPS -", "< /dev/null", true, "-"},
    };
    // The old numbers already match the defaults, so the new model differs just in its CR LF line
    // ends.
    const std::string model = "10 SEIZE A\n20 RELEASE A\n";
    const std::string newModel = "10 SEIZE A\r\n20 RELEASE A\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operands);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", model);
        const BatchResult result = runBatch(dir, c.operands, c.input);
        EXPECT_EQ(result.status, 0);
        const std::string report = c.reportName + ": " + compatibility + "\n";
        if (c.modelOnStandardOutput) {
            EXPECT_EQ(result.standardOutput, newModel);
            EXPECT_EQ(result.standardError, report);
        } else {
            EXPECT_EQ(result.standardOutput, report);
            EXPECT_EQ(result.standardError, "");
            EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), newModel);
        }
        EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), model);
    }
}

TEST(BatchRun, BytesZeroAreCountedAndWarnedOfEvenWhenQuiet) {
    struct Case {
        std::string model;
        const char* options;
        std::string report;
    };
    const std::string binaryLike("\x7f" "ELF\0\0\0\x01\n10 A\0B\r\n\0", 18);
    const Case cases[] = {
        {binaryLike, "", "OLD.GPS: warning: 5 bytes 0 dropped; this may not be a text model\nNEW.GPS: " + compatibility + "\n"},
        {binaryLike, "-q", "OLD.GPS: warning: 5 bytes 0 dropped; this may not be a text model\n"},
        {std::string("A\0\n", 3), "", "OLD.GPS: warning: 1 byte 0 dropped; this may not be a text model\nNEW.GPS: " + compatibility + "\n"},
        // Nothing after the end-of-file mark is read, so its bytes 0 are not counted; that
        // something stood there is a warning of its own.
        {std::string("A\n\x1a\0\0", 5), "",
         "OLD.GPS:2: warning: the model ends at a byte 26 (Ctrl-Z) before the end of the file; the 2 bytes after it "
         "were not read\nNEW.GPS: " + compatibility + "\n"},
        {"A\n", "--quiet", ""},
        {binaryLike, "-w", "NEW.GPS: " + compatibility + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", c.model);
        const BatchResult result = runBatch(dir, std::string(c.options) + " OLD.GPS NEW.GPS");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.standardOutput, c.report);
        EXPECT_EQ(result.standardError, "");
    }
    // A long binary file: the count goes past what one block holds.
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", std::string(600000, '\0') + "A\n");
    const BatchResult result = runBatch(dir, "- NEW.GPS", "< OLD.GPS");
    EXPECT_EQ(result.standardOutput, "-: warning: 600000 bytes 0 dropped; this may not be a text model\nNEW.GPS: " +
                                         compatibility + "\n");
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n");
}

// ---------------------------------------------------------------------------------------------
// Refusals of the command line: status 2, one line or the usage hint, nothing touched.

TEST(BatchRun, RefusedArgumentsTouchNothing) {
    const std::string tryHelp = "Try 'renumber --help' for more information.\n";
    const std::string usageHint = "Usage: renumber [-s NUMBER] [-i NUMBER] [-q] [-w] OLD NEW\n" + tryHelp;
    struct Case {
        std::string arguments;  // as the shell reads them
        std::string refusal;
    };
    const Case cases[] = {
        {"OLD.GPS", "renumber: missing NEW model file after 'OLD.GPS'\n" + usageHint},
        {"''", "renumber: missing NEW model file after ''\n" + usageHint},
        {"OLD.GPS NEW.GPS X.GPS", "renumber: extra operand 'X.GPS'\n" + usageHint},
        {"-q", "renumber: missing OLD and NEW model files\n" + usageHint},
        {"\"$(printf '\\033[2J\\377\\001')\"", "renumber: missing NEW model file after '\\x1B[2J\xFF\\x01'\n" + usageHint},
        {"-s 10 --start 20 OLD.GPS NEW.GPS", "renumber: option '--start' given twice\n"},
        {"-q --quiet OLD.GPS NEW.GPS", "renumber: option '--quiet' given twice\n"},
        {"-s '' OLD.GPS NEW.GPS", "renumber: option '-s': invalid NUMBER '' (empty)\n"},
        {"--increment= OLD.GPS NEW.GPS", "renumber: option '--increment': invalid NUMBER '' (empty)\n"},
        {"-s \"$(printf '1\\0332')\" OLD.GPS NEW.GPS", "renumber: option '-s': invalid NUMBER '1\\x1B2'\n"},
        {"-i 1E400 OLD.GPS NEW.GPS", "renumber: option '-i': invalid NUMBER '1E400' (Overflow)\n"},
        {"-i 1.5% OLD.GPS NEW.GPS", "renumber: option '-i': invalid NUMBER '1.5%' (Type mismatch)\n"},
        {"-s 1,000 OLD.GPS NEW.GPS", "renumber: option '-s': invalid NUMBER '1,000'\n"},
        {"OLD.GPS NEW.GPS -s", "renumber: option '-s' needs a NUMBER\n"},
        {"--quiet=1 OLD.GPS NEW.GPS", "renumber: option '--quiet' takes no value\n"},
        {"-x OLD.GPS NEW.GPS", "renumber: unknown option '-x'\n" + tryHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", "10 A\n");
        writeFileBytes(dir.path() / "NEW.GPS", "keep\r\n");
        const BatchResult result = runBatch(dir, c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, c.refusal);
        EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "keep\r\n");
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"NEW.GPS", "OLD.GPS"}));
    }
}

// ---------------------------------------------------------------------------------------------
// Failures: one line "renumber: SPEC: MESSAGE" on standard error, status 1.

void prepareFailureFiles(const ScratchDirectory& dir) {
    // LONG.GPS has a line of 32,767 bytes, as many as a text can hold, after a short one, so a run
    // gets past its first line before failing. MODELS is a directory, a name that exists but
    // cannot be used as a model.
    writeFileBytes(dir.path() / "OLD.GPS", "SEIZE A\nRELEASE A\n");
    writeFileBytes(dir.path() / "LONG.GPS", "A\n" + std::string(32767, 'A') + "\nB\n");
    fs::create_directory(dir.path() / "MODELS");
}

// Where no file had the name NEW, a failed run leaves none, as compilers leave no output: make
// must not take a partial one for up to date. (The dialogue keeps the lines written.)
TEST(BatchRun, EachFailureGivesItsLineAndStatusOneAndLeavesNoNewFile) {
    struct Case {
        std::string oldSpec;
        std::string newSpec;
        std::string failure;
        std::string start = "10";
        std::string increment = "10";
    };
    const Case cases[] = {
        {"NONE.GPS", "NEW.GPS", "renumber: NONE.GPS: File not found\n"},
        {"MODELS", "NEW.GPS", "renumber: MODELS: Path/File access error\n"},
        {"MODELS/", "NEW.GPS", "renumber: MODELS/: Path/File access error\n"},
        {"OLD.GPS", "./OLD.GPS", "renumber: ./OLD.GPS: File already open\n"},
        {"-", "OLD.GPS", "renumber: OLD.GPS: File already open\n"},
        {"OLD.GPS", "nodir/NEW.GPS", "renumber: nodir/NEW.GPS: Path not found\n"},
        {"nodir/OLD.GPS", "NEW.GPS", "renumber: nodir/OLD.GPS: Path not found\n"},
        {"OLD.GPS", "MODELS", "renumber: MODELS: Path/File access error\n"},
        {"OLD.GPS", "/dev/full", "renumber: /dev/full: Device I/O error\n"},
        // The operands are paths: what the dialogue refuses as a typed file spec, or takes for a
        // device, is a name the file system looks for.
        {"", "NEW.GPS", "renumber: : File not found\n"},
        {"MO+DEL.GPS", "NEW.GPS", "renumber: MO+DEL.GPS: File not found\n"},
        {"A\x1b" "B", "NEW.GPS", "renumber: A\\x1BB: File not found\n"},
        {"PIPE:", "NEW.GPS", "renumber: PIPE:: File not found\n"},
        {"SCRN:", "NEW.GPS", "renumber: SCRN:: File not found\n"},
        {"KYBD:", "NEW.GPS", "renumber: KYBD:: File not found\n"},
        // The counter and a line too long concern no file but the model being read, at its line.
        {"OLD.GPS", "NEW.GPS", "renumber: OLD.GPS:1: Overflow (the line counter would pass 3.402823E+38)\n", "3E38",
         "3E38"},
        {"LONG.GPS", "NEW.GPS",
         "renumber: LONG.GPS:2: Illegal function call (the line is longer than 32,766 bytes)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldSpec + " " + c.newSpec);
        ScratchDirectory dir;
        prepareFailureFiles(dir);
        const BatchResult result = runBatch(dir, "-s " + quoted(c.start) + " -i " + quoted(c.increment) + " -- " +
                                                     quoted(c.oldSpec) + " " + quoted(c.newSpec),
                                            "< OLD.GPS");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.standardError, c.failure);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), "SEIZE A\nRELEASE A\n");
        EXPECT_FALSE(fs::exists(dir.path() / "NEW.GPS"));
    }
}

TEST(BatchRun, AnExistingNewModelIsReplacedOnlyByAWholeOne) {
    struct Case {
        std::string arguments;
        int status;
        std::string newModelAfter;
    };
    // The first four runs fail before a line is written. With 1E38 as start and step the numbers
    // grow until the counter overflows, and the long line fails later than the short one before
    // it; in both the old contents must survive. The last row shows that a whole run does replace
    // them.
    const Case cases[] = {
        {"NONE.GPS NEW.GPS", 1, "keep\r\n"},
        {"MODELS NEW.GPS", 1, "keep\r\n"},
        {"NEW.GPS NEW.GPS", 1, "keep\r\n"},
        {"KYBD: NEW.GPS", 1, "keep\r\n"},
        // Failures in the middle of the pass, after lines were written.
        {"-s 1E38 -i 1E38 OLD.GPS NEW.GPS", 1, "keep\r\n"},
        {"LONG.GPS NEW.GPS", 1, "keep\r\n"},
        {"OLD.GPS NEW.GPS", 0, "10 SEIZE A\r\n20 RELEASE A\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ScratchDirectory dir;
        prepareFailureFiles(dir);
        writeFileBytes(dir.path() / "NEW.GPS", "keep\r\n");
        // Long enough to go through several blocks.
        std::string model = "SEIZE A\nRELEASE A\n";
        // 60,000 lines of 11 bytes add 660,000 bytes to the model.
        for (int i = 0; i < 60000; ++i) model += "GENERATE 1\n";
        writeFileBytes(dir.path() / "OLD.GPS", model);
        const BatchResult result = runBatch(dir, "-q " + c.arguments);
        EXPECT_EQ(result.status, c.status) << result.standardError;
        // Compares the beginning alone, since the successful run goes on with 60,000 more lines.
        EXPECT_TRUE(readFileBytes(dir.path() / "NEW.GPS").starts_with(c.newModelAfter));
        // The exact list also shows that no temporary file stays behind, whether the run failed or
        // succeeded.
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"LONG.GPS", "MODELS", "NEW.GPS", "OLD.GPS"}));
    }
    // A signal in the middle of the pass keeps it too.
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "NEW.GPS", "keep\r\n");
    // Opening the pipe for reading and writing does not block, and descriptor 3 keeps a writer
    // alive, so the run sees one line and then waits instead of reaching the end. The binary is
    // started directly in the background, so $! is its own process. The pipe is removed to keep
    // the file list short.
    const std::string command = "mkfifo in && exec 3<> in && printf 'SEIZE A\\n' >&3 && { " +
                                quoted(binary.string()) + " - NEW.GPS < in & pid=$!; sleep 0.3; kill -TERM $pid; " +
                                "wait $pid; echo $? > status; rm in; }";
    ASSERT_TRUE(runShell(dir.path(), command));
    // The shell reports a process ended by a signal as 128 plus its number, and TERM is 15.
    EXPECT_EQ(readFileBytes(dir.path() / "status"), "143\n");
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "keep\r\n");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"NEW.GPS", "status"}));
}

// Where no file had the name, a run that fails after blocks of the new model were written
// leaves none, whatever stops it; one that ends well leaves the whole model.
TEST(BatchRun, ANewModelIsLeftOnlyWhole) {
    std::string model;
    for (int i = 0; i < 60000; ++i) model += "GENERATE 1\n";
    const std::string late = model + std::string(40000, 'L') + "\n";
    const auto inFreshDirectory = [&](const std::function<void(const ScratchDirectory&)>& run) {
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", model);
        writeFileBytes(dir.path() / "LATE.GPS", late);
        run(dir);
        return filesIn(dir.path());
    };
    const std::vector<std::string> withoutNew{"LATE.GPS", "OLD.GPS"};
    EXPECT_EQ(inFreshDirectory([](const ScratchDirectory& dir) {
                  const BatchResult result = runBatch(dir, "-q LATE.GPS NEW.GPS");
                  EXPECT_EQ(result.status, 1);
                  EXPECT_EQ(result.standardError,
                            "renumber: LATE.GPS:60001: Illegal function call (the line is longer than 32,766 bytes)\n");
              }),
              withoutNew);
    EXPECT_EQ(inFreshDirectory([](const ScratchDirectory& dir) {
                  // The medium is full at 300 KiB: the limit is the test's own while the run starts.
                  rlimit saved{};
                  getrlimit(RLIMIT_FSIZE, &saved);
                  rlimit limit = saved;
                  limit.rlim_cur = 300 * 1024;
                  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
                  setrlimit(RLIMIT_FSIZE, &limit);
                  const BatchResult result = runBatch(dir, "-q OLD.GPS NEW.GPS");
                  setrlimit(RLIMIT_FSIZE, &saved);
                  std::signal(SIGXFSZ, previousHandler);
                  EXPECT_EQ(result.status, 1);
                  EXPECT_EQ(result.standardError, "renumber: NEW.GPS: Disk full\n");
              }),
              withoutNew);
    EXPECT_EQ(inFreshDirectory([](const ScratchDirectory& dir) {
                  // The old model through a pipe that stays open: the run waits in the pass.
                  const std::string command = "mkfifo in && exec 3<> in && { cat OLD.GPS >&3 & } && { " +
                                              quoted(binary.string()) + " -q - NEW.GPS < in & pid=$!; sleep 0.5; " +
                                              "kill -TERM $pid; wait $pid; echo $? > status; rm in; }";
                  ASSERT_TRUE(runShell(dir.path(), command));
                  EXPECT_EQ(readFileBytes(dir.path() / "status"), "143\n");
                  fs::remove(dir.path() / "status");
              }),
              withoutNew);
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", model);
    EXPECT_EQ(runBatch(dir, "-q OLD.GPS NEW.GPS").status, 0);
    const std::string renumbered = readFileBytes(dir.path() / "NEW.GPS");
    EXPECT_EQ(std::count(renumbered.begin(), renumbered.end(), '\n'), 60000);
    EXPECT_TRUE(renumbered.starts_with("10 GENERATE 1\r\n20 GENERATE 1\r\n"));
    EXPECT_TRUE(renumbered.ends_with("\r\n600000 GENERATE 1\r\n"));
}

TEST(BatchRun, AFullStandardOutputIsAFailureOfTheNewModelOrOfTheReport) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "SEIZE A\n");
    // The model to standard output: the new model's failure.
    const std::string command = quoted(binary.string()) + " OLD.GPS - > /dev/full 2> model.err; echo $? > model.status; " +
                                quoted(binary.string()) + " OLD.GPS NEW.GPS > /dev/full 2> report.err; echo $? > report.status";
    // Each status is saved straight after its own command. /dev/full accepts being opened and then
    // fails writes for lack of space, so the failure comes while writing.
    ASSERT_TRUE(runShell(dir.path(), command));
    EXPECT_EQ(readFileBytes(dir.path() / "model.status"), "1\n");
    EXPECT_EQ(readFileBytes(dir.path() / "model.err"), "renumber: -: Disk full\n");
    // The report to standard output: the model is still written whole.
    EXPECT_EQ(readFileBytes(dir.path() / "report.status"), "1\n");
    // A failed report names no model and carries the system's wording, unlike the failure of the
    // model above, which gives its spec and "Disk full".
    EXPECT_EQ(readFileBytes(dir.path() / "report.err"), "renumber: write error: No space left on device\n");
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 SEIZE A\r\n");
}

// ---------------------------------------------------------------------------------------------
// Signals, and a terminal that is never touched.

TEST(BatchRun, ASignalEndsTheRunWithItsStatus) {
    // The statuses are 128 plus the signal number: 15 for TERM and 1 for HUP.
    for (const auto& [name, status] : {std::pair{"TERM", "143\n"}, std::pair{"HUP", "129\n"}}) {
        SCOPED_TRACE(name);
        ScratchDirectory dir;
        // The model comes through a named pipe that the shell holds open, so the run waits for it.
        const std::string command = "mkfifo in && exec 3<> in && { " + quoted(binary.string()) +
                                    " - NEW.GPS < in > out 2> err & pid=$!; sleep 0.3; kill -" + name +
                                    " $pid; wait $pid; echo $? > status; }";
        ASSERT_TRUE(runShell(dir.path(), command));
        EXPECT_EQ(readFileBytes(dir.path() / "status"), status);
        // Both streams stay empty: the run ends by the signal without a message and without part
        // of a report.
        EXPECT_EQ(readFileBytes(dir.path() / "err"), "");
        EXPECT_EQ(readFileBytes(dir.path() / "out"), "");
    }
}

// Gives a test a real terminal by running commands in a detached tmux session. The socket name
// holds the process id, so test programs running side by side get separate servers, and -f
// /dev/null keeps the user's settings out. Within one process just one pane may exist at a time: a
// second would share the server, and the first destructor would end it for both.
class TerminalPane {
public:
    explicit TerminalPane(const fs::path& dir) : socket_("renumber-batch-" + std::to_string(getpid())), dir_(dir) {}
    ~TerminalPane() { tmux("kill-server"); }

    // The arguments go to the shell as they stand, so callers quote what needs it. True means that
    // tmux itself exited with 0, not that a command in the pane succeeded.
    bool tmux(const std::string& arguments) const {
        return std::system(("tmux -L " + socket_ + " -f /dev/null " + arguments + " > /dev/null 2>&1").c_str()) == 0;
    }

    // Runs `command` in a shell of the pane, where standard input and output are the terminal,
    // and waits for the file `done` that the command ends by writing.
    bool run(const std::string& command, const std::string& done) const {
        const std::string script = "cd " + quoted(dir_.string()) + " && " + command;
        // The script is quoted twice, once for the sh in the pane and once for the shell that
        // starts tmux. The sleep keeps the pane open after the command, so its screen can still be
        // read; the destructor ends it early.
        return tmux("new-session -d -x 80 -y 25 " + quoted("sh -c " + quoted(script + "; sleep 60"))) && waitFor(done);
    }

    bool waitFor(const std::string& file) const {
        // 200 rounds of 50 ms give up after about 10 seconds, so a command that hangs fails the
        // test instead of blocking it.
        for (int i = 0; i < 200; ++i) {
            if (fs::exists(dir_ / file)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Waits until a process under the pane runs `program` and catches `signalNumber`, so a key
    // sent then reaches the handler; found by the ids of the pane's process and its children.
    bool waitForHandler(const fs::path& program, int signalNumber) const {
        for (int i = 0; i < 200; ++i) {
            // Asked again in each round, as the session may not answer yet; an empty answer is
            // skipped because stol would throw on it.
            const std::string pane = output("display-message -p -t 0 '#{pane_pid}'");
            if (!pane.empty() && handlerBelow(std::stol(pane), program, signalNumber)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::string shown() const { return output("capture-pane -p -t 0"); }

private:
    // Looks at the process itself first and then, depth first, at its children, since the binary
    // runs below the shell of the pane.
    static bool handlerBelow(long pid, const fs::path& program, int signalNumber) {
        std::error_code error;
        // The error_code forms are used because a process can end between two steps; that then
        // counts as not found and the next round tries again.
        const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        // Compares the files and not the path texts, so a link or another spelling of the path
        // still matches.
        if (!error && fs::equivalent(exe, program, error)) {
            const std::string status = readFileBytes("/proc/" + std::to_string(pid) + "/status");
            // SigCgt is a hexadecimal mask in which signal n has bit n - 1, so SIGINT, number 2,
            // is set in a mask ending in 2. The offset 7 skips the label, and stoull skips the
            // blank space after it.
            const std::size_t caught = status.find("SigCgt:");
            if (caught != std::string::npos &&
                (std::stoull(status.substr(caught + 7), nullptr, 16) >> (signalNumber - 1) & 1) != 0) {
                return true;
            }
        }
        // The kernel lists the child process ids in this file, separated by blanks. If it is
        // absent, the search ends here for this branch.
        const fs::path children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
        if (!fs::exists(children, error)) return false;
        std::istringstream ids(readFileBytes(children));
        for (long child; ids >> child;) {
            if (handlerBelow(child, program, signalNumber)) return true;
        }
        return false;
    }

    // Returns what tmux prints, or an empty string if it could not be started or printed nothing;
    // its exit status is not passed on.
    std::string output(const std::string& arguments) const {
        std::string text;
        FILE* pipe = popen(("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) return text;
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
        return text;
    }

    std::string socket_;
    fs::path dir_;
};

TEST(BatchRun, AtATerminalNothingIsAskedAndTheTerminalIsLeftAlone) {
    if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", readmeModel);
    const std::string bin = quoted(binary.string());
    // "-" as the old model with standard input a terminal is refused at once, for either NEW.
    const std::string command = "clear; stty -g > before; " + bin + " OLD.GPS NEW.GPS; echo $? > run.status; " +
                                bin + " - - 2> both.err; echo $? > both.status; " +
                                bin + " - PIPED.GPS 2> piped.err; echo $? > piped.status; " +
                                "stty -g > after; touch done";
    TerminalPane pane(dir.path());
    ASSERT_TRUE(pane.run(command, "done"));
    EXPECT_EQ(readFileBytes(dir.path() / "run.status"), "0\n");
    // The report lines stand where the cursor was, on the first row: no screen was cleared.
    const std::string shown = pane.shown();
    EXPECT_TRUE(shown.starts_with("NEW.GPS:4: note: Random FUNCTION detected. See Instructions.\n"
                                  "NEW.GPS:7: note: See Instructions for Fractional Mode TRANSFERs.\n"
                                  "NEW.GPS: " + compatibility + "\n"))
        << shown;
    const std::string refusal = "renumber: -: standard input is a terminal; give the model through a pipe or a file\n";
    EXPECT_EQ(readFileBytes(dir.path() / "both.status"), "2\n");
    EXPECT_EQ(readFileBytes(dir.path() / "both.err"), refusal);
    EXPECT_EQ(readFileBytes(dir.path() / "piped.status"), "2\n");
    EXPECT_EQ(readFileBytes(dir.path() / "piped.err"), refusal);
    EXPECT_FALSE(fs::exists(dir.path() / "PIPED.GPS"));
    EXPECT_EQ(readFileBytes(dir.path() / "before"), readFileBytes(dir.path() / "after"));
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), dialogueModel(readmeModel, "10", "10"));
}

TEST(BatchRun, CtrlCAtTheTerminalEndsTheRunWithItsStatus) {
    if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "NEW.GPS", "keep\r\n");
    // The shell traps the interrupt, so it lives on to write the status; its children get the
    // default action back. The model comes through a pipe that stays open.
    const std::string command = "trap : INT; touch ready; sleep 30 | " + quoted(binary.string()) +
                                " - NEW.GPS; echo $? > int.status; touch done";
    TerminalPane pane(dir.path());
    // The file ready is written before the binary starts, so it shows just that the trap is set.
    // The wait for the handler below covers the rest; a key sent too early would end the run
    // before its handler is in place.
    ASSERT_TRUE(pane.run(command, "ready"));
    ASSERT_TRUE(pane.waitForHandler(binary, SIGINT)) << pane.shown();
    // A real Ctrl-C goes through the terminal to the whole foreground group, so the sleep that
    // feeds the pipe is interrupted too.
    ASSERT_TRUE(pane.tmux("send-keys -t 0 C-c"));
    ASSERT_TRUE(pane.waitFor("done")) << pane.shown();
    // 128 plus 2, the number of SIGINT. The status of a pipeline is that of its last command,
    // which is the binary here.
    EXPECT_EQ(readFileBytes(dir.path() / "int.status"), "130\n");
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "keep\r\n");
}


}  // namespace
}  // namespace renumber::testing
