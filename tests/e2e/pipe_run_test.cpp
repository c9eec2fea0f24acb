// The real binary driven as a script drives it: answers on standard input, the dialogue on
// standard output, model files on disk, every byte compared.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/ending_signals.h"
#include "e2e/process_runner.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Starts the binary on small models and holds its exit status, dialogue and files against expected
// text, which fullTranscript builds for runs that reach the end. The process runner gives the
// input at once, in timed pieces, or with a signal when the moment matters; /bin/sh is used when
// standard input comes from a file or is shared with other commands. Tables of models, answer
// styles and signals drive the parameterized tests. The program opens both files before it asks
// for the numbers, and that order decides what a failure leaves behind.
const fs::path binary{RENUMBER_BINARY_PATH};

// The transcript of a run that goes all the way through with the given report lines.
std::string fullTranscript(const std::string& oldSpec, const std::string& newSpec,
                           const std::string& start, const std::string& increment,
                           const std::vector<std::string>& reminders) {
    // The program echoes an answer after its prompt even when the input is a pipe, so specs and
    // numbers stand here exactly as typed, with any quotes and blanks.
    std::string out = "\r\n\r\nENTER OLD FILE SPEC: " + oldSpec + "\r\nENTER NEW FILE SPEC: " + newSpec +
                      "\r\nSTARTING LINE NUMBER: " + start + "\r\nLINE NUMBER INCREMENT: " + increment +
                      "\r\nRenumbering the Line Numbers...   \r\n\r\n\r\nReminders:\r\n\r\n";
    // The reminders come in the order given; the ZELTRAN line follows even when there are none.
    for (const auto& line : reminders) out += line + "\r\n";
    // The closing answer is empty in these runs, so the line end comes straight after the prompt's
    // last blank. A typed x would be echoed between them.
    out += "Please Set the ZELTRAN Compatibility Setting.\r\n\r\nDone. Press <Enter>. \r\n";
    return out;
}

// EveryReminder expects these four in the order they are declared here. It gets this one from TURN
// FUNCTION X,D2 at the head of its model; the same line after an earlier FUNCTION, in
// CommentsEmptyLinesAndFollowerMode, gives none.
const std::string randomReminder = "Random FUNCTION detected. See Instructions.";
// Depends on a point after the word TRANSFER, as in TRANSFER .25,,AWAY. A point in the line's own
// number, as in 1.5 TRANSFER ,NEXT, does not count.
const std::string transferReminder = "See Instructions for Fractional Mode TRANSFERs.";
const std::string variableReminder = "Please Fully Parenthesize Expressions.";
// The statement alone brings this up: RMULT 7 gets it too, though 7 is far under the limit.
const std::string rmultReminder = "Please Keep RMULT seeds under 100,000,000.";

struct ModelCase {
    const char* name;
    // Raw bytes, line ends included. A model with a zero byte needs the s suffix on its literal,
    // or the string would end at that byte.
    std::string oldModel;
    // Kept as text because the program echoes it as typed: .5 and -5 must appear just so in the
    // transcript.
    std::string start;
    std::string increment;
    // Lines end in CR LF here whatever ended them in the old model, and the empty lines of the old
    // model are gone.
    std::string newModel;
    // In the order the program prints them; empty when the dialogue goes straight to the ZELTRAN
    // line.
    std::vector<std::string> reminders;
};

// Google Test finds this through the argument's namespace and names the case in its messages;
// without it a failure would show the bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << c.name;
}

class ModelRun : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelRun, WritesTheNewModelAndTheTranscriptExactly) {
    const ModelCase& c = GetParam();
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", c.oldModel);
    // The last, empty answer is the closing Enter; without it the input would end at that prompt.
    const auto result =
        runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", c.start, c.increment, ""}));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput,
              fullTranscript("OLD.GPS", "NEW.GPS", c.start, c.increment, c.reminders));
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), c.newModel);
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), c.oldModel);
}

