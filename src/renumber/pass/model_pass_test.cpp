// The two routes of the pass, renumberModel and every line through the line step, against each
// other on one table of cases, and both against the pass written plainly from the rules on the
// same table and on generated models: a rule the routes share is held to the plain one too.

#include "renumber/pass/model_pass.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "services/errors/run_error.h"
#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"
#include "support/fake_file_system.h"
#include "support/line_by_line_pass.h"
#include "support/old_numbers.h"
#include "support/plain_pass.h"
#include "support/recording_devices.h"
#include "support/reminder_sets.h"
#include "support/show_escapes.h"

namespace renumber {
namespace {

using testing::FakeCall;
using testing::FakeFileSystem;
using testing::RecordingDevices;

constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

// What the medium does with writes: takes them whole, at most so many bytes at a time, or runs
// full after so many.
struct Medium {
    std::size_t writeLimit = unlimited;
    std::size_t room = unlimited;
};

// Everything a pass leaves behind: the new model file and how it was written, the run's state,
// and the error that stopped it with the statement its report names.
struct PassOutcome {
    std::string newModel;
    std::vector<std::size_t> writes;
    bool stopped = false;
    ErrorCode code{};
    std::string where;
    ErrorCode closeCode{};  // of a fault when the files were closed after the pass
    std::uint32_t counterBits = 0;
    ReminderFlags flags;
    bool followerMode = false;
    std::uint64_t linesWritten = 0;
    std::uint64_t droppedZeros = 0;  // what the warning about bytes 0 counts
    std::vector<NotedPlace> places;  // when they were wanted
};

using Pass = void (*)(PassState&, FileTable&);

PassOutcome outcomeOf(Pass pass, const std::string& model, Number start, Number increment, std::size_t readLimit,
                      Medium medium = {}, const std::function<void(FakeFileSystem&)>& prepare = {},
                      bool placesWanted = false, ReminderFlags flagsBefore = {}) {
    FakeFileSystem fileSystem;
    fileSystem.addFile("/work/OLD.GPS", model);
    fileSystem.readLimit = readLimit;
    fileSystem.writeLimit = medium.writeLimit;
    fileSystem.mediumRoom = medium.room;
    RecordingDevices devices;
    FileTable files{fileSystem, devices};
    PassState state;
    state.lineCounter = start;
    state.increment = increment;
    state.reminders = flagsBefore;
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
    // Asked while the old model file is open, unless a write error has closed it.
    try {
        outcome.droppedZeros = droppedZeroBytes(files, oldModelFile);
    } catch (const RunError&) {
    }
    try {
        closeAllFiles(files);
    } catch (const RunError& error) {
        outcome.closeCode = error.code;
        closeAllFiles(files);
    }
    outcome.newModel = fileSystem.content("/work/NEW.GPS");
    outcome.writes = fileSystem.writeRequests;
    outcome.counterBits = std::bit_cast<std::uint32_t>(state.lineCounter);
    outcome.flags = state.reminders;
    outcome.followerMode = state.followerMode;
    outcome.linesWritten = state.linesWritten;
    outcome.places = places.noted;
    return outcome;
}

std::string repeated(std::string_view lines, std::size_t times) {
    std::string model;
    for (std::size_t i = 0; i < times; ++i) model += lines;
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

// Every kind of line and every construct of the reminders, once.
const std::string everyKind =
    "* Barber shop\r\n100 GENERATE 18,6\r\n110  QUEUE CHAIR\r\n TIM FUNCTION RN1,C3\r\n 0,0/.5,.7/1,3\r\n"
    "  .7,3/1,5\r\n \r\nX\r\ngenerate 5\r\n120 SEIZE BARB\r\n\r\n130 TRANSFER .25,,AWAY\r\n140 TRANSFER BOTH,A,B\r\n"
    "1.5 TRANSFER ,NEXT\r\n10 A TRANSFER ,B ;SEE 2.1\r\nTURN FUNCTION X,D2\r\n0,0/1,1 ; data\r\n"
    "1000 TURN FUNCTION X,D2\r\n1,2*3\r\nSPEND 1\r\n10 X FVARIABLE 2\r\nV1 VARIABLE X1+5*Q2\r\n"
    "RMULT 377,8779\r\n* uses RMULT\r\n ;FUNCTION\r\n;x\r\n *\r\n  *\r\n*\r\n10 TIM FUNCTION X1,D2\r\n"
    "G FUNCTION RN1,D3\r\n1,2\r\n";

// Each reminder word at each distance from the start of a line, and pieces of them.
std::string wordsAtEveryDistance() {
    std::string model;
    for (int gap = 0; gap < 70; ++gap) {
        const std::string blanks(static_cast<std::size_t>(gap), ' ');
        model += "10 " + blanks + "TRANSFER .5\r\n" + blanks + "X TRANSFER ,Y\r\n" + blanks + "RMULT 1\r\n";
        model += blanks + "V VARIABLE 1\r\n" + blanks + "F FUNCTION RN1\r\n1,2\r\n" + blanks + "TURN FUNCTION\r\n";
        model += blanks + "TRAN TABLE 1\r\n" + blanks + "TRANSFE\r\n" + blanks + "FUNCTIO\r\n" + blanks + "RMUL\r\n";
    }
    return model;
}

// One line a model, so each flag tells what that line did: "RN" counts from position 8 of the
// rewritten line, and a point after "TRANSFER" only, both moved by the new number's width.
std::vector<std::string> oneLineModels() {
    std::vector<std::string> models;
    for (std::size_t gap = 0; gap < 10; ++gap) {
        const std::string before(gap, 'X');
        for (const std::string& line : {before + "TURN FUNCTION X,D2", before + "FUNCTION XRN", before + "RN FUNCTION",
                                        before + "TRANSFER ,NEXT", std::string(gap, '.') + "TRANSFER ,NEXT",
                                        "TRANSFER" + before + ".", before + "RMULT", before + "XVARIABLE"}) {
            models.push_back(line + "\r\n1,2\r\n SEIZE\r\n");
        }
    }
    // What must follow a word, on either side of each end of the sixteen places a short line's
    // search looks at a time; after a first line, which the line step takes.
    for (const std::size_t gap : {14, 15, 16, 17, 30, 31, 32, 33, 45}) {
        for (const std::string& line : {"TRANSFER" + std::string(gap, 'X') + ".", "FUNCTION" + std::string(gap, 'X') + "RN"}) {
            models.push_back("10 SEIZE A\r\n" + line + "\r\n1,2\r\n");
        }
    }
    return models;
}

struct PassCase {
    std::string what;
    std::string model;
    Number start = 10;
    Number increment = 10;
    Medium medium = {};
    ReminderFlags flagsBefore = {};
};

// The one table of cases: the line ends and the bytes the rules treat apart, the counter across
// the edges of its text, the longest lines, the reminder words wherever the blocks end, the
// output blocks, and the flags set before the pass.
std::vector<PassCase> passCases() {
    using namespace std::string_literals;
    const std::string longLine(32766, 'A');
    std::vector<PassCase> cases{
        {"CR LF lines", "10 GENERATE 5\r\n* COMMENT\r\n20 TERMINATE 1\r\n"},
        {"LF lines", "10 GENERATE 5\n\n* COMMENT\n20 TERMINATE 1\n"},
        {"CR lines", "10 GENERATE 5\r\r* COMMENT\r20 TERMINATE 1\r"},
        {"mixed ends and an empty line", "A\n\rB\r\nC\rD\nE"},
        {"a 0 between CR and LF", "10 A\r\0\n20 B\r\n"s},
        {"a 0 inside a line", "10 A\0B\r\n20 C\r\n"s},
        {"26 ends the file", "10 A\r\n20 B\x1A" "30 C\r\n"},
        {"runs of LF", "\n\n\n10 A\n\n\n20 B\n"},
        {"zeros, line feeds and the end mark", "10 A\0B\r\n20 C\r\r\n\nX\r\n30 D\nE\r\n40 F\n\r\n\r\n50 G\r\n\n\n\rH\r\n60 I\r\n\x1a 70 J\r\n"s},
        {"a line feed at the end", "10 A\r\n20 B\n"},
        {"a carriage return at the end", "10 A\r\n20 B\r"},
        {"no line end at the end", "10 A\r\n20 B"},
        {"FUNCTION data lines", "1 F FUNCTION RN1,D2\r\n .1,2/.5,3\r\n1,4\r\n2 GENERATE 1\r\n", 1, 1},
        {"reminders", "5 RMULT 1\r\n6 X VARIABLE 2\r\n7 TRANSFER .5,A\r\n8 TRANSFER B\r\n"},
        {"old numbers", repeated(testing::oldNumberModel(), 3)},
        {"every kind", repeated(everyKind, 3)},
        {"negative counters", repeated(everyKind, 2), -5, 1},
        {"through zero", repeated(everyKind, 2), 25, -3},
        {"an increment of 0", everyKind, 7, 0},
        {"fractions", repeated(everyKind, 2), 1, 0.5f},
        {"drift", repeated(testing::oldNumberModel(), 50), 0, 0.1f},
        {"fractional counters", repeated("1 A\r", 1200), 0, 0.1f},
        {"the 7-digit form and 1E+07", repeated(everyKind, 4), 9999990.0f, 1},
        {"the exponent form's rounding", repeated(everyKind, 4), 12345660.0f, 1},
        {"the stall at 16,777,216", repeated(everyKind, 4), 16777200.0f, 1},
        {"steps rounded past 2^24", repeated(everyKind, 4), 16777000.0f, 3},
        {"steps rounded past 2^25", repeated(everyKind, 4), 33554400.0f, 10},
        {"past 10^8", repeated(everyKind, 4), 99999900.0f, 8},
        {"an overflow of the counter", repeated(everyKind, 4), 3e38f, 3e38f},
        {"a comment line of 32,766 bytes", "1 A\r\n*" + longLine.substr(1) + "\r\n2 B\r\n"},
        {"a statement line of 32,766 bytes", "1 A\n" + longLine + "\n2 B\n"},
        {"a statement that fits", "10 " + std::string(32763, 'S') + "\r\n20 B\r\n"},
        {"a line of 32,767 bytes", "1 A\r" + longLine + "A\r2 B\r"},
        {"a data line of 32,766 bytes", "T FUNCTION X\r\n " + longLine.substr(1) + "\r\n20 B\r\n"},
        {"a line longer than a stretch of the scan", "10 A\r\n" + std::string(70000, 'B') + "\r\n"},
        {"lines around the short ones' length",
         repeated("10 " + std::string(52, 'A') + "\r\n20 " + std::string(53, 'B') + " TRANSFER .5\r\n" +
                      std::string(63, '*') + "\r\n",
                  20)},
        {"reminder words at the block edges", modelAcrossBlockEdges()},
        {"words at every distance", wordsAtEveryDistance()},
        {"words at every distance, wide counters", wordsAtEveryDistance(), 9999000.0f, 1},
        {"several blocks of output", repeated(everyKind, 200)},
        {"short writes", repeated(everyKind, 200), 10, 10, Medium{1000, unlimited}},
        {"a full medium", repeated(everyKind, 200), 10, 10, Medium{unlimited, 100000}},
    };
    // Right after a line end, and after two: a 0 begins the next line, and so does the mark.
    for (const std::string& after : {"\r\0"s, "\n\0"s, "\r\n\0"s, "\n\n\0"s, "\r\r\0"s, "\n\r\0"s, "\r\x1a"s,
                                     "\n\x1a"s, "\r\n\x1a"s, "\n\r\x1a"s}) {
        cases.push_back({"a line end then " + testing::showEscapes(after), repeated("10 A" + after + "B\r\n", 3)});
    }
    for (const Number start : {1.0f, 10.0f, 100.0f, 1000.0f, 9999999.0f, 12345678.0f, 1.5f, -5.0f}) {
        for (const std::string& model : oneLineModels()) {
            cases.push_back({testing::showEscapes(model) + " from " + std::to_string(start), model, start, 1});
        }
    }
    // With a flag set, the scan no longer marks its word, unless FUNCTION, which starts follower
    // mode whatever its flag: none set, all, each alone and all but each.
    std::vector<ReminderFlags> flagSets{ReminderFlags{}};
    ReminderFlags all;
    for (std::size_t row = 0; row < reminderCount; ++row) all.add(row);
    flagSets.push_back(all);
    for (std::size_t row = 0; row < reminderCount; ++row) {
        ReminderFlags one;
        one.add(row);
        ReminderFlags others;
        for (std::size_t other = 0; other < reminderCount; ++other) {
            if (other != row) others.add(other);
        }
        flagSets.push_back(one);
        flagSets.push_back(others);
    }
    for (const ReminderFlags& flags : flagSets) {
        for (const std::string& last : {""s, "130 TRANSFER .25,,AWAY\r\n"s, "10 X TRANSFER ,Y\r\n*\r\n"s,
                                        " F FUNCTION RN1,C2\r\n1,2\r\n"s}) {
            cases.push_back({"flags " + std::to_string(flags.set.to_ullong()) + " before, then " + testing::showEscapes(last),
                             repeated(everyKind, 2) + last, 10, 10, {}, flags});
        }
    }
    return cases;
}

// The pass through whole lines must leave exactly what the line step leaves one line at a time,
// whatever the line ends, the bytes the line rules treat specially, the counter and the blocks.
TEST(RenumberModel, TakesEveryLineAsTheLineStepDoes) {
    for (const PassCase& c : passCases()) {
        for (const std::size_t readLimit : {unlimited, std::size_t{4093}, std::size_t{512}, std::size_t{64}, std::size_t{7}}) {
            SCOPED_TRACE(c.what + ", reads of at most " + std::to_string(readLimit) + " bytes");
            const PassOutcome whole =
                outcomeOf(renumberModel, c.model, c.start, c.increment, readLimit, c.medium, {}, false, c.flagsBefore);
            const PassOutcome byLine = outcomeOf(renumberModelLineByLine, c.model, c.start, c.increment, readLimit,
                                                 c.medium, {}, false, c.flagsBefore);
            ASSERT_EQ(whole.newModel, byLine.newModel) << testing::showEscapes(whole.newModel.substr(0, 200));
            EXPECT_EQ(whole.writes, byLine.writes);
            EXPECT_EQ(whole.stopped, byLine.stopped);
            EXPECT_EQ(whole.code, byLine.code);
            EXPECT_EQ(whole.where, byLine.where);
            EXPECT_EQ(whole.counterBits, byLine.counterBits);
            EXPECT_EQ(whole.flags, byLine.flags);
            EXPECT_EQ(whole.followerMode, byLine.followerMode);
            EXPECT_EQ(whole.linesWritten, byLine.linesWritten);
            EXPECT_EQ(whole.droppedZeros, byLine.droppedZeros);
        }
    }
}

// Generated models: lines of pieces of statements, keywords, reminder words, numbers, marks and
// line bytes, so that every rule meets lines it was not written for.
std::string generatedModel(unsigned seed) {
    const std::string pieces[] = {"10 ", "1.5 ", "20  ", "  ", " ", "*", ";", "GENERATE 5", "SEIZE", "FUNCTION",
                                  " RN1,C5", "RN", "TRANSFER", " .25,,A", ",B", "VARIABLE", "FVARIABLE", "RMULT 7",
                                  "0,0/.5,1", " 1,2", "END", "EN", "X", "generate", "\t", "\r\n", "\r\n", "\n", "\r",
                                  std::string(1, '\0'), "\r\n\r\n", std::string(60, 'Y'), "TURN FUNCTION X,D2"};
    std::mt19937 random(seed);
    std::string model;
    const std::size_t pieceCount = 20 + random() % 400;
    for (std::size_t i = 0; i < pieceCount; ++i) model += pieces[random() % std::size(pieces)];
    if (random() % 8 == 0) model += '\x1a' + model;
    return model;
}

// Both routes against the pass written plainly from the rules, on the cases and on generated
// models: the new model, where it stops, the flags, the places and the counter.
TEST(RenumberModel, BothRoutesWriteWhatThePlainRulesWrite) {
    std::vector<PassCase> cases = passCases();
    const Number starts[] = {10, 1, -5, 0.5f, 9999995, 16777210, 3e38f};
    const Number increments[] = {10, 1, 3, 0.1f, -7, 0, 3e38f};
    for (unsigned seed = 0; seed < 300; ++seed) {
        cases.push_back({"generated model " + std::to_string(seed), generatedModel(seed), starts[seed % std::size(starts)],
                         increments[seed / 7 % std::size(increments)]});
    }
    for (const PassCase& c : cases) {
        // A medium that runs full and flags set before are the pass's state, not its rules.
        if (c.medium.room != unlimited || c.flagsBefore.any()) continue;
        const testing::PlainPass plain = testing::plainPass(c.model, c.start, c.increment);
        for (const Pass pass : {renumberModel, renumberModelLineByLine}) {
            SCOPED_TRACE(c.what + (pass == renumberModel ? ", whole lines" : ", line by line"));
            const PassOutcome outcome = outcomeOf(pass, c.model, c.start, c.increment, 4093, c.medium, {}, true);
            ASSERT_EQ(outcome.newModel, plain.output) << testing::showEscapes(c.model.substr(0, 300));
            EXPECT_EQ(outcome.stopped, plain.stops);
            if (plain.stops) {
                EXPECT_EQ(outcome.code, plain.code);
                continue;
            }
            EXPECT_EQ(outcome.counterBits, std::bit_cast<std::uint32_t>(plain.lineCounter));
            EXPECT_EQ(outcome.flags, plain.flags);
            EXPECT_EQ(outcome.places, plain.places);
            EXPECT_EQ(outcome.followerMode, plain.followerMode);
            EXPECT_EQ(outcome.linesWritten, plain.linesWritten);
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
        const PassOutcome outcome = outcomeOf(pass, model, 10, 10, unlimited, {}, {}, true);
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
        EXPECT_EQ(outcomeOf(pass, model, 10, 10, unlimited, {}, {}, true).places, expected);
    }
}

// Across the ends of the blocks, whatever the reads: the places the pass over whole lines notes
// are those of the line step, and wanting them changes nothing else.
TEST(ReminderPlaces, AreThoseOfTheLineStepAcrossBlockEnds) {
    std::string model = modelAcrossBlockEdges();
    // Long lines too, whose places past the first ones are looked up apart.
    for (int i = 0; i < 40; ++i) model += std::string(static_cast<std::size_t>(60 + i * 7), ' ') + "VARIABLE TRANSFER .\r\n";
    model += modelAcrossBlockEdges();
    for (const std::size_t readLimit : {unlimited, std::size_t{4093}, std::size_t{61}}) {
        SCOPED_TRACE("reads of at most " + std::to_string(readLimit) + " bytes");
        const PassOutcome whole = outcomeOf(renumberModel, model, 10, 10, readLimit, {}, {}, true);
        const PassOutcome byLine = outcomeOf(renumberModelLineByLine, model, 10, 10, readLimit, {}, {}, true);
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
            const PassOutcome whole = outcomeOf(renumberModel, model, 10, 10, c.readLimit, {}, prepare);
            const PassOutcome byLine = outcomeOf(renumberModelLineByLine, model, 10, 10, c.readLimit, {}, prepare);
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
