// The batch form's warnings and --check through the real binary: each trap where it holds and
// a near case where it does not, at the right line of the old model however it is read, the
// new model and the status untouched, --quiet and --no-warnings, and --check against the
// batch form's report with its statuses.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/process_runner.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;

const fs::path binary{RENUMBER_BINARY_PATH};

ShellResult run(const ScratchDirectory& dir, const std::string& arguments, const std::string& input = "< /dev/null") {
    return runInShell(binary, dir.path(), arguments, input);
}

// The lines of a report that are warnings, in their order.
std::vector<std::string> warningsOf(const std::string& report) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        if (line.find(": warning: ") != std::string::npos) lines.push_back(line);
        at = end == std::string::npos ? report.size() : end + 1;
    }
    return lines;
}

const char* const lostName = "lost its name";
const std::string compatibility = "note: Please Set the ZELTRAN Compatibility Setting.";

struct TrapCase {
    const char* name;
    std::string model;
    const char* options;
    std::vector<std::string> warnings;  // after "OLD.GPS:", in their order
};

TEST(Warnings, EachTrapWhereItHoldsAndANearCaseWhereItDoesNot) {
    const std::string data = " 0,0/.5,.7/1,3\r\n";
    const TrapCase cases[] = {
        {"a function named by the old number", "1 FUNCTION P3,E2\r\n" + data, "",
         {"1: warning: FUNCTION lost its name '1', removed as the old line number"}},
        {"a name of two groups", "100 1 FUNCTION RN1,D2\r\n" + data, "",
         {"1: warning: FUNCTION lost its name '100 1', removed as the old line number"}},
        {"a table, a variable", "5 TABLE M1,0,10,20\r\n7  FVARIABLE (P1+3)/2\r\n", "",
         {"1: warning: TABLE lost its name '5', removed as the old line number",
          "2: warning: FVARIABLE lost its name '7', removed as the old line number"}},
        {"a function with its name", "10 TIM FUNCTION RN1,C3\r\n" + data, "", {}},
        {"a function without an old number", " TIM FUNCTION RN1,C3\r\n" + data, "", {}},
        {"an old number of two groups", "10 20 SEIZE A\r\n", "",
         {"1: warning: old line number '10 20' of 2 groups removed whole"}},
        {"an old number and two blanks", "10  SEIZE A\r\n1.2.3 LEAVE\r\n", "", {}},
        {"a model in lower case", "tim function rn1,c3\r\n0,0/.5,.7/1,3\r\n10 seize clerk\r\nend\r\n", "",
         {"1: warning: keyword not in capitals: 'function' is not seen as one (the first of 3 such lines)"}},
        {"a statement in lower case among the data", "X FUNCTION RN1,C3\r\n 0,0/1,1\r\n generate 5\r\n", "",
         {"3: warning: keyword not in capitals: 'generate' is not seen as one"}},
        {"labels in other case before keywords", "Start GENERATE 5\r\nWait SEIZE A\r\n", "", {}},
        {"data ended by a remark", "X FUNCTION RN1,C3\r\n 0,0/.5,.7/1,3 ; cumulative\r\n", "",
         {"2: warning: FUNCTION data ended by ';' inside the line, which was numbered as a statement"}},
        {"data ended by a keyword in a name", "X FUNCTION P1,L2\r\n 1,SEIZE1/2,SEIZE2\r\n", "",
         {"2: warning: FUNCTION data ended by SEIZE inside the line, which was numbered as a statement"}},
        {"data ended by a statement", "X FUNCTION RN1,C3\r\n" + data + " SEIZE A\r\n", "", {}},
        {"a line of blanks", "10 SEIZE A\r\n   \r\n", "", {"2: warning: line of blanks only numbered as a statement"}},
        {"blanks among the data, and empty lines", "X FUNCTION RN1,C3\r\n   \r\n\r\n" + data, "", {}},
        {"a comment mark after two blanks", "  * remark\r\n", "",
         {"1: warning: '*' after 2 blanks begins no comment; the line was numbered as a statement"}},
        {"a comment mark after a tab", "\t; remark\r\n", "",
         {"1: warning: ';' after a tab begins no comment; the line was numbered as a statement"}},
        {"comment lines", " * remark\r\n*\r\n;x\r\n", "", {}},
        {"an increment of 0", "A\r\nB\r\nC\r\n", "-i 0",
         {"2: warning: new line number 10 is not greater than the one before (the first of 2 such lines)"}},
        {"a negative start", "A\r\nB\r\n", "-s -5 -i 1",
         {"2: warning: new line number 4 is not greater than the one before"}},
        {"a negative start stepped past", "A\r\nB\r\n", "-s -5 -i 20", {}},
        {"a counter past its seven digits", "A\r\nB\r\nC\r\n", "-s 9999999 -i 1",
         {"3: warning: new line number 1E+07 is not greater than the one before"}},
        {"text after a byte 26", "A\r\nB\x1aXYZ", "",
         {"2: warning: the model ends at a byte 26 (Ctrl-Z) before the end of the file; the 3 bytes after it were "
          "not read"}},
        {"a byte 26 as the last byte", "A\r\nB\r\n\x1a", "", {}},
        // The line counted over every kind of line end, empty lines included.
        {"lines ending in LF, CR and CR LF", "A\nB\r\rC\r\n  *x\r\n", "",
         {"5: warning: '*' after 2 blanks begins no comment; the line was numbered as a statement"}},
    };
    for (const TrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", c.model);
        const std::string options = c.options;
        const ShellResult warned = run(dir, options + " -q OLD.GPS NEW.GPS");
        EXPECT_EQ(warned.status, 0);
        EXPECT_EQ(warned.standardError, "");
        std::vector<std::string> expected;
        for (const std::string& warning : c.warnings) expected.push_back("OLD.GPS:" + warning);
        EXPECT_EQ(warningsOf(warned.standardOutput), expected);
        if (expected.empty()) {
            EXPECT_EQ(warned.standardOutput, "");
        }
        // Warnings change neither the new model nor the status.
        const std::string newModel = readFileBytes(dir.path() / "NEW.GPS");
        const ShellResult quiet = run(dir, options + " -qw OLD.GPS NEW.GPS");
        EXPECT_EQ(quiet.status, 0);
        EXPECT_EQ(quiet.standardOutput, "");
        EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), newModel);
    }
}

