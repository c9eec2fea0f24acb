// File specs typed into the real binary: each refusal gives its report line and exit
// status 1 and leaves the directory as it was; the names this platform accepts go through.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/process_runner.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;

// Sets up a small directory, gives the binary its five answers in one go (old spec, new spec,
// start, increment, closing Enter) and then looks at the exit status, the output and the files.
// One table of refused specs feeds two parameterized suites, first in the place of the new file
// and then in that of the old one, so a row added to it must give the same message in both. The
// remaining tests take specs that need a set-up of their own: the root directory, long names,
// links and devices.
const fs::path binary{RENUMBER_BINARY_PATH};
// Renumbering this from 10 by 10 gives the same bytes back, so a test that must tell new from old
// asks for other numbers, such as 100 and 5.
const std::string oldModel = "10 GENERATE 5\r\n20 TERMINATE 1\r\n";

struct RefusalCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold no blanks or
    // punctuation.
    const char* name;
    std::string spec;
    std::string message;
};

// The row HighByte relies on L being no hex digit: the escape \xe9 stops before it. The rows that
// name sub need that directory, which both suites make; nodir must stay missing.
const RefusalCase refusals[] = {
    {"Star", "A*.GPS", "Bad file name"},
    {"Question", "MODEL?.GPS", "Bad file name"},
    {"Plus", "MO+DEL.GPS", "Bad file name"},
    {"Colon", "MO:DEL.GPS", "Bad file name"},
    {"Bracket", "MO[DEL].GPS", "Bad file name"},
    {"HighByte", "MOD\xe9L.GPS", "Bad file name"},
    {"WildcardInTheLastPart", "sub/A*", "Bad file name"},
    {"Empty", "", "Bad file name or number"},
    {"DriveLetter", "C:NEW.GPS", "Device unavailable"},
    {"Pipe", "PIPE:", "Device unavailable"},
    {"MissingDirectory", "nodir/NEW.GPS", "Path not found"},
    {"Directory", "sub", "Path/File access error"},
};

class RefusedNewSpec : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedNewSpec, ReportsAndCreatesNothing) {
    ScratchDirectory dir;
    // The old model must open, or the run would fail on it before it came to the spec under test.
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    fs::create_directory(dir.path() / "sub");
    // Answers for a whole run are given, so a spec accepted by mistake would show as status 0 and
    // not as input that ran out.
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", GetParam().spec, "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, GetParam().message)) << result.standardOutput;
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"OLD.GPS", "sub"}));
    // entriesOf does not look into sub, and sub/A* could have left a file there.
    EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), oldModel);
}

INSTANTIATE_TEST_SUITE_P(Specs, RefusedNewSpec, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

class RefusedOldSpec : public ::testing::TestWithParam<RefusalCase> {};

// The old model file is opened first, so the new one is never created.
TEST_P(RefusedOldSpec, ReportsBeforeTheNewFileIsMade) {
    ScratchDirectory dir;
    fs::create_directory(dir.path() / "sub");
    const auto result = runProcess(binary, dir.path(), answers({GetParam().spec, "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, GetParam().message)) << result.standardOutput;
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"sub"}));
}

INSTANTIATE_TEST_SUITE_P(Specs, RefusedOldSpec, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileSpecAtRoot, DotDotAboveTheRootIsABadFileName) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    const std::string oldSpec = (dir.path() / "OLD.GPS").string();
    // Started in the root, where .. has nothing above it; the old spec is absolute because the
    // model lies elsewhere.
    const auto result = runProcess(binary, "/", answers({oldSpec, "..", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Bad file name")) << result.standardOutput;
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"OLD.GPS"}));
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), oldModel);
}

TEST(FileSpecNames, LongNamesAndBothSeparatorsAreOrdinaryHere) {
    ScratchDirectory dir;
    fs::create_directory(dir.path() / "sub");
    writeFileBytes(dir.path() / "sub" / "ABCDEFGHIJ.GPS", oldModel);
    // The doubled backslash is one byte in the answer. Linux takes it as part of a name, so the
    // file in sub is found only if the program turns it into a separator.
    const auto result =
        runProcess(binary, dir.path(), answers({"sub\\ABCDEFGHIJ.GPS", "./sub/../Renumbered.Model.gps", "100", "5", ""}));
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "Renumbered.Model.gps"), "100 GENERATE 5\r\n105 TERMINATE 1\r\n");
    EXPECT_EQ(readFileBytes(dir.path() / "sub" / "ABCDEFGHIJ.GPS"), oldModel);
}

TEST(FileSpecNames, LinkToTheOldModelIsTheSameFile) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    fs::create_hard_link(dir.path() / "OLD.GPS", dir.path() / "HARD.GPS");
    fs::create_symlink("OLD.GPS", dir.path() / "SOFT.GPS");
    for (const char* newSpec : {"HARD.GPS", "SOFT.GPS"}) {
        const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", newSpec, "10", "10", ""}));
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(endsWithReport(result.standardOutput, "File already open")) << result.standardOutput;
        // Opening either link for writing would cut the old model to nothing, and the second pass
        // of the loop needs it whole.
        EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), oldModel);
    }
}

TEST(FileSpecDevices, KeyboardAsOldModelFailsAtTheFirstEndTest) {
    ScratchDirectory dir;
    const auto result = runProcess(binary, dir.path(), answers({"kybd:", "NEW.GPS", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Illegal function call")) << result.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "NEW.GPS"), "");  // opened, nothing written
}

TEST(FileSpecDevices, KeyboardCannotTakeTheNewModel) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "KYBD:", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Bad file mode")) << result.standardOutput;
}

TEST(FileSpecDevices, StandardOutputDeviceTakesTheNewModel) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "CONS:", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("10 GENERATE 5\r\n20 TERMINATE 1\r\n"), std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"OLD.GPS"}));
}

TEST(FileSpecDevices, FullDeviceIsADeviceError) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", oldModel);
    // Linux lets this device be opened and then fails the writes for lack of room, so the error
    // comes from writing and not from the spec.
    const auto result = runProcess(binary, dir.path(), answers({"OLD.GPS", "/dev/full", "10", "10", ""}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(endsWithReport(result.standardOutput, "Device I/O error")) << result.standardOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "OLD.GPS"), oldModel);
}

}  // namespace
}  // namespace renumber::testing