// In OldNumbersRemoved 20 with two blanks before QUEUE loses the number and both blanks, 30 with
// three blanks before SEIZE keeps one of them, and the line that starts with a blank before its 10
// keeps that 10. After TIM FUNCTION the data lines that start with a blank lose one blank and take
// no number, so the counter stands still. Counting from -5 by 1 writes 5 and then 4, without the
// sign, and 9999999 plus 1 is written 1E+07. In ByteRulesOfTheOldModel the zero byte between C and
// D drops out, and byte 26 ends the model after G.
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
                  "10", "10 A\r\n20 B\r\n30 X\r\n40 CD\r\n50 E\r\n60 F\r\n70 \t\xe9\x80Q\r\n80 G\r\n", {}},
        ModelCase{"LastLineWithoutLineEnd", "GENERATE 1\r\nTERMINATE", "-5", "1",
                  "5 GENERATE 1\r\n4 TERMINATE\r\n", {}},
        ModelCase{"LineFeedsEndLines", "A\nB\nC", "10", "10", "10 A\r\n20 B\r\n30 C\r\n", {}},
        ModelCase{"RunsOfLineFeedsAndMixedLineEnds", "\n\nA\n\r\nB\r\rC\n\n\0\nD\r\0\nE\n"s, "10", "10",
                  "10 A\r\n20 B\r\n30 C\r\n40 D\r\n50 E\r\n", {}},
        ModelCase{"EmptyModel", "", "10", "10", "", {}},
        ModelCase{"OnlyEmptyLines", "\r\n\r\n\r", "10", "10", "", {}},
        ModelCase{"IncrementOfZeroAndFractions", "A\r\nB\r\n", ".5", "0", ".5 A\r\n.5 B\r\n", {}},
        ModelCase{"ExponentFormCounter", "A\r\nB\r\n", "9999999", "1", "9999999 A\r\n1E+07 B\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The model of the user guide as an editor may have saved it: every line ended by CR LF, by
// LF alone or by CR alone. All three give the same new model and the same transcript.
TEST(PipeRun, EveryLineEndGivesTheSameNewModel) {
    // The empty line is there to be dropped, and the line after TIM FUNCTION starts with a blank
    // so that it is taken as data.
    const std::vector<std::string> lines = {"* Barber shop",        "100 GENERATE 18,6",
                                            "110  QUEUE CHAIR",     " TIM FUNCTION RN1,C3",
                                            " 0,0/.5,.7/1,3",       "120 SEIZE BARB",
                                            "",                     "130 TRANSFER .25,,AWAY",
                                            "140 TERMINATE 1"};
    // Six lines take the numbers 10 to 60. The comment and the data line take none, so SEIZE gets
    // 40 right after the 30 of TIM. TIM had no old number and keeps its leading blank, which makes
    // two blanks after 30.
    const std::string renumbered =
        "* Barber shop\r\n10 GENERATE 18,6\r\n20 QUEUE CHAIR\r\n30  TIM FUNCTION RN1,C3\r\n"
        "0,0/.5,.7/1,3\r\n40 SEIZE BARB\r\n50 TRANSFER .25,,AWAY\r\n60 TERMINATE 1\r\n";
    for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
        // Prints the control bytes as escapes, so a failure tells which line end it belongs to.
        SCOPED_TRACE(::testing::PrintToString(lineEnd));
        ScratchDirectory dir;
        std::string model;
        for (const auto& line : lines) model += line + lineEnd;
        writeFileBytes(dir.path() / "BARBER.GPS", model);
        const auto result =
            runProcess(binary, dir.path(), answers({"BARBER.GPS", "BARBER2.GPS", "10", "10", ""}));
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, fullTranscript("BARBER.GPS", "BARBER2.GPS", "10", "10",
                                                        {randomReminder, transferReminder}));
        EXPECT_EQ(readFileBytes(dir.path() / "BARBER2.GPS"), renumbered);
        EXPECT_EQ(readFileBytes(dir.path() / "BARBER.GPS"), model);
    }
}

TEST(PipeRun, CounterDriftsInSinglePrecision) {
    ScratchDirectory dir;
    std::string model;
    // Line i carries the sum after i additions, so it takes 1001 lines to see the counter after
    // 1000 of them.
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
    // Ten additions of 0.1 in single precision miss 1 by about one part in ten million, which
    // seven printed digits hide.
    EXPECT_EQ(lines[10], "1 X");
    // After a thousand additions the error shows: 99.99905 and not 100. Working out start plus
    // index times increment, or adding in double precision, would print 100 and fail here.
    EXPECT_EQ(lines[1000], "99.99905 X");
}

