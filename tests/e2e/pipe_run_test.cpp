// The real binary driven as a script drives it: answers on standard input, the dialogue on
// standard output, model files on disk, every byte compared.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/ending_signals.h"
#include "e2e/process_runner.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const fs::path binary{RENUMBER_BINARY_PATH};

std::string answers(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r";
    return bytes;
}

// The transcript of a run that goes all the way through with the given report lines.
std::string fullTranscript(const std::string& oldSpec, const std::string& newSpec,
                           const std::string& start, const std::string& increment,
                           const std::vector<std::string>& reminders) {
    std::string out = "\r\n\r\nENTER OLD FILE SPEC: " + oldSpec + "\r\nENTER NEW FILE SPEC: " + newSpec +
                      "\r\nSTARTING LINE NUMBER: " + start + "\r\nLINE NUMBER INCREMENT: " + increment +
                      "\r\nRenumbering the Line Numbers...   \r\n\r\n\r\nReminders:\r\n\r\n";
    for (const auto& line : reminders) out += line + "\r\n";
    out += "Please Set the ZELTRAN Compatibility Setting.\r\n\r\nDone. Press <Enter>. \r\n";
    return out;
}

const std::string randomReminder = "Random FUNCTION detected. See Instructions.";
const std::string transferReminder = "See Instructions for Fractional Mode TRANSFERs.";
const std::string variableReminder = "Please Fully Parenthesize Expressions.";
const std::string rmultReminder = "Please Keep RMULT seeds under 100,000,000.";

struct ModelCase {
    const char* name;
    std::string oldModel;
    std::string start;
    std::string increment;
    std::string newModel;
    std::vector<std::string> reminders;
};

void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << c.name;
}