// A model through a pipe, which cannot be read again, and one of several blocks: the lines the
// warnings name are counted as the model goes.
TEST(Warnings, NameTheirLinesInAPipeAndPastTheFirstBlocks) {
    ScratchDirectory dir;
    const std::string comments = largeCommentModel();
    std::size_t commentLines = 0;
    for (const char c : comments) commentLines += c == '\n';
    writeFileBytes(dir.path() / "OLD.GPS", comments + "10 20 SEIZE A\r\n1 FUNCTION X,D2\r\n 0,0/1,1\r\n");
    const std::string first = std::to_string(commentLines + 1);
    const std::string second = std::to_string(commentLines + 2);
    const std::vector<std::string> fromFile{
        "OLD.GPS:" + first + ": warning: old line number '10 20' of 2 groups removed whole",
        "OLD.GPS:" + second + ": warning: FUNCTION lost its name '1', removed as the old line number"};
    EXPECT_EQ(warningsOf(run(dir, "-q OLD.GPS NEW.GPS").standardOutput), fromFile);
    std::vector<std::string> fromPipe;
    for (const std::string& line : fromFile) fromPipe.push_back("-" + line.substr(7));
    EXPECT_EQ(warningsOf(run(dir, "-q - NEW.GPS", "< OLD.GPS").standardOutput), fromPipe);
    ASSERT_EQ(std::system(("cd " + shellQuoted(dir.path().string()) + " && cat OLD.GPS | " +
                           shellQuoted(binary.string()) + " -q - NEW.GPS > pipe.out")
                              .c_str()),
              0);
    EXPECT_EQ(warningsOf(readFileBytes(dir.path() / "pipe.out")), fromPipe);
    // A byte 26 in a pipe: what follows it in the block is told, not counted.
    writeFileBytes(dir.path() / "MARK.GPS", "A\r\nB\x1aXYZ");
    ASSERT_EQ(std::system(("cd " + shellQuoted(dir.path().string()) + " && cat MARK.GPS | " +
                           shellQuoted(binary.string()) + " -q - NEW.GPS > mark.out")
                              .c_str()),
              0);
    EXPECT_EQ(readFileBytes(dir.path() / "mark.out"),
              "-:2: warning: the model ends at a byte 26 (Ctrl-Z) before the end of the file; the text after it was "
              "not read\n");
}