TEST(PipeRun, ExistingNewModelFileIsReplaced) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    // Much longer than the new model, so any tail left over from this content would show.
    writeFileBytes(dir.path() / "NEW.GPS", std::string(10000, 'z'));
    runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n");
}

TEST(PipeRun, RefusedAnswersAreAskedAgain) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    // The first answer is refused; the two names after it lose their quotes and outer blanks. 1E39
    // is past single precision, 12x is no number, and 40000% is past the 16-bit integer that the
    // percent sign asks for. &H1F passes as the start, 1 000 passes as the increment despite its
    // blank, and x answers the closing prompt.
    const auto result = runProcess(
        binary, dir.path(),
        answers({"a,b", "\"OLD.GPS\"", "  NEW.GPS  ", "1E39", "12x", "40000%", "&H1F", "1 000", "x"}));
    EXPECT_EQ(result.exitStatus, 0);
    // A refusal repeats the prompt it belongs to and no earlier one: after 1E39 fails, the file
    // specs are not asked for again. Overflow and Type mismatch are printed before Redo from
    // start, while 12x gets that line alone.
    EXPECT_EQ(result.standardOutput,
              "\r\n\r\nENTER OLD FILE SPEC: a,b\r\n\r\nRedo from start\r\n"
              "ENTER OLD FILE SPEC: \"OLD.GPS\"\r\nENTER NEW FILE SPEC:   NEW.GPS  \r\n"
              "STARTING LINE NUMBER: 1E39\r\n\r\nOverflow\r\nRedo from start\r\n"
              "STARTING LINE NUMBER: 12x\r\n\r\nRedo from start\r\n"
              "STARTING LINE NUMBER: 40000%\r\n\r\nType mismatch\r\nRedo from start\r\n"
              "STARTING LINE NUMBER: &H1F\r\nLINE NUMBER INCREMENT: 1 000\r\n"
              "Renumbering the Line Numbers...   \r\n\r\n\r\nReminders:\r\n\r\n"
              "Please Set the ZELTRAN Compatibility Setting.\r\n\r\nDone. Press <Enter>. x\r\n");
    // Hex 1F is 16 + 15 = 31. The file is found under plain NEW.GPS, so the blanks typed around
    // the name did not become part of it.
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "31 A\r\n");
}

// ---- Answers as scripts give them: one per line, with any of the three line ends ----

struct AnswerStyle {
    const char* name;
    // Follows the last answer as well, so the input itself ends with it.
    std::string lineEnd;
};

void PrintTo(const AnswerStyle& style, std::ostream* out) {
    *out << style.name;
}

const AnswerStyle answerStyles[] = {
    {"CarriageReturn", "\r"}, {"LineFeed", "\n"}, {"CarriageReturnLineFeed", "\r\n"}};

std::string quoted(const fs::path& path) {
    // Single quotes keep blanks and dollar signs in a path from the shell; the path itself must
    // hold no single quote.
    return "'" + path.string() + "'";
}

// Runs a command of /bin/sh in `dir`; false when the shell could not run it.
bool runShell(const fs::path& dir, const std::string& command) {
    // The directory changes in the shell alone; the test process stays where it is.
    const std::string line = "cd " + quoted(dir) + " && " + command;
    // This is the status of the last command in the line. A failure of renumber before it does not
    // show here, so the commands write that status to a file of its own.
    return std::system(line.c_str()) == 0;
}

class AnswerStyleRun : public ::testing::TestWithParam<AnswerStyle> {};

TEST_P(AnswerStyleRun, AnswersFromAPipeOrAFileGoThroughTheWholeRun) {
    const std::string input = answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}, GetParam().lineEnd);
    const std::string transcript = fullTranscript("OLD.GPS", "NEW.GPS", "10", "10", {});
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\nB\r\n");

    const auto piped = runProcess(binary, dir.path(), input);
    EXPECT_EQ(piped.exitStatus, 0);
    EXPECT_EQ(piped.standardOutput, transcript);
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n20 B\r\n");

    // Left in place, the file of the first run would satisfy the later check even if the second
    // run wrote nothing.
    fs::remove(dir.path() / "NEW.GPS");
    writeFileBytes(dir.path() / "answers", input);
    // Standard input is now a file and not a pipe, and the transcript must come out the same.
    ASSERT_TRUE(runShell(dir.path(), quoted(binary) + " < answers > transcript; echo $? > status"));
    EXPECT_EQ(readFileBytes(dir.path() / "status"), "0\n");
    EXPECT_EQ(readFileBytes(dir.path() / "transcript"), transcript);
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n20 B\r\n");
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), "A\r\nB\r\n");
}

