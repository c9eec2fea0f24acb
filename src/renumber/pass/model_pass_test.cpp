#include "renumber/pass/model_pass.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/errors/run_error.h"
#include "services/files/file_table.h"
#include "services/files/model_files.h"
#include "support/fake_file_system.h"
#include "support/line_by_line_pass.h"
#include "support/reminder_sets.h"
#include "support/recording_devices.h"
#include "support/show_escapes.h"

namespace renumber {
namespace {

using testing::FakeCall;
using testing::FakeFileSystem;
using testing::RecordingDevices;

// Everything a pass leaves behind: the new model file, the run's state, and the error that
// stopped it with the statement its report names.
struct PassOutcome {
    std::string newModel;
    bool stopped = false;
    ErrorCode code{};
    std::string where;
    ErrorCode closeCode{};  // of a fault when the files were closed after the pass
    std::uint32_t counterBits = 0;
    ReminderFlags flags;
    bool followerMode = false;
    std::uint64_t linesWritten = 0;
    std::vector<NotedPlace> places;  // when they were wanted
};

using Pass = void (*)(PassState&, FileTable&);

PassOutcome outcomeOf(Pass pass, const std::string& model, Number start, Number increment, std::size_t readLimit,
                      const std::function<void(FakeFileSystem&)>& prepare = {}, bool placesWanted = false) {
    FakeFileSystem fileSystem;
    fileSystem.addFile("/work/OLD.GPS", model);
    fileSystem.readLimit = readLimit;
    RecordingDevices devices;
    FileTable files{fileSystem, devices};
    PassState state;
    state.lineCounter = start;
    state.increment = increment;
    RecordedPlaces places;
    if (placesWanted) state.places = &places;
    openForReading(files, oldModelFile, TextValue{"OLD.GPS"});
    openForWriting(files, newModelFile, TextValue{"NEW.GPS"});
    if (prepare) prepare(fileSystem);
    PassOutcome outcome;
    try {
        pass(state, files);
    } catch (const RunError& error) {
        outcome.stopped = true;
        outcome.code = error.code;
        outcome.where = std::string(error.where.file_name()) + ":" + std::to_string(error.where.line());
    }
    try {
        closeAllFiles(files);
    } catch (const RunError& error) {
        outcome.closeCode = error.code;
    }
    outcome.newModel = fileSystem.content("/work/NEW.GPS");
    outcome.counterBits = std::bit_cast<std::uint32_t>(state.lineCounter);
    outcome.flags = state.reminders;
    outcome.followerMode = state.followerMode;
    outcome.linesWritten = state.linesWritten;
    outcome.places = places.noted;
    return outcome;
}

std::string repeated(std::string_view line, std::size_t times) {
    std::string model;
    for (std::size_t i = 0; i < times; ++i) model += line;
    return model;
}

// A model of more than one block, with a reminder word on every place around the 64 KiB
// edges, and a FUNCTION's data running across the first edge.
std::string modelAcrossBlockEdges() {
    std::string model;
    for (int i = 0; model.size() < 3 * diskBlockSize; ++i) {
        switch (i % 7) {
            case 0: model += "10 GENERATE 5\r\n"; break;
            case 1: model += "20 FN1 FUNCTION RN1,C3\r\n0,0/.5,1/1,2\r\n"; break;
            case 2: model += "30 TRANSFER .25,A,B\n"; break;
            case 3: model += "40 X1 VARIABLE P1+1\r"; break;
            case 4: model += std::string(static_cast<std::size_t>(i % 61), ' ') + "50 RMULT 7\r\n"; break;
            case 5: model += "* A COMMENT RMULT\r\n"; break;
            default: model += "60 TERMINATE 1\r\n"; break;
        }
    }
    return model;
}

struct PassCase {
    const char* what;
    std::string model;
    Number start;
    Number increment;
};

// The pass through whole lines must leave exactly what the line step leaves one line at a time,
// whatever the line ends, the bytes the line rules treat specially, the counter and the blocks.
TEST(RenumberModel, TakesEveryLineAsTheLineStepDoes) {
    const std::string longLine(32766, 'A');
    const PassCase cases[] = {
        {"CR LF lines", "10 GENERATE 5\r\n* COMMENT\r\n20 TERMINATE 1\r\n", 10, 10},
        {"LF lines", "10 GENERATE 5\n\n* COMMENT\n20 TERMINATE 1\n", 10, 10},
        {"CR lines", "10 GENERATE 5\r\r* COMMENT\r20 TERMINATE 1\r", 10, 10},
        {"mixed ends and an empty line", "A\n\rB\r\nC\rD\nE", 10, 10},
        {"a 0 between CR and LF", std::string("10 A\r\0\n20 B\r\n", 13), 10, 10},
        {"a 0 inside a line", std::string("10 A\0B\r\n20 C\r\n", 13), 10, 10},
        {"26 ends the file", "10 A\r\n20 B\x1A" "30 C\r\n", 10, 10},
        {"runs of LF", "\n\n\n10 A\n\n\n20 B\n", 10, 10},
        {"FUNCTION data lines", "1 F FUNCTION RN1,D2\r\n .1,2/.5,3\r\n1,4\r\n2 GENERATE 1\r\n", 1, 1},
        {"reminders", "5 RMULT 1\r\n6 X VARIABLE 2\r\n7 TRANSFER .5,A\r\n8 TRANSFER B\r\n", 10, 10},
        {"the 7-digit form and 1E+07", repeated("1 A\r\n", 30), 9999990, 1},
        {"the stall at 16,777,216", repeated("1 A\r\n", 30), 16777200, 1},
        {"rounding past 2^24", repeated("1 A\r\n", 60), 16777000, 3},
        {"negative counters", repeated("1 A\n", 20), -5, 1},
        {"fractional counters", repeated("1 A\r", 1200), 0, 0.1f},
        {"an overflow of the counter", repeated("1 A\r\n", 5), 3e38f, 3e38f},
        {"a comment line of 32,766 bytes", "1 A\r\n*" + longLine.substr(1) + "\r\n2 B\r\n", 10, 10},
        {"a statement line of 32,766 bytes", "1 A\n" + longLine + "\n2 B\n", 10, 10},
        {"a line of 32,767 bytes", "1 A\r" + longLine + "A\r2 B\r", 10, 10},
        {"reminder words at the block edges", modelAcrossBlockEdges(), 10, 10},
    };
    for (const PassCase& c : cases) {
        for (const std::size_t readLimit : {static_cast<std::size_t>(-1), std::size_t{4093}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(c.what) + ", reads of at most " + std::to_string(readLimit) + " bytes");
            const PassOutcome whole = outcomeOf(renumberModel, c.model, c.start, c.increment, readLimit);
            const PassOutcome byLine = outcomeOf(renumberModelLineByLine, c.model, c.start, c.increment, readLimit);
            EXPECT_EQ(whole.newModel, byLine.newModel) << testing::showEscapes(whole.newModel.substr(0, 200));
            EXPECT_EQ(whole.stopped, byLine.stopped);
            EXPECT_EQ(whole.code, byLine.code);
            EXPECT_EQ(whole.where, byLine.where);
            EXPECT_EQ(whole.counterBits, byLine.counterBits);
            EXPECT_EQ(whole.flags, byLine.flags);
            EXPECT_EQ(whole.followerMode, byLine.followerMode);
            EXPECT_EQ(whole.linesWritten, byLine.linesWritten);
        }
    }
}

// The lines of the README's example that meet a reminder's condition, by their lines in the
// new model: the comment and the data line count, the empty line does not.
TEST(ReminderPlaces, AreTheLinesOfTheNewModelThatMeetAReminder) {
    const std::string model =
        "* Barber shop\r\n100 GENERATE 18,6\r\n110  QUEUE CHAIR\r\n TIM FUNCTION RN1,C3\r\n 0,0/.5,.7/1,3\r\n"
        "120 SEIZE BARB\r\n\r\n130 TRANSFER .25,,AWAY\r\n140 TERMINATE 1\r\n";
    const std::vector<NotedPlace> expected{{4, reminderFlagsOf({"FUNCTION"})}, {7, reminderFlagsOf({"TRANSFER"})}};
    for (const Pass pass : {renumberModel, renumberModelLineByLine}) {
        const PassOutcome outcome = outcomeOf(pass, model, 10, 10, static_cast<std::size_t>(-1), {}, true);
        EXPECT_EQ(outcome.places, expected);
        EXPECT_EQ(outcome.linesWritten, 8u);
    }
}

// Each line is noted for what it meets itself, however often the flag was set before it, with
// several reminders on one line, and lines that hold a word without its condition not at all.
TEST(ReminderPlaces, NoteEveryLineForWhatItMeetsItself) {
    const std::string model =
        "1 V VARIABLE 1\r\n2 W VARIABLE 2\r\n3 RMULT 5 VARIABLE\r\n4 TRANSFER ,A\r\n5 TRANSFER .5\r\n"
        "6 F FUNCTION X,D2\r\n1,2\r\n7 TRANSFER .1,A\r\n8 RMULT 7\r\n9 G FUNCTION RN2,C2 TRANSFER .3\r\n";
    const std::vector<NotedPlace> expected{
        {1, reminderFlagsOf({"VARIABLE"})},          {2, reminderFlagsOf({"VARIABLE"})},
        {3, reminderFlagsOf({"VARIABLE", "RMULT"})}, {5, reminderFlagsOf({"TRANSFER"})},
        {8, reminderFlagsOf({"TRANSFER"})},          {9, reminderFlagsOf({"RMULT"})},
        {10, reminderFlagsOf({"FUNCTION", "TRANSFER"})},
    };
    for (const Pass pass : {renumberModel, renumberModelLineByLine}) {
        EXPECT_EQ(outcomeOf(pass, model, 10, 10, static_cast<std::size_t>(-1), {}, true).places, expected);
    }
}

// Across the ends of the blocks, whatever the reads: the places the pass over whole lines notes
// are those of the line step, and wanting them changes nothing else.
TEST(ReminderPlaces, AreThoseOfTheLineStepAcrossBlockEnds) {
    std::string model = modelAcrossBlockEdges();
    // Long lines too, whose places past the first ones are looked up apart.
    for (int i = 0; i < 40; ++i) model += std::string(static_cast<std::size_t>(60 + i * 7), ' ') + "VARIABLE TRANSFER .\r\n";
    model += modelAcrossBlockEdges();
    for (const std::size_t readLimit : {static_cast<std::size_t>(-1), std::size_t{4093}, std::size_t{61}}) {
        SCOPED_TRACE("reads of at most " + std::to_string(readLimit) + " bytes");
        const PassOutcome whole = outcomeOf(renumberModel, model, 10, 10, readLimit, {}, true);
        const PassOutcome byLine = outcomeOf(renumberModelLineByLine, model, 10, 10, readLimit, {}, true);
        const PassOutcome unwanted = outcomeOf(renumberModel, model, 10, 10, readLimit);
        ASSERT_FALSE(byLine.places.empty());
        EXPECT_EQ(whole.places, byLine.places);
        EXPECT_EQ(whole.flags, byLine.flags);
        EXPECT_EQ(whole.flags, unwanted.flags);
        EXPECT_EQ(whole.newModel, unwanted.newModel);
        EXPECT_EQ(whole.linesWritten, unwanted.linesWritten);
        ReminderFlags noted;
        for (const NotedPlace& place : whole.places) noted |= place.met;
        EXPECT_EQ(noted, whole.flags);
    }
}

// A fault of the medium while the old model is read or the new one written is reported at the
// statement the line step names, whichever route the lines around it took.
TEST(RenumberModel, ReportsAFaultAtTheSameStatementAsTheLineStep) {
    const std::string model = modelAcrossBlockEdges();
    const struct {
        const char* what;
        FakeCall call;
        FileFault fault;
        std::size_t readLimit;
        int faults;  // the transfers to let through before the fault, 0 up to this
    } cases[] = {
        {"a read fault", FakeCall::ReadBlock, FileFault::InputOutput, 4093, 48},
        {"a read fault with full blocks", FakeCall::ReadBlock, FileFault::InputOutput, static_cast<std::size_t>(-1), 3},
        {"a full medium", FakeCall::WriteBlock, FileFault::NoSpace, static_cast<std::size_t>(-1), 2},
    };
    for (const auto& c : cases) {
        for (int skip = 0; skip <= c.faults; ++skip) {
            SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(skip) + " transfers");
            const auto prepare = [&](FakeFileSystem& fileSystem) {
                fileSystem.injectFault(c.call, c.fault, skip, 1000);
            };
            const PassOutcome whole = outcomeOf(renumberModel, model, 10, 10, c.readLimit, prepare);
            const PassOutcome byLine = outcomeOf(renumberModelLineByLine, model, 10, 10, c.readLimit, prepare);
            ASSERT_TRUE(byLine.stopped);
            EXPECT_EQ(whole.stopped, byLine.stopped);
            EXPECT_EQ(whole.code, byLine.code);
            EXPECT_EQ(whole.where, byLine.where);
            EXPECT_EQ(whole.closeCode, byLine.closeCode);
            EXPECT_EQ(whole.newModel, byLine.newModel);
        }
    }
}

}  // namespace
}  // namespace renumber