class ModelRun : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelRun, WritesTheNewModelAndTheTranscriptExactly) {
    const ModelCase& c = GetParam();
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", c.oldModel);
    const auto result =
        runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", c.start, c.increment, ""}));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput,
              fullTranscript("OLD.GPS", "NEW.GPS", c.start, c.increment, c.reminders));
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), c.newModel);
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), c.oldModel);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelRun,
    ::testing::Values(
        ModelCase{"FunctionWithDataLines",
                  "100 TIM FUNCTION RN1,C5\r\n 0,0/.5,1.2\r\n20 SEIZE CLERK\r\n", "10", "10",
                  "10 TIM FUNCTION RN1,C5\r\n0,0/.5,1.2\r\n20 SEIZE CLERK\r\n", {randomReminder}},
        ModelCase{"OldNumbersRemoved",
                  "10 GENERATE 5,2\r\n20  QUEUE LINE\r\n30   SEIZE CLERK\r\nGENERATE 5\r\n"
                  "  TERMINATE 1\r\n 10 GENERATE\r\n10.5 ADVANCE 3\r\n.5 TEST E\r\n10 20 SEIZE\r\n"
                  "1.2.3 LEAVE\r\n10  \r\n0,0/1,1\r\n \r\n",
                  "10", "10",
                  "10 GENERATE 5,2\r\n20 QUEUE LINE\r\n30  SEIZE CLERK\r\n40 GENERATE 5\r\n"
                  "50   TERMINATE 1\r\n60  10 GENERATE\r\n70 ADVANCE 3\r\n80 TEST E\r\n90 SEIZE\r\n"
                  "100 LEAVE\r\n110 \r\n120 ,0/1,1\r\n130  \r\n",
                  {}},
        ModelCase{"LinesOfNothingButTheirNumber", "10\r\n10 \r\n1.5 \r\n.\r\n10 5\r\n", "1", "1",
                  "1 \r\n2 \r\n3 \r\n4 \r\n5 \r\n", {}},
        ModelCase{"CommentsEmptyLinesAndFollowerMode",
                  "* comment FUNCTION RMULT\r\n10 TIM FUNCTION X1,D2\r\n 0,0/.5,1.2\r\n  .7,3/1,5\r\n"
                  "\r\n \r\ngenerate 5\r\nX\r\nSPEND 1\r\n  *\r\n ;remark\r\nTURN FUNCTION X,D2\r\n"
                  "0,0/1,1 ; data\r\n",
                  "10", "10",
                  "* comment FUNCTION RMULT\r\n10 TIM FUNCTION X1,D2\r\n0,0/.5,1.2\r\n .7,3/1,5\r\n"
                  "\r\ngenerate 5\r\nX\r\n20 SPEND 1\r\n30   *\r\n ;remark\r\n40 TURN FUNCTION X,D2\r\n"
                  "50 ,0/1,1 ; data\r\n",
                  {}},
        ModelCase{"EveryReminder",
                  "TURN FUNCTION X,D2\r\n1 TRANSFER .25,,AWAY\r\nX FVARIABLE 2\r\nRMULT 7\r\n"
                  "1.5 TRANSFER ,NEXT\r\n",
                  "1000", "10",
                  "1000 TURN FUNCTION X,D2\r\n1010 TRANSFER .25,,AWAY\r\n1020 X FVARIABLE 2\r\n"
                  "1030 RMULT 7\r\n1040 TRANSFER ,NEXT\r\n",
                  {randomReminder, transferReminder, variableReminder, rmultReminder}},
        ModelCase{"PointBeforeTransferDoesNotCount", "TRANSFER ,NEXT\r\nA TRANSFER BOTH,A,B\r\n",
                  "1.5", "1", "1.5 TRANSFER ,NEXT\r\n2.5 A TRANSFER BOTH,A,B\r\n", {}},
        ModelCase{"ByteRulesOfTheOldModel",
                  "A\r\r\nB\r\n\nX\rC\0D\rE\n\rF\r\n\t\xe9\x80Q\r\nG\x1aH\r\nI\r\n"s, "10",
                  "10", "10 A\r\n20 B\r\n30 \nX\r\n40 CD\r\n50 E\n\rF\r\n60 \t\xe9\x80Q\r\n70 G\r\n", {}},
        ModelCase{"LastLineWithoutLineEnd", "GENERATE 1\r\nTERMINATE", "-5", "1",
                  "5 GENERATE 1\r\n4 TERMINATE\r\n", {}},
        ModelCase{"LineFeedsAloneMakeOneLine", "A\nB\nC", "10", "10", "10 A\nB\nC\r\n", {}},
        ModelCase{"EmptyModel", "", "10", "10", "", {}},
        ModelCase{"OnlyEmptyLines", "\r\n\r\n\r", "10", "10", "", {}},
        ModelCase{"IncrementOfZeroAndFractions", "A\r\nB\r\n", ".5", "0", ".5 A\r\n.5 B\r\n", {}},
        ModelCase{"ExponentFormCounter", "A\r\nB\r\n", "9999999", "1", "9999999 A\r\n1E+07 B\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PipeRun, CounterDriftsInSinglePrecision) {
    ScratchDirectory dir;
    std::string model;
    for (int i = 0; i < 1001; ++i) model += "X\r\n";
    writeFileBytes(dir.path() / "OLD.GPS", model);
    runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "0", "0.1", ""}));
    const std::string written = readFileBytes(dir.path() / "NEW.GPS");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < written.size();) {
        const auto end = written.find("\r\n", at);
        lines.push_back(written.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_EQ(lines[10], "1 X");
    EXPECT_EQ(lines[1000], "99.99905 X");
}

TEST(PipeRun, ExistingNewModelFileIsReplaced) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    writeFileBytes(dir.path() / "NEW.GPS", std::string(10000, 'z'));
    runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n");
}

TEST(PipeRun, RefusedAnswersAreAskedAgain) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    const auto result = runProcess(
        binary, dir.path(),
        answers({"a,b", "\"OLD.GPS\"", "  NEW.GPS  ", "1E39", "12x", "40000%", "&H1F", "1 000", "x"}));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput,
              "\r\n\r\nENTER OLD FILE SPEC: a,b\r\n\r\nRedo from start\r\n"
              "ENTER OLD FILE SPEC: \"OLD.GPS\"\r\nENTER NEW FILE SPEC:   NEW.GPS  \r\n"
              "STARTING LINE NUMBER: 1E39\r\n\r\nOverflow\r\nRedo from start\r\n"
              "STARTING LINE NUMBER: 12x\r\n\r\nRedo from start\r\n"
              "STARTING LINE NUMBER: 40000%\r\n\r\nType mismatch\r\nRedo from start\r\n"
              "STARTING LINE NUMBER: &H1F\r\nLINE NUMBER INCREMENT: 1 000\r\n"
              "Renumbering the Line Numbers...   \r\n\r\n\r\nReminders:\r\n\r\n"
              "Please Set the ZELTRAN Compatibility Setting.\r\n\r\nDone. Press <Enter>. x\r\n");
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "31 A\r\n");
}