INSTANTIATE_TEST_SUITE_P(Styles, AnswerStyleRun, ::testing::ValuesIn(answerStyles),
                         [](const auto& info) { return std::string(info.param.name); });

// How the shared standard input reaches the commands.
enum class SharedInput { File, Pipe, HereDocumentOfSh, HereDocumentOfBash };

const char* sharedInputName(SharedInput source) {
    // There is no default, so a compiler can warn when a new source lacks its name. The names
    // become parts of test names and must stay plain letters.
    switch (source) {
        case SharedInput::File: return "File";
        case SharedInput::Pipe: return "Pipe";
        case SharedInput::HereDocumentOfSh: return "HereDocumentOfSh";
        case SharedInput::HereDocumentOfBash: return "HereDocumentOfBash";
    }
    return "";
}

void PrintTo(SharedInput source, std::ostream* out) {
    *out << sharedInputName(source);
}

class SharedInputRun : public ::testing::TestWithParam<std::tuple<AnswerStyle, SharedInput>> {};

// `{ renumber; renumber; } < answers`: each run takes its own answers and nothing more, so the
// second one starts at its first answer and a third command finds the bytes after both.
TEST_P(SharedInputRun, RunsInTurnTakeTheirOwnAnswers) {
    const auto& [style, source] = GetParam();
    // Five answers for each run, and LEFT for neither. The second run counts from 100 by 5, so its
    // new model cannot be mistaken for that of the first.
    const std::string input = answers(
        {"OLD1.GPS", "NEW1.GPS", "10", "10", "", "OLD2.GPS", "NEW2.GPS", "100", "5", "", "LEFT"}, style.lineEnd);
    // The braces give the three commands one standard input. Bytes read ahead from a pipe cannot
    // be put back, so a first run that took more than its own answers would leave the second one
    // short.
    const std::string runs = "{ " + quoted(binary) + " > t1; echo $? > s1; " + quoted(binary) +
                             " > t2; echo $? > s2; cat > rest; }";
    // A here-document ends in a line feed of its own before its end word.
    const bool hereDocument = source == SharedInput::HereDocumentOfSh || source == SharedInput::HereDocumentOfBash;
    // END must stand on a line of its own. Answers ended by CR alone need an extra line feed for
    // that; the other two styles already end in one.
    const std::string body = input.ends_with('\n') ? input : input + "\n";
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD1.GPS", "A\r\nB\r\n");
    writeFileBytes(dir.path() / "OLD2.GPS", "X\nY\n");
    writeFileBytes(dir.path() / "answers", input);
    // The quotes around END stop the shell from expanding anything in the answers.
    writeFileBytes(dir.path() / "here.sh", runs + " <<'END'\n" + body + "END\n");
    // sh and bash each get a turn, since a shell may hand over a here-document as a pipe or as a
    // temporary file.
    const std::string command = source == SharedInput::File               ? runs + " < answers"
                                : source == SharedInput::Pipe             ? "cat answers | " + runs
                                : source == SharedInput::HereDocumentOfSh ? "sh here.sh"
                                                                          : "bash here.sh";
    ASSERT_TRUE(runShell(dir.path(), command));
    // runShell saw the status of cat, the last command, so the two runs are judged by these files.
    EXPECT_EQ(readFileBytes(dir.path() / "s1"), "0\n");
    EXPECT_EQ(readFileBytes(dir.path() / "s2"), "0\n");
    EXPECT_EQ(readFileBytes(dir.path() / "t1"), fullTranscript("OLD1.GPS", "NEW1.GPS", "10", "10", {}));
    EXPECT_EQ(readFileBytes(dir.path() / "t2"), fullTranscript("OLD2.GPS", "NEW2.GPS", "100", "5", {}));
    // With CR alone this is LEFT and CR from a file or a pipe, and LEFT, CR and the added line
    // feed from a here-document. With CR LF the second run must also have taken the line feed
    // behind its last CR, or rest would begin with it.
    EXPECT_EQ(readFileBytes(dir.path() / "rest"),
              "LEFT" + style.lineEnd + (hereDocument ? body.substr(input.size()) : ""));
    // Stops the test before the reads below when a new model is missing.
    ASSERT_TRUE(fs::exists(dir.path() / "NEW1.GPS") && fs::exists(dir.path() / "NEW2.GPS"));
    EXPECT_EQ(readFileBytes(dir.path() / "NEW1.GPS"), "10 A\r\n20 B\r\n");
    EXPECT_EQ(readFileBytes(dir.path() / "NEW2.GPS"), "100 X\r\n105 Y\r\n");
    EXPECT_EQ(readFileBytes(dir.path() / "OLD2.GPS"), "X\nY\n");
}

