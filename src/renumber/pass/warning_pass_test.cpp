// The warnings as the pass tells them: the pass over whole lines with its cheap look and the
// line step alone give the same warnings at the same lines of the old model, however the
// reads cut the model into blocks, and whatever the counter does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "renumber/pass/model_pass.h"
#include "renumber/pass/warning_watch.h"
#include "services/files/file_table.h"
#include "services/files/line_locator.h"
#include "services/files/model_files.h"
#include "services/text/number.h"
#include "services/text/number_text.h"
#include "support/fake_file_system.h"
#include "support/line_by_line_pass.h"
#include "support/recorded_warnings.h"
#include "support/recording_devices.h"

namespace renumber {
namespace {

using testing::FakeFileSystem;
using testing::RecordedWarnings;

using Pass = void (*)(PassState&, FileTable&);

std::vector<std::string> warningsOf(Pass pass, const std::string& model, Number start, Number increment,
                                    std::size_t readLimit, bool pipe) {
    FakeFileSystem fileSystem;
    fileSystem.addFile("/work/OLD.GPS", model, pipe ? FileKind::Other : FileKind::Regular);
    fileSystem.readLimit = readLimit;
    testing::RecordingDevices devices;
    FileTable files{fileSystem, devices};
    openForReading(files, oldModelFile, TextValue{"OLD.GPS"});
    openForWriting(files, newModelFile, TextValue{"NEW.GPS"});
    LineLocator locator(files, oldModelFile);
    RecordedWarnings lines(locator);
    WarningWatch watch(lines);
    PassState state;
    state.lineCounter = start;
    state.increment = increment;
    state.warnings = &watch;
    pass(state, files);
    watch.finish();
    closeAllFiles(files);
    return lines.told;
}

// Every trap, each a few times over, among plain lines, so that they fall at every place of
// the blocks the reads give, and in both routes.
std::string trapModel() {
    const std::string traps =
        "1 FUNCTION P3,E2\r\n 0,0/1,1\r\n100 1 FUNCTION RN1,D2\r\n 0,0/.5,.7/1,3 ; cumulative\r\n"
        "10 20 SEIZE A\r\n   \r\n  * remark\r\n\t; remark\r\nX FUNCTION P1,L2\r\n 1,SEIZE1/2,SEIZE2\r\n"
        "tim function rn1,c3\r\n0,0/.5,.7/1,3\r\n5 TABLE M1,0,10,20\r\nY FUNCTION RN1,C3\r\n generate 5\r\n"
        "7 EQU 3\n 7  MATRIX X\r";
    std::string model;
    for (int i = 0; i < 40; ++i) {
        model += traps;
        for (int j = 0; j < i; ++j) model += "10  GENERATE 5,2\r\n TIM FUNCTION RN1,C5\r\n 0,0/1,1\r\n";
    }
    return model;
}

TEST(WarningPass, BothRoutesTellTheSameWarningsAtTheSameLines) {
    const std::string model = trapModel();
    const std::vector<std::string> expected = warningsOf(renumberModelLineByLine, model, 10, 10, std::size_t(-1), false);
    ASSERT_FALSE(expected.empty());
    // The first of them, at the lines the model has them.
    EXPECT_EQ(expected.front(), "1: FUNCTION lost its name '1', removed as the old line number");
    EXPECT_EQ(expected[1], "3: FUNCTION lost its name '100 1', removed as the old line number");
    EXPECT_EQ(expected[2], "4: FUNCTION data ended by ';' inside the line, which was numbered as a statement");
    for (const bool pipe : {false, true}) {
        for (const std::size_t readLimit : {std::size_t(-1), std::size_t{4093}, std::size_t{512}, std::size_t{61}}) {
            SCOPED_TRACE(std::string(pipe ? "pipe" : "file") + ", reads of at most " + std::to_string(readLimit));
            EXPECT_EQ(warningsOf(renumberModel, model, 10, 10, readLimit, pipe), expected);
        }
    }
}

// The first statement line whose number shows no more than the one before, and how many do,
// worked out apart: the numbers as numberText writes them and addNumbers steps them, read
// back by the C library.
std::vector<std::string> notGrowing(const std::vector<std::uint64_t>& statementLines, Number start, Number increment) {
    Number counter = start;
    double before = 0;
    std::uint64_t count = 0;
    std::string first;
    for (std::size_t k = 0; k < statementLines.size(); ++k) {
        const std::string text(numberText(counter).view().substr(1));
        const double shown = std::strtod(text.c_str(), nullptr);
        if (k > 0 && !(shown > before) && count++ == 0) {
            first = std::to_string(statementLines[k]) + ": new line number " + text + " is not greater than the one before";
        }
        before = shown;
        counter = addNumbers(counter, increment);
    }
    if (count == 0) return {};
    return {first + (count > 1 ? " (the first of " + std::to_string(count) + " such lines)" : "")};
}

TEST(WarningPass, NumbersThatDoNotGrowAreCountedAlikeByBothRoutes) {
    std::string model;
    std::vector<std::uint64_t> statementLines;
    for (std::uint64_t i = 0; i < 3000; ++i) {
        if (i % 7 == 0) {
            model += "* comment\r\n";
        } else if (i % 11 == 0) {
            model += "\r\n";
        } else {
            model += "10 SEIZE A\r\n";
            statementLines.push_back(i + 1);
        }
    }
    const struct {
        Number start;
        Number increment;
        bool warned;
    } cases[] = {
        {10, 10, false},     {10, 0, true},      {-500, 1, true},   {30000, -10, true}, {9999000, 1, true},
        {16777000, 1, true}, {99999000, 7, true}, {1, 0.5f, false},  {-5, 20, false},    {-0.25f, 0.5f, true},
        {1e-8f, 1e-9f, false}, {1000000, 0.25f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start) + " by " + std::to_string(c.increment));
        const std::vector<std::string> expected = notGrowing(statementLines, c.start, c.increment);
        EXPECT_EQ(!expected.empty(), c.warned);
        EXPECT_EQ(warningsOf(renumberModelLineByLine, model, c.start, c.increment, std::size_t(-1), false), expected);
        for (const std::size_t readLimit : {std::size_t(-1), std::size_t{4093}, std::size_t{61}}) {
            EXPECT_EQ(warningsOf(renumberModel, model, c.start, c.increment, readLimit, false), expected) << readLimit;
        }
    }
}

}  // namespace
}  // namespace renumber