const std::string barberModel =
    "* Barber shop\n100 GENERATE 18,6\n110  QUEUE CHAIR\n TIM FUNCTION RN1,C3\n 0,0/.5,.7/1,3\n"
    "120 SEIZE BARB\n\n130 TRANSFER .25,,AWAY\n140 TERMINATE 1\n";

// The README's example with "1 FUNCTION P3,E2" for its FUNCTION statement.
std::string namedByNumber() {
    std::string model = barberModel;
    model.replace(model.find(" TIM FUNCTION RN1,C3"), 20, "1 FUNCTION P3,E2");
    return model;
}

TEST(Warnings, TheReadmeExampleLines) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "BARBER.GPS", namedByNumber());
    const ShellResult batch = run(dir, "BARBER.GPS BARBER2.GPS");
    EXPECT_EQ(batch.standardOutput, "BARBER.GPS:4: warning: FUNCTION lost its name '1', removed as the old line number\n"
                                    "BARBER2.GPS:7: note: See Instructions for Fractional Mode TRANSFERs.\n"
                                    "BARBER2.GPS: " + compatibility + "\n");
    EXPECT_EQ(batch.status, 0);
    const ShellResult check = run(dir, "--check BARBER.GPS");
    EXPECT_EQ(check.standardOutput, "BARBER.GPS:4: warning: FUNCTION lost its name '1', removed as the old line number\n"
                                    "BARBER.GPS:8: note: See Instructions for Fractional Mode TRANSFERs.\n"
                                    "BARBER.GPS: " + compatibility + "\n");
    EXPECT_EQ(check.status, 3);
    EXPECT_EQ(run(dir, "-q BARBER.GPS BARBER2.GPS").standardOutput,
              "BARBER.GPS:4: warning: FUNCTION lost its name '1', removed as the old line number\n");
    EXPECT_EQ(run(dir, "-w BARBER.GPS BARBER2.GPS").standardOutput,
              "BARBER2.GPS:7: note: See Instructions for Fractional Mode TRANSFERs.\n"
              "BARBER2.GPS: " + compatibility + "\n");
    EXPECT_EQ(run(dir, "--no-warnings -q BARBER.GPS BARBER2.GPS").standardOutput, "");
}

// Models in the shape real ones have, where nothing is wrong: a ZELTRAN model with line
// numbers, labels, data and remarks, and one without line numbers.
const std::string numberedModel =
    "* Machine shop, second shift\r\n"
    "100 GENERATE 5,2\r\n"
    "110 QUEUE LINE\r\n"
    "120 BACK SEIZE CLERK\r\n"
    "130 DEPART LINE\r\n"
    "140 TIM FUNCTION RN1,C5\r\n"
    " 0,0/.1,.104/.2,.222/.3,.355/.4,.509\r\n"
    " .5,.69/.6,.915/.7,1.2/.75,1.38/.8,1.6\r\n"
    "150 ADVANCE FN$TIM\r\n"
    "160 TRAN TABLE M1,0,10,20\r\n"
    "170 V1 VARIABLE X1+5*Q2\r\n"
    "180 TEST E P1,K2,AWAY ; to the second bay\r\n"
    "190 TRANSFER .25,,AWAY\r\n"
    "200 AWAY RELEASE CLERK\r\n"
    "\r\n"
    "210 TERMINATE 1\r\n"
    " ; the seeds of the first study\r\n"
    "220 RMULT 377,8779\r\n"
    "230 START 100\r\n";