INSTANTIATE_TEST_SUITE_P(
    StylesAndSources, SharedInputRun,
    ::testing::Combine(::testing::ValuesIn(answerStyles),
                       ::testing::Values(SharedInput::File, SharedInput::Pipe, SharedInput::HereDocumentOfSh,
                                         SharedInput::HereDocumentOfBash)),
    [](const auto& info) {
        // Gives names such as LineFeed_Pipe. Three styles by four sources make twelve tests, and
        // the pair keeps each name unique.
        return std::string(std::get<0>(info.param).name) + "_" + sharedInputName(std::get<1>(info.param));
    });

TEST(PipeRunScript, AnswerEndedByCarriageReturnAloneIsNotKeptWaiting) {
    // The driver sends the last 13 and waits for the run to end with the pipe still open: a
    // program that waited for a 10 after that 13 would never end.
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    const auto result = runProcessInPieces(binary, dir.path(), {answers({"OLD.GPS", "NEW.GPS", "10", "10", ""})},
                                           std::chrono::milliseconds(0), std::chrono::seconds(10));
    // Tells a run that hung from one that ended in the wrong way.
    EXPECT_FALSE(result.killedAtTimeLimit);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, fullTranscript("OLD.GPS", "NEW.GPS", "10", "10", {}));
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n");
}

TEST(PipeRunScript, LineFeedOfACrLfThatComesLateBelongsToItsLineEnd) {
    // Each 10 arrives after the program has taken the 13 before it and gone on: it is not an
    // empty answer of its own.
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    // The line feed that opens a piece completes the line end of the piece before it. Taken as an
    // answer, the first one would have been an empty new file spec and moved the rest along by
    // one. In the last piece the line feed belongs to the increment and the CR is the closing
    // Enter.
    const auto result =
        runProcessInPieces(binary, dir.path(), {"OLD.GPS\r", "\nNEW.GPS\r", "\n10\r", "\n10\r", "\n\r"},
                           std::chrono::milliseconds(150), std::chrono::seconds(10));
    EXPECT_FALSE(result.killedAtTimeLimit);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, fullTranscript("OLD.GPS", "NEW.GPS", "10", "10", {}));
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n");
}

// ---- Arguments ----

// Runs renumber with `arguments` (shell words) on a standard input of answers; what it
// printed, its status and what it left of its input.
struct ArgumentRun {
    std::string standardOutput;
    std::string standardError;
    // As echo wrote it, line feed included, so success reads as 0 and a byte 10.
    std::string status;
    // Equal to the whole input when the program read nothing.
    std::string leftInput;
};