// The report line: "<message> in module TAVRO    at address XXXX:XXXX".
std::string reportPattern(const std::string& message) {
    return "\r\n" + message + " in module TAVRO    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$";
}

bool endsWithReport(const std::string& output, const std::string& message) {
    return std::regex_search(output, std::regex(reportPattern(message)));
}

TEST(PipeRunFailure, MissingOldModelStopsBeforeTheNumbers) {
    ScratchDirectory dir;
    const auto result = runProcess(binary, dir.path(), answers({"NONE.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardOutput.starts_with(
        "\r\n\r\nENTER OLD FILE SPEC: NONE.GPS\r\nENTER NEW FILE SPEC: NEW.GPS\r\n\r\n"
        "File not found in module TAVRO    at address "))
        << result.standardOutput;
    EXPECT_TRUE(endsWithReport(result.standardOutput, "File not found"));
    EXPECT_FALSE(fs::exists(dir.path() / "NEW.GPS"));
}

TEST(PipeRunFailure, SameFileTwiceLeavesTheOldModelUntouched) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "10 A\r\n");
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "./OLD.GPS", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "File already open")) << result.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), "10 A\r\n");
}

TEST(PipeRunFailure, InputEndingEarlyIsReported) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    const auto result = runProcess(binary, dir.path(), "OLD.GPS\rNEW.GPS\r10\r1");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardOutput.starts_with(
        "\r\n\r\nENTER OLD FILE SPEC: OLD.GPS\r\nENTER NEW FILE SPEC: NEW.GPS\r\n"
        "STARTING LINE NUMBER: 10\r\nLINE NUMBER INCREMENT: \r\n"
        "Input past end of file in module TAVRO    at address "))
        << result.standardOutput;
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Input past end of file")) << result.standardOutput;
    // The new model file was opened for writing, so it ends empty.
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "");
}

TEST(PipeRunFailure, OverlongLineKeepsEveryLineBeforeIt) {
    ScratchDirectory dir;
    std::string model;
    for (int i = 0; i < 40; ++i) model += "SEIZE " + std::to_string(i) + "\r\n";
    model += std::string(40000, 'L') + "\r\nTERMINATE\r\n";
    writeFileBytes(dir.path() / "OLD.GPS", model);
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "1", "1", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Illegal function call")) << result.standardOutput;
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += std::to_string(i + 1) + " SEIZE " + std::to_string(i) + "\r\n";
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), expected);
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), model);
}

TEST(PipeRunFailure, NewNumberMayNotMakeALineLongerThanATextMayBe) {
    ScratchDirectory dir;
    const std::string longest(32766, 'L');
    writeFileBytes(dir.path() / "OLD.GPS", longest + "\r\n");
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "1", "1", ""}));
    // The new number and its blank make the line longer than a text may be.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Illegal function call")) << result.standardOutput;

    writeFileBytes(dir.path() / "OLD.GPS", std::string(32764, 'L') + "\r\n");
    const auto fits = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "1", "1", ""}));
    EXPECT_EQ(fits.exitStatus, 0);
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "1 " + std::string(32764, 'L') + "\r\n");
}

TEST(PipeRunFailure, CounterOverflowIsReported) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\nB\r\nC\r\n");
    const auto result =
        runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "3E38", "3E37", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Overflow")) << result.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "3E+38 A\r\n");
}

TEST(PipeRunFailure, BreakFromInputEndsWithStatus130) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    writeFileBytes(dir.path() / "NEW.GPS", "old content\r\n");
    const auto result = runProcess(binary, dir.path(), "OLD.GPS\rNEW.GPS\r12\x03");
    EXPECT_EQ(result.exitStatus, 130);
    EXPECT_TRUE(result.standardOutput.ends_with("STARTING LINE NUMBER: *Break*")) << result.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "");
}