const std::string freeFormModel =
    "* The same without line numbers\n"
    "      GENERATE 5,2\n"
    "      QUEUE LINE\n"
    "BACK  SEIZE CLERK\n"
    "TIM   FUNCTION RN1,C5\n"
    "0,0/.1,.104/.2,.222/1,3\n"
    "      ADVANCE FN$TIM\n"
    "TRAN  TABLE M1,0,10,20\n"
    "      TRANSFER .25,,AWAY\n"
    "AWAY  RELEASE CLERK\n"
    "      TERMINATE 1\n"
    "      START 100\n";

TEST(Warnings, RealShapedModelsGetNone) {
    for (const std::string& model : {numberedModel, freeFormModel, barberModel}) {
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", model);
        const ShellResult batch = run(dir, "OLD.GPS NEW.GPS");
        EXPECT_EQ(batch.status, 0);
        EXPECT_EQ(warningsOf(batch.standardOutput), std::vector<std::string>{}) << batch.standardOutput;
        const ShellResult check = run(dir, "--check OLD.GPS");
        EXPECT_EQ(check.status, 0) << check.standardOutput;
        EXPECT_EQ(warningsOf(check.standardOutput), std::vector<std::string>{});
    }
}

// The lines of a model by the line rules: 13, 10, or 13 10 end a line.
std::vector<std::string> linesOf(const std::string& model) {
    std::vector<std::string> lines(1);
    for (std::size_t at = 0; at < model.size(); ++at) {
        if (model[at] == '\r' || model[at] == '\n') {
            if (model[at] == '\r' && at + 1 < model.size() && model[at + 1] == '\n') ++at;
            lines.emplace_back();
        } else {
            lines.back() += model[at];
        }
    }
    return lines;
}

// The reminder word of each note's message.
const std::map<std::string, std::string> wordOfReminder{
    {"Random FUNCTION detected. See Instructions.", "FUNCTION"},
    {"See Instructions for Fractional Mode TRANSFERs.", "TRANSFER"},
    {"Please Fully Parenthesize Expressions.", "VARIABLE"},
    {"Please Keep RMULT seeds under 100,000,000.", "RMULT"},
};

TEST(Check, GivesTheBatchFormsWarningsAndItsNotesAtTheOldLines) {
    const std::string traps = "1 FUNCTION RN1,D2\r\n 0,0/1,1 ; cut\r\n10 20 TRANSFER .5,A,B\r\n\r\n"
                              "   \r\nx variable 2\r\n  * late\r\n10 RMULT 5\nV VARIABLE 3\rEND\x1atail";
    for (const std::string& model : {traps, numberedModel, freeFormModel, namedByNumber()}) {
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", model);
        const ShellResult check = run(dir, "--check OLD.GPS");
        EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>{"OLD.GPS"});
        const ShellResult batch = run(dir, "OLD.GPS NEW.GPS");
        EXPECT_EQ(warningsOf(check.standardOutput), warningsOf(batch.standardOutput));
        EXPECT_EQ(check.status, warningsOf(batch.standardOutput).empty() ? 0 : 3);
        // As many notes of each kind as the batch form gives, each at an old line that holds
        // its word, the lines in the order of the model.
        std::map<std::string, int> batchNotes;
        std::map<std::string, int> checkNotes;
        const std::vector<std::string> oldLines = linesOf(model);
        std::size_t lastLine = 0;
        for (const auto& [report, notes, name] :
             {std::tuple{batch.standardOutput, &batchNotes, std::string("NEW.GPS:")},
              std::tuple{check.standardOutput, &checkNotes, std::string("OLD.GPS:")}}) {
            for (std::size_t at = 0; at < report.size();) {
                const std::size_t end = report.find('\n', at);
                const std::string line = report.substr(at, end - at);
                at = end + 1;
                const std::size_t kind = line.find(": note: ");
                // The notes at a line; the one on the whole file is looked at below.
                if (kind == std::string::npos || !line.starts_with(name) || line.size() <= name.size() ||
                    line[name.size()] < '0' || line[name.size()] > '9') {
                    continue;
                }
                const std::string message = line.substr(kind + 8);
                ++(*notes)[message];
                if (name != "OLD.GPS:") continue;
                const std::size_t number = std::stoul(line.substr(name.size()));
                ASSERT_LE(number, oldLines.size()) << line;
                EXPECT_NE(oldLines[number - 1].find(wordOfReminder.at(message)), std::string::npos) << line;
                EXPECT_GE(number, lastLine);
                lastLine = number;
            }
        }
        EXPECT_EQ(checkNotes, batchNotes);
        EXPECT_TRUE(check.standardOutput.ends_with("OLD.GPS: " + compatibility + "\n"));
    }
}