ArgumentRun runWithArguments(const ScratchDirectory& dir, const std::string& arguments, const std::string& input) {
    writeFileBytes(dir.path() / "answers", input);
    // The arguments go in without quotes so that the shell splits and expands them. The status is
    // saved before cat runs, since cat would replace it; cat then takes what the program left of
    // the shared input.
    const std::string command = "{ " + quoted(binary) + " " + arguments +
                                " > out 2> err; echo $? > status; cat > rest; } < answers";
    // The status tested here is that of cat, so an option that renumber refuses does not throw.
    if (!runShell(dir.path(), command)) throw std::runtime_error("the shell failed");
    ArgumentRun run{readFileBytes(dir.path() / "out"), readFileBytes(dir.path() / "err"),
                    readFileBytes(dir.path() / "status"), readFileBytes(dir.path() / "rest")};
    // Removed once they have been read, so a test that lists the directory finds its model files
    // and nothing of this helper.
    for (const char* name : {"answers", "out", "err", "status", "rest"}) fs::remove(dir.path() / name);
    return run;
}

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // The system gives directory entries in no set order, and the callers compare the vectors
    // element by element.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PipeRunArguments, HelpAndVersionAnswerWithoutTheDialogue) {
    struct Case {
        const char* arguments;
        const char* outputStart;
    };
    // The version is matched up to its first point, so a later 1.x passes too.
    for (const Case& c : {Case{"--help", "Usage: renumber\n"}, Case{"-h", "Usage: renumber\n"},
                          Case{"--version", "renumber 1."}}) {
        SCOPED_TRACE(c.arguments);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", "A\n");
        const std::string input = answers({"OLD.GPS", "NEW.GPS", "10", "10", ""});
        const ArgumentRun run = runWithArguments(dir, c.arguments, input);
        EXPECT_EQ(run.status, "0\n");
        EXPECT_TRUE(run.standardOutput.starts_with(c.outputStart)) << run.standardOutput;
        EXPECT_EQ(run.standardOutput.find("ENTER OLD FILE SPEC"), std::string::npos);
        EXPECT_EQ(run.standardError, "");
        // Not a byte was taken, so the next command on the same input would still get every
        // answer.
        EXPECT_EQ(run.leftInput, input);
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"OLD.GPS"});
    }
}

TEST(PipeRunArguments, AnUnknownOptionIsRefusedWithStatusTwoAndTouchesNothing) {
    struct Case {
        std::string arguments;  // as the shell reads them
        std::string shown;
    };
    // The second case shows that the case of letters counts, and the third that the option is
    // named even after two plain words. In the last one the shell's printf turns octal 033, 377
    // and 001 into the bytes 27, 255 and 1; the message must spell them \x1B, \xFF and \x01, so
    // that a terminal does not act on them.
    const Case cases[] = {
        {"-x", "-x"},
        {"--HELP", "--HELP"},
        {"OLD.GPS NEW.GPS --x=1", "--x=1"},
        {"\"--$(printf '\\033[2J\\377\\001')\"", "--\\x1B[2J\\xFF\\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", "A\n");
        // A run that got as far as the dialogue would have replaced this content.
        writeFileBytes(dir.path() / "NEW.GPS", "keep\r\n");
        const std::string input = answers({"OLD.GPS", "NEW.GPS", "10", "10", ""});
        const ArgumentRun run = runWithArguments(dir, c.arguments, input);
        // Status 2 sets a wrong command line apart from the 1 of a run that failed.
        EXPECT_EQ(run.status, "2\n");
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError, "renumber: unknown option '" + c.shown +
                                         "'\nTry 'renumber --help' for more information.\n");
        EXPECT_EQ(run.leftInput, input);
        EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), "A\n");
        EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "keep\r\n");
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"NEW.GPS", "OLD.GPS"}));
    }
}