TEST(PipeRunFailure, GarbageAnswersNeverCrash) {
    ScratchDirectory dir;
    std::string garbage;
    for (int i = 0; i < 255; ++i) {
        const int byte = (i * 37) % 254 + 1;  // 1 to 254, never the Enter byte
        garbage += static_cast<char>(byte == 13 ? 14 : byte);
    }
    const auto result = runProcess(binary, dir.path(), garbage + "\r" + garbage + "\r");
    EXPECT_TRUE(result.exitStatus == 1 || result.exitStatus == 130) << result.exitStatus;
    EXPECT_TRUE(std::regex_search(result.standardOutput,
                                  std::regex("(at address [0-9A-F]{4}:[0-9A-F]{4}\r\n|\\*Break\\*)$")))
        << result.standardOutput;
}

TEST(PipeRunFailure, BinaryOldModelIsCopiedWithoutCrashing) {
    ScratchDirectory dir;
    std::string model;
    for (int round = 0; round < 64; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            const int value = (byte * 7 + round) % 256;
            model += static_cast<char>(value == 26 ? 'Z' : value);  // no end-of-file mark
        }
    }
    writeFileBytes(dir.path() / "OLD.GPS", model);
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "1", "1", ""}));
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), model);
    EXPECT_TRUE(fs::file_size(dir.path() / "NEW.GPS") > 0);
}

TEST(PipeRun, ClosedStandardOutputDoesNotStopTheRun) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\nB\r\n");
    writeFileBytes(dir.path() / "answers", answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    // Once with standard output closed, once with a reader that has gone away (SIGPIPE).
    const std::string command = "cd '" + dir.path().string() + "' && (exec 1>&-; '" + binary.string() +
                                "' < answers; echo $? > status); (('" + binary.string() +
                                "' < answers; echo $? > status2) | true)";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFileBytes(dir.path() / "status"), "0\n");
    EXPECT_EQ(readFileBytes(dir.path() / "status2"), "0\n");
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n20 B\r\n");
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), "A\r\nB\r\n");
}

class PipeRunSignal : public ::testing::TestWithParam<EndingSignal> {};

TEST_P(PipeRunSignal, AtAPromptTheFilesAreClosedAndTheShellIsTold) {
    const int signalNumber = GetParam().number;
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    writeFileBytes(dir.path() / "NEW.GPS", "old content\r\n");
    const auto result = runProcessAndSignal(binary, dir.path(), "OLD.GPS\rNEW.GPS\r1",
                                            signalNumber, std::chrono::milliseconds(400));
    EXPECT_EQ(result.exitStatus, 128 + signalNumber);
    EXPECT_TRUE(result.standardOutput.ends_with("STARTING LINE NUMBER: *Break*"))
        << result.standardOutput;
    // Opened for writing before the numbers were asked, so it ends empty and closed.
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "");
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), "A\r\n");
}

// The old model is a pipe that has given two lines and then nothing more: the pass waits for
// the third when the signal comes, and the new model keeps the two lines it was given.
TEST_P(PipeRunSignal, DuringThePassTheNewModelKeepsWhatWasWritten) {
    const int signalNumber = GetParam().number;
    ScratchDirectory dir;
    const fs::path oldModel = dir.path() / "OLD.GPS";
    ASSERT_EQ(mkfifo(oldModel.c_str(), 0600), 0);
    // Held open for writing (Linux opens a fifo both ways at once), so the run's read waits.
    const int writer = open(oldModel.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    const std::string lines = "100 A\r\n200 B\r\n";
    ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    const auto result = runProcessAndSignal(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "10", "10"}),
                                            signalNumber, std::chrono::milliseconds(400));
    close(writer);
    EXPECT_EQ(result.exitStatus, 128 + signalNumber);
    EXPECT_TRUE(result.standardOutput.ends_with("Renumbering the Line Numbers...   \r\n\r\n*Break*"))
        << result.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n20 B\r\n");
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, PipeRunSignal, ::testing::ValuesIn(endingSignals()),
                         endingSignalName);

}  // namespace
}  // namespace renumber::testing