TEST(Check, TheStatusTellsNoWarningWarningsAndAnError) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "CLEAN.GPS", barberModel);
    writeFileBytes(dir.path() / "WARNED.GPS", namedByNumber());
    const struct {
        const char* arguments;
        int status;
        const char* error;
    } cases[] = {
        {"--check CLEAN.GPS", 0, ""},
        {"--check WARNED.GPS", 3, ""},
        {"--check CLEAN.GPS WARNED.GPS CLEAN.GPS", 3, ""},
        {"--check -w WARNED.GPS", 0, ""},
        {"--check -q WARNED.GPS", 3, ""},
        // A model that cannot be read is an error, and the others are still checked.
        {"--check NONE.GPS WARNED.GPS", 1, "renumber: NONE.GPS: File not found\n"},
        {"--check WARNED.GPS NONE.GPS CLEAN.GPS", 1, "renumber: NONE.GPS: File not found\n"},
        {"--check", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ShellResult result = run(dir, c.arguments);
        EXPECT_EQ(result.status, c.status);
        if (c.error != nullptr) {
            EXPECT_EQ(result.standardError, c.error);
        }
    }
    // Every model named gets its report in turn, and nothing is written.
    const ShellResult both = run(dir, "--check -q WARNED.GPS NONE.GPS WARNED.GPS");
    EXPECT_EQ(both.standardOutput, "WARNED.GPS:4: warning: FUNCTION lost its name '1', removed as the old line number\n"
                                   "WARNED.GPS:4: warning: FUNCTION lost its name '1', removed as the old line number\n");
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"CLEAN.GPS", "WARNED.GPS"}));
    // Standard input as a model, once.
    const ShellResult piped = run(dir, "--check -q -", "< WARNED.GPS");
    EXPECT_EQ(piped.standardOutput, "-:4: warning: FUNCTION lost its name '1', removed as the old line number\n");
    EXPECT_EQ(piped.status, 3);
}

// The report on standard error, when the new model goes to standard output, that cannot be
// written there: no longer a success.
TEST(Warnings, AReportThatCannotBeWrittenToStandardErrorIsAFailure) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "BARBER.GPS", barberModel);
    const auto status = [&](const std::string& arguments) {
        const std::string command = "cd " + shellQuoted(dir.path().string()) + " && " + shellQuoted(binary.string()) +
                                    " " + arguments + " < /dev/null; echo $? > status";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("the shell failed");
        return std::stoi(readFileBytes(dir.path() / "status"));
    };
    EXPECT_EQ(status("BARBER.GPS - > NEW.GPS 2> /dev/full"), 1);
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS").substr(0, 15), "* Barber shop\r\n");
    // With nothing to write there, nothing fails; nor when the report goes to standard output.
    EXPECT_EQ(status("-q BARBER.GPS - > NEW.GPS 2> /dev/full"), 0);
    EXPECT_EQ(status("BARBER.GPS NEW.GPS > /dev/null 2> /dev/full"), 0);
}

}  // namespace
}  // namespace renumber::testing