TEST(PipeRunFailure, MissingOldModelStopsBeforeTheNumbers) {
    ScratchDirectory dir;
    const auto result = runProcess(binary, dir.path(), answers({"NONE.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    // The old file is opened only after both specs have been asked for, so the report follows the
    // echo of the second one and no number is asked.
    EXPECT_TRUE(result.standardOutput.starts_with(
        "\r\n\r\nENTER OLD FILE SPEC: NONE.GPS\r\nENTER NEW FILE SPEC: NEW.GPS\r\n\r\n"
        "File not found in module TAVRO    at address "))
        << result.standardOutput;
    EXPECT_TRUE(endsWithReport(result.standardOutput, "File not found"));
    EXPECT_FALSE(fs::exists(dir.path() / "NEW.GPS"));
}

// The address of the report at the end of `output`, or "" when there is none.
std::string reportAddress(const std::string& output) {
    std::smatch match;
    // Anchored at the end, so a report followed by more output does not count.
    if (!std::regex_search(output, match, std::regex("at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n$"))) return "";
    return match[1];
}

TEST(PipeRunFailure, TheAddressNamesTheFailingStatement) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "10 A\r\n");
    const auto oldMissing = runProcess(binary, dir.path(), answers({"NONE.GPS", "NEW.GPS", "10", "10", ""}));
    // Other names and numbers than in the run before: the address must depend on the statement and
    // not on the answers.
    const auto otherOldMissing = runProcess(binary, dir.path(), answers({"GONE.GPS", "X.GPS", "1", "1", ""}));
    const auto sameFile = runProcess(binary, dir.path(), answers({"OLD.GPS", "OLD.GPS", "10", "10", ""}));
    const auto newMissing = runProcess(binary, dir.path(), answers({"OLD.GPS", "nodir/NEW.GPS", "10", "10", ""}));
    // Stops at the increment prompt, which gives a third place to fail.
    const auto inputEnds = runProcess(binary, dir.path(), "OLD.GPS\rNEW.GPS\r10\r");
    const std::string address = reportAddress(oldMissing.standardOutput);
    ASSERT_NE(address, "") << oldMissing.standardOutput;
    // The addresses are compared with one another and not with a value written here, so the test
    // does not pin down what they are.
    EXPECT_EQ(reportAddress(otherOldMissing.standardOutput), address);
    // Opening the new model file is another statement, whatever goes wrong in it.
    const std::string opening = reportAddress(sameFile.standardOutput);
    EXPECT_NE(opening, "");
    EXPECT_NE(opening, address);
    EXPECT_EQ(reportAddress(newMissing.standardOutput), opening);
    EXPECT_NE(reportAddress(inputEnds.standardOutput), "");
    EXPECT_NE(reportAddress(inputEnds.standardOutput), address);
    EXPECT_NE(reportAddress(inputEnds.standardOutput), opening);
}

TEST(PipeRunFailure, SameFileTwiceLeavesTheOldModelUntouched) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "10 A\r\n");
    // The leading ./ makes the two specs differ as text while they name one file.
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "./OLD.GPS", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "File already open")) << result.standardOutput;
    // Opening the file a second time, for writing, would have emptied it.
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), "10 A\r\n");
}

TEST(PipeRunFailure, InputEndingEarlyIsReported) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    // Three answers and no more, so the increment prompt meets the end of the input.
    const auto result = runProcess(binary, dir.path(), "OLD.GPS\rNEW.GPS\r10\r");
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
    // 40000 bytes are more than a line may have. TERMINATE comes after it and must not reach the
    // new model.
    model += std::string(40000, 'L') + "\r\nTERMINATE\r\n";
    writeFileBytes(dir.path() / "OLD.GPS", model);
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "1", "1", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Illegal function call")) << result.standardOutput;
    std::string expected;
    // Runs from 1 SEIZE 0 to 40 SEIZE 39. NEW.GPS did not exist before the run, which is why the
    // partial model stays.
    for (int i = 0; i < 40; ++i) expected += std::to_string(i + 1) + " SEIZE " + std::to_string(i) + "\r\n";
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), expected);
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), model);
}

TEST(PipeRunFailure, LongestLineEndedByLineFeedPassesAndOneByteMoreStops) {
    // A comment line is copied as it is, so the longest line that can be read goes through whole.
    const std::string longest = "*" + std::string(32765, 'L');
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\n" + longest + "\nB\n");
    const auto fits = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(fits.exitStatus, 0);
    // The comment line takes no number, so B gets the 20 that follows the 10 of A.
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n" + longest + "\r\n20 B\r\n");

    // The M brings the line from 32766 bytes to 32767.
    const std::string tooLong = "A\n" + longest + "M\nB\n";
    writeFileBytes(dir.path() / "OLD.GPS", tooLong);
    fs::remove(dir.path() / "NEW.GPS");  // a new file keeps the lines before the failure
    const auto stops = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(stops.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(stops.standardOutput, "Illegal function call")) << stops.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n");
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), tooLong);
}

TEST(PipeRunFailure, NewNumberMayNotMakeALineLongerThanATextMayBe) {
    ScratchDirectory dir;
    // A line of 32766 bytes can still be read, but the 1 and its blank would make it 32768.
    const std::string longest(32766, 'L');
    writeFileBytes(dir.path() / "OLD.GPS", longest + "\r\n");
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "1", "1", ""}));
    // The new number and its blank make the line longer than a text may be.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Illegal function call")) << result.standardOutput;

    // 32764 + 2 = 32766 bytes, which must go through.
    writeFileBytes(dir.path() / "OLD.GPS", std::string(32764, 'L') + "\r\n");
    const auto fits = runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "1", "1", ""}));
    EXPECT_EQ(fits.exitStatus, 0);
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "1 " + std::string(32764, 'L') + "\r\n");
}

