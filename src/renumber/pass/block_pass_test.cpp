#include "renumber/pass/block_pass.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "renumber/pass/model_pass.h"
#include "support/line_by_line_pass.h"
#include "support/reminder_sets.h"
#include "support/show_escapes.h"
#include "services/errors/run_error.h"
#include "services/files/console_devices.h"
#include "support/fake_file_system.h"
#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"

namespace renumber {
namespace {

constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

class NoDevices final : public ConsoleDevices {
public:
    void writeToScreen(std::string_view) override {}
    void writeToStandardOutput(std::string_view) override {}
};

// The old model file in an in-memory file system, open as file 1, and the new one as file 2.
struct Files {
    explicit Files(const std::string& model, std::size_t readLimit = unlimited) {
        fileSystem.addFile("/work/OLD.GPS", model);
        fileSystem.readLimit = readLimit;
        openForReading(files, oldModelFile, TextValue("OLD.GPS"));
        openForWriting(files, newModelFile, TextValue("NEW.GPS"));
    }
    testing::FakeFileSystem fileSystem;
    NoDevices devices;
    FileTable files{fileSystem, devices};
};

struct Medium {
    std::size_t writeLimit = unlimited;
    std::size_t room = unlimited;
};

struct Outcome {
    std::string written;
    std::vector<std::size_t> writes;
    std::optional<ErrorCode> stoppedWith;
    PassState state;
    std::uint64_t droppedZeros = 0;  // what the warning about bytes 0 counts
};

template <typename Pass>
Outcome renumberWith(Pass pass, const std::string& model, Number start, Number increment, std::size_t readLimit,
                     Medium medium = {}, ReminderFlags flagsBefore = {}) {
    Files files(model, readLimit);
    files.fileSystem.writeLimit = medium.writeLimit;
    files.fileSystem.mediumRoom = medium.room;
    Outcome outcome;
    outcome.state.lineCounter = start;
    outcome.state.increment = increment;
    outcome.state.reminders = flagsBefore;
    try {
        pass(outcome.state, files.files);
        outcome.droppedZeros = droppedZeroBytes(files.files, oldModelFile);
        closeAllFiles(files.files);
    } catch (const RunError& error) {
        outcome.stoppedWith = error.code;
        // A write error has closed the files already.
        try {
            outcome.droppedZeros = droppedZeroBytes(files.files, oldModelFile);
        } catch (const RunError&) {
        }
        closeAllFiles(files.files);
    }
    outcome.written = files.fileSystem.content("/work/NEW.GPS");
    outcome.writes = files.fileSystem.writeRequests;
    return outcome;
}

std::uint32_t bitsOf(Number n) {
    return std::bit_cast<std::uint32_t>(n);
}

// Both ways must come to the same in every respect, whatever size the reads come in.
void expectSameAsLineStep(const std::string& name, const std::string& model, Number start, Number increment,
                          Medium medium = {}, ReminderFlags flagsBefore = {}) {
    for (const std::size_t readLimit : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{512},
                                        std::size_t{4096}, unlimited}) {
        SCOPED_TRACE(name + ", reads of at most " + std::to_string(readLimit));
        const Outcome fast = renumberWith(renumberModel, model, start, increment, readLimit, medium, flagsBefore);
        const Outcome byLines = renumberWith(renumberModelLineByLine, model, start, increment, readLimit, medium, flagsBefore);
        EXPECT_EQ(fast.written, byLines.written);
        EXPECT_EQ(fast.writes, byLines.writes);
        EXPECT_EQ(fast.stoppedWith, byLines.stoppedWith);
        EXPECT_EQ(bitsOf(fast.state.lineCounter), bitsOf(byLines.state.lineCounter));
        EXPECT_EQ(fast.state.followerMode, byLines.state.followerMode);
        EXPECT_EQ(fast.state.reminders, byLines.state.reminders);
        EXPECT_EQ(fast.droppedZeros, byLines.droppedZeros);
    }
}

std::string repeated(const std::string& lines, int times) {
    std::string model;
    for (int i = 0; i < times; ++i) model += lines;
    return model;
}

const std::string statements =
    "10 GENERATE 5,2\r\n20  QUEUE LINE\r\n30   SEIZE CLERK\r\nGENERATE 5\r\n  TERMINATE 1\r\n"
    " 10 GENERATE\r\n10.5 ADVANCE 3\r\n.5 TEST E\r\n10 20 SEIZE\r\n1.2.3 LEAVE\r\n10  \r\n0,0/1,1\r\n \r\n";

const std::string everyKind =
    "* Barber shop\r\n100 GENERATE 18,6\r\n110  QUEUE CHAIR\r\n TIM FUNCTION RN1,C3\r\n 0,0/.5,.7/1,3\r\n"
    "  .7,3/1,5\r\n \r\nX\r\ngenerate 5\r\n120 SEIZE BARB\r\n\r\n130 TRANSFER .25,,AWAY\r\n140 TRANSFER BOTH,A,B\r\n"
    "1.5 TRANSFER ,NEXT\r\n10 A TRANSFER ,B ;SEE 2.1\r\nTURN FUNCTION X,D2\r\n0,0/1,1 ; data\r\n"
    "1000 TURN FUNCTION X,D2\r\n1,2*3\r\nSPEND 1\r\n10 X FVARIABLE 2\r\nV1 VARIABLE X1+5*Q2\r\n"
    "RMULT 377,8779\r\n* uses RMULT\r\n ;FUNCTION\r\n;x\r\n *\r\n  *\r\n*\r\n10 TIM FUNCTION X1,D2\r\n"
    "G FUNCTION RN1,D3\r\n1,2\r\n";

TEST(WholeLines, WriteWhatTheLineStepWritesForEveryKindOfLine) {
    expectSameAsLineStep("statements", repeated(statements, 3), 10, 10);
    expectSameAsLineStep("every kind", repeated(everyKind, 3), 10, 10);
    expectSameAsLineStep("negative counters", repeated(everyKind, 2), -5, 1);
    expectSameAsLineStep("through zero", repeated(everyKind, 2), 25, -3);
    expectSameAsLineStep("an increment of 0", everyKind, 7, 0);
    expectSameAsLineStep("fractions", repeated(everyKind, 2), 1, 0.5f);
    expectSameAsLineStep("drift", repeated(statements, 90), 0, 0.1f);
}

TEST(WholeLines, FollowTheCounterAcrossTheEdgesOfItsText) {
    const std::string lines = repeated(everyKind, 4);
    expectSameAsLineStep("the seven-digit form and 1E+07", lines, 9999990, 1);
    expectSameAsLineStep("the exponent form's rounding", lines, 12345660, 1);
    expectSameAsLineStep("the stall at 16,777,216", lines, 16777200, 1);
    expectSameAsLineStep("steps rounded past 2^24", lines, 16777000, 3);
    expectSameAsLineStep("steps rounded past 2^25", lines, 33554400, 10);
    expectSameAsLineStep("past 10^8", lines, 99999900, 8);
    expectSameAsLineStep("an overflow", lines, 3e38f, 3e38f);
}

TEST(WholeLines, LeaveTheBytesTheLineRulesTreatApartToTheLineStep) {
    using namespace std::string_literals;
    const std::string model =
        "10 A\0B\r\n20 C\r\r\n\nX\r\n30 D\nE\r\n40 F\n\r\n\r\n50 G\r\n\n\n\rH\r\n60 I\r\n\x1a 70 J\r\n"s;
    expectSameAsLineStep("zeros, line feeds and the end mark", model, 10, 10);
    // Right after a line end, and after two: a 0 begins the next line, and so does the mark.
    const std::string afterEnds[] = {"\r\0"s, "\n\0"s, "\r\n\0"s, "\n\n\0"s, "\r\r\0"s, "\n\r\0"s,
                                     "\r\x1a"s, "\n\x1a"s, "\r\n\x1a"s, "\n\r\x1a"s};
    for (const std::string& after : afterEnds) {
        expectSameAsLineStep("a line end then " + testing::showEscapes(after), repeated("10 A" + after + "B\r\n", 3), 10, 10);
    }
    expectSameAsLineStep("a line feed at the end", "10 A\r\n20 B\n", 10, 10);
    expectSameAsLineStep("a carriage return at the end", "10 A\r\n20 B\r", 10, 10);
    expectSameAsLineStep("no line end at the end", "10 A\r\n20 B", 10, 10);
}

TEST(WholeLines, WriteTheLongestLinesAndStopAtLongerOnes) {
    const std::string longest(32766, 'S');
    const std::string fitsWithNumber = "10 " + std::string(32763, 'S');
    expectSameAsLineStep("a comment of 32,766 bytes", "*" + longest.substr(1) + "\r\n10 A\r\n", 10, 10);
    expectSameAsLineStep("a statement that fits", fitsWithNumber + "\r\n20 B\r\n", 10, 10);
    expectSameAsLineStep("a statement too long with its number", longest + "\r\n20 B\r\n", 10, 10);
    expectSameAsLineStep("a line too long to read", longest + "S\r\n20 B\r\n", 10, 10);
    expectSameAsLineStep("a data line of 32,766 bytes", "T FUNCTION X\r\n " + longest.substr(1) + "\r\n20 B\r\n", 10, 10);
    expectSameAsLineStep("a line longer than a stretch of the scan", "10 A\r\n" + std::string(70000, 'B') + "\r\n", 10, 10);
    expectSameAsLineStep("lines around the short ones' length",
                         repeated("10 " + std::string(52, 'A') + "\r\n20 " + std::string(53, 'B') + " TRANSFER .5\r\n" +
                                      std::string(63, '*') + "\r\n",
                                  20),
                         10, 10);
}

TEST(WholeLines, FindTheReminderWordsWhereverTheBlocksEnd) {
    // Each word at each distance from the start of a line, and the reads cut the words anywhere.
    std::string model;
    for (int gap = 0; gap < 70; ++gap) {
        const std::string blanks(static_cast<std::size_t>(gap), ' ');
        model += "10 " + blanks + "TRANSFER .5\r\n" + blanks + "X TRANSFER ,Y\r\n" + blanks + "RMULT 1\r\n";
        model += blanks + "V VARIABLE 1\r\n" + blanks + "F FUNCTION RN1\r\n1,2\r\n" + blanks + "TURN FUNCTION\r\n";
        model += blanks + "TRAN TABLE 1\r\n" + blanks + "TRANSFE\r\n" + blanks + "FUNCTIO\r\n" + blanks + "RMUL\r\n";
    }
    expectSameAsLineStep("words at every distance", model, 10, 10);
    expectSameAsLineStep("words at every distance, wide counters", model, 9999000, 1);
    for (const std::size_t limit : {std::size_t{3}, std::size_t{5}, std::size_t{13}, std::size_t{31}, std::size_t{100}}) {
        SCOPED_TRACE("reads of at most " + std::to_string(limit));
        const Outcome fast = renumberWith(renumberModel, model, 10, 10, limit);
        const Outcome byLines = renumberWith(renumberModelLineByLine, model, 10, 10, limit);
        EXPECT_EQ(fast.written, byLines.written);
        EXPECT_EQ(fast.state.reminders, byLines.state.reminders);
    }
}

// With a flag set, the scan no longer marks its word, unless FUNCTION, which starts follower
// mode whatever its flag.
TEST(WholeLines, TakeTheWordsOfFlagsSetAlreadyAsBefore) {
    const std::string tail[] = {"", "130 TRANSFER .25,,AWAY\r\n", "10 X TRANSFER ,Y\r\n*\r\n", " F FUNCTION RN1,C2\r\n1,2\r\n"};
    for (std::size_t set = 0; set < std::size_t{1} << reminderCount; ++set) {
        ReminderFlags flags;
        for (std::size_t row = 0; row < reminderCount; ++row) {
            if (((set >> row) & 1u) != 0) flags.add(row);
        }
        for (const std::string& last : tail) {
            expectSameAsLineStep("flags " + std::to_string(set) + " before, then " + last, repeated(everyKind, 2) + last, 10,
                                 10, {}, flags);
        }
    }
}

TEST(WholeLines, SetEachFlagForTheLineThatHoldsItsWord) {
    // One line a run, so each flag tells what that line did: "RN" counts from position 8 of the
    // rewritten line, and a point after "TRANSFER" only, both moved by the new number's width.
    std::vector<std::string> lines;
    for (std::size_t gap = 0; gap < 10; ++gap) {
        const std::string before(gap, 'X');
        lines.push_back(before + "TURN FUNCTION X,D2");
        lines.push_back(before + "FUNCTION XRN");
        lines.push_back(before + "RN FUNCTION");
        lines.push_back(before + "TRANSFER ,NEXT");
        lines.push_back(std::string(gap, '.') + "TRANSFER ,NEXT");
        lines.push_back("TRANSFER" + before + ".");
        lines.push_back(before + "RMULT");
        lines.push_back(before + "XVARIABLE");
    }
    for (const Number start : {1.0f, 10.0f, 100.0f, 1000.0f, 9999999.0f, 12345678.0f, 1.5f, -5.0f}) {
        for (const std::string& line : lines) {
            expectSameAsLineStep(line + " from " + std::to_string(start), line + "\r\n1,2\r\n SEIZE\r\n", start, 1);
        }
    }
    // What must follow a word, on either side of each end of the sixteen places a short line's
    // search looks at a time; after a first line, which the line step takes.
    for (const std::size_t gap : {14, 15, 16, 17, 30, 31, 32, 33, 45}) {
        for (const std::string& line : {"TRANSFER" + std::string(gap, 'X') + ".", "FUNCTION" + std::string(gap, 'X') + "RN"}) {
            expectSameAsLineStep(line, "10 SEIZE A\r\n" + line + "\r\n1,2\r\n", 10, 10);
        }
    }
}

TEST(WholeLines, FillTheOutputBlocksAsTheLineStepDoes) {
    // More than one block of output, to a medium that takes little at a time or runs full.
    const std::string model = repeated(everyKind, 200);
    expectSameAsLineStep("several blocks", model, 10, 10);
    expectSameAsLineStep("short writes", model, 10, 10, Medium{1000, unlimited});
    expectSameAsLineStep("a full medium", model, 10, 10, Medium{unlimited, 100000});
}

TEST(WholeLines, ReadNothingPastTheEndOfTheBlock) {
    // Short lines of every kind at every place where the first block's memory ends, all of
    // them searched: under the address sanitizer, a look past the block is a fault.
    const std::string lines = "T FUNCTION RN\r\n1\r\n\r\n2\r\n*\r\n10 TRANSFER .\r\nX\r\n";
    for (std::size_t shift = 0; shift < 64; ++shift) {
        std::string model(shift, ' ');
        model += "\r\n";
        while (model.size() < 64 * 1024 - 400) model += "* " + std::string(60, '-') + "\r\n";
        model += repeated(lines, 20);
        const Outcome fast = renumberWith(renumberModel, model, 10, 10, unlimited);
        const Outcome byLines = renumberWith(renumberModelLineByLine, model, 10, 10, unlimited);
        ASSERT_EQ(fast.written, byLines.written) << "shifted by " << shift;
    }
}

TEST(WholeLines, StopBeforeTheFirstLineTheyLeaveToTheLineStep) {
    // The byte 0, which the line reader drops, leaves the third line to the line step.
    Files files(std::string("10 A\r\n20 B\r\n30 C") + '\0' + "D\r\n40 E\r\n");
    PassState state;
    state.lineCounter = 10;
    state.increment = 10;
    // The block is fetched by the first end test, as the pass does.
    ASSERT_FALSE(atEndOfFile(files.files, oldModelFile));
    renumberWholeLines(state, files.files);
    EXPECT_EQ(state.lineCounter, 30.0f);
    EXPECT_EQ(readLine(files.files, oldModelFile).view(), "30 CD");
    closeAllFiles(files.files);
    EXPECT_EQ(files.fileSystem.content("/work/NEW.GPS"), "10 A\r\n20 B\r\n");
}

}  // namespace
}  // namespace renumber