TEST(PipeRunFailure, CounterOverflowIsReported) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\nB\r\nC\r\n");
    // A gets 3E38 and the counter moves to 3.3E38, still under the single precision limit of about
    // 3.4E38. The next addition would make 3.6E38 and overflows.
    const auto result =
        runProcess(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "3E38", "3E37", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Overflow")) << result.standardOutput;
    // B is missing although its number, 3.3E38, still fits: the addition that fails comes before B
    // is written.
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "3E+38 A\r\n");
}

TEST(PipeRunFailure, BreakFromInputEndsWithStatus130) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    writeFileBytes(dir.path() / "NEW.GPS", "old content\r\n");
    // Byte 3 is what Ctrl+C sends; it comes while the number 12 is still without its line end.
    const auto result = runProcess(binary, dir.path(), "OLD.GPS\rNEW.GPS\r12\x03");
    // 128 + 2, where 2 is SIGINT, as a shell reports a command ended by Ctrl+C.
    EXPECT_EQ(result.exitStatus, 130);
    // The 12 is not in the output: the program echoes an answer once it is complete, and this one
    // never was.
    EXPECT_TRUE(result.standardOutput.ends_with("STARTING LINE NUMBER: *Break*")) << result.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "old content\r\n");  // replaced only by a whole model
}

TEST(PipeRunFailure, GarbageAnswersNeverCrash) {
    ScratchDirectory dir;
    std::string garbage;
    for (int i = 0; i < 255; ++i) {
        // 37 and 254 share no factor, so 254 steps pass through every value from 1 to 254, and the
        // 255th repeats the 1.
        const int byte = (i * 37) % 254 + 1;  // 1 to 254, never the Enter byte
        garbage += static_cast<char>(byte == 13 ? 14 : byte);
    }
    const auto result = runProcess(binary, dir.path(), garbage + "\r" + garbage + "\r");
    // Byte 3 is among the garbage, so a break is as good an end here as a report.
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
            // 7 is odd, so the 256 steps of a round hit each value once, and the round number
            // shifts them to put other bytes side by side. 64 rounds make 16384 bytes.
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

class PipeRunSignal : public ::testing::TestWithParam<EndingSignal> {};

TEST_P(PipeRunSignal, AtAPromptTheFilesAreClosedAndTheShellIsTold) {
    const int signalNumber = GetParam().number;
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "A\r\n");
    writeFileBytes(dir.path() / "NEW.GPS", "old content\r\n");
    // The 1 has no line end after it, so the program is waiting inside the number prompt when the
    // signal comes.
    const auto result = runProcessAndSignal(binary, dir.path(), "OLD.GPS\rNEW.GPS\r1",
                                            signalNumber, std::chrono::milliseconds(400));
    // The shell's way to report a command ended by a signal; signal 15, for one, gives 143.
    EXPECT_EQ(result.exitStatus, 128 + signalNumber);
    EXPECT_TRUE(result.standardOutput.ends_with("STARTING LINE NUMBER: *Break*"))
        << result.standardOutput;
    // Opened for writing before the numbers were asked, but replaced only by a whole model.
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "old content\r\n");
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
    // Written before the run starts; two short lines fit in the pipe's buffer, so this does not
    // wait for a reader.
    ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    // No closing Enter is given, since the run must not get as far as that prompt.
    const auto result = runProcessAndSignal(binary, dir.path(), answers({"OLD.GPS", "NEW.GPS", "10", "10"}),
                                            signalNumber, std::chrono::milliseconds(400));
    // Closed only now: with no writer left, the run would have read an end of file and finished in
    // the normal way.
    close(writer);
    EXPECT_EQ(result.exitStatus, 128 + signalNumber);
    EXPECT_TRUE(result.standardOutput.ends_with("Renumbering the Line Numbers...   \r\n\r\n*Break*"))
        << result.standardOutput;
    // Lines still held in a buffer when the signal came must have been written out before the
    // exit.
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "10 A\r\n20 B\r\n");
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, PipeRunSignal, ::testing::ValuesIn(endingSignals()),
                         endingSignalName);

}  // namespace
}  // namespace renumber::testing
