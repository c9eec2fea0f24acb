// The new model on standard output through the real binary, in blocks: the same bytes as the
// new model file whatever standard output is, what it held before kept, and every way it
// fails reported as the stream's; so too for a name that leads to the file standard output
// (or standard error) writes, in the batch form and the dialogue. Standard output that is the
// old model's file is refused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>

#include "e2e/process_runner.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;

const fs::path binary{RENUMBER_BINARY_PATH};
const std::string compatibility = "note: Please Set the ZELTRAN Compatibility Setting.";

// Over a megabyte of lines of many lengths, reminders among them, so the model takes several
// blocks and lines fall across their ends.
std::string largeModel() {
    std::string model;
    for (int i = 0; model.size() < 1200000; ++i) {
        model += i % 7 == 0 ? "G FUNCTION RN1,D3\r\n" : i % 5 == 0 ? "TRANSFER .25,,AWAY\n" : "";
        model += std::to_string(i) + " ADVANCE " + std::string(static_cast<std::size_t>(i % 90), 'X') + "\r\n";
    }
    return model;
}

// Runs `command` in `dir` through the shell, `renumber` standing for the binary; the shell's
// status is written to "status".
int runInShell(const fs::path& dir, const std::string& command) {
    std::string line = "cd '" + dir.string() + "' && { ";
    for (std::size_t at = 0; at < command.size();) {
        const std::size_t word = command.find("renumber", at);
        line += command.substr(at, word - at);
        if (word == std::string::npos) break;
        line += "'" + binary.string() + "'";
        at = word + 8;
    }
    if (std::system((line + "; echo $? > status; }").c_str()) != 0) throw std::runtime_error("the shell failed");
    return std::stoi(readFileBytes(dir / "status"));
}

struct OutputCase {
    const char* name;
    std::string command;  // the new model to "out" after what it held, the report to "err"
    std::string before;   // what "out" holds before the run
    std::string newSpec;  // as the report names it
    friend void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.command; }
};

class StandardOutputModel : public ::testing::TestWithParam<OutputCase> {};

TEST_P(StandardOutputModel, IsTheNewModelFileByteForByte) {
    const OutputCase& c = GetParam();
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", largeModel());
    ASSERT_EQ(runInShell(dir.path(), "renumber -q OLD.GPS NEW.GPS"), 0);
    writeFileBytes(dir.path() / "out", c.before);
    EXPECT_EQ(runInShell(dir.path(), c.command), 0);
    const std::string expected = c.before + readFileBytes(dir.path() / "NEW.GPS");
    EXPECT_TRUE(readFileBytes(dir.path() / "out") == expected);
    const std::string report = readFileBytes(dir.path() / "err");
    const std::string closing = c.newSpec + ": " + compatibility + "\n";
    ASSERT_GE(report.size(), closing.size());
    EXPECT_EQ(report.substr(report.size() - closing.size()), closing);
}

const OutputCase outputCases[] = {
    {"File", "renumber OLD.GPS - > out 2> err", "", "-"},
    {"AppendedToFile", "renumber OLD.GPS - >> out 2> err", "earlier\n", "-"},
    {"Pipe", "renumber OLD.GPS - 2> err | cat > out", "", "-"},
    {"DeviceName", "renumber OLD.GPS CONS: > out 2> err", "", "CONS:"},
    // The file standard output writes, named: written as "-" writes it.
    {"NamedFile", "renumber OLD.GPS /dev/stdout > out 2> err", "", "/dev/stdout"},
    {"NamedFileAppended", "renumber OLD.GPS /dev/stdout >> out 2> err", "earlier\n", "/dev/stdout"},
    {"NamedFileByItsOwnName", "renumber OLD.GPS out >> out 2> err", "earlier\n", "out"},
    // The file standard error writes: the report stays on standard output.
    {"StandardErrorsFile", "renumber OLD.GPS /dev/stderr 2>> out > err", "earlier\n", "/dev/stderr"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, StandardOutputModel, ::testing::ValuesIn(outputCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::string command;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.command; }
};

class StandardOutputFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StandardOutputFailure, IsADeviceErrorOfTheNewModel) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", largeModel());
    EXPECT_EQ(runInShell(dir.path(), GetParam().command), 1);
    EXPECT_EQ(readFileBytes(dir.path() / "err"), "renumber: -: Device I/O error\n");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StandardOutputFailure,
    ::testing::Values(FailureCase{"ReaderGone", "{ renumber -q OLD.GPS - 2> err; echo $? > ran; } | head -c 1 > /dev/null; "
                                              "(exit $(cat ran))"},
                      FailureCase{"OpenForReadingOnly", "renumber -q OLD.GPS - 1< /dev/null 2> err"},
                      FailureCase{"Closed", "renumber -q OLD.GPS - >&- 2> err"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file standard output writes, named as the new model between lines of the shell's own: they
// stay where they are, and the model stands between them as "-" puts it.
TEST(NamedStandardOutputFile, KeepsTheShellsLinesAroundTheBatchFormsModel) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", largeModel());
    ASSERT_EQ(runInShell(dir.path(), "renumber -q OLD.GPS NEW.GPS"), 0);
    EXPECT_EQ(runInShell(dir.path(), "{ echo header; renumber -q OLD.GPS /dev/stdout; echo footer; } > out"), 0);
    EXPECT_TRUE(readFileBytes(dir.path() / "out") == "header\n" + readFileBytes(dir.path() / "NEW.GPS") + "footer\n");
}

// In the dialogue the transcript is the one the device CONS: gives, the model in its place
// after the dialogue so far, over several blocks, and what the file held stays before it.
TEST(NamedStandardOutputFile, TakesTheDialoguesTranscriptAsCONSDoes) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", largeModel());
    writeFileBytes(dir.path() / "cons-answers", "OLD.GPS\nCONS:\n10\n10\n\n");
    writeFileBytes(dir.path() / "answers", "OLD.GPS\n/dev/stdout\n10\n10\n\n");
    ASSERT_EQ(runInShell(dir.path(), "renumber < cons-answers > cons"), 0);
    std::string transcript = readFileBytes(dir.path() / "cons");
    const std::string consAnswer = "NEW FILE SPEC: CONS:";
    const std::size_t answer = transcript.find(consAnswer);
    ASSERT_NE(answer, std::string::npos);
    transcript.replace(answer, consAnswer.size(), "NEW FILE SPEC: /dev/stdout");
    EXPECT_EQ(runInShell(dir.path(), "{ echo header; renumber < answers; echo footer; } > out"), 0);
    EXPECT_TRUE(readFileBytes(dir.path() / "out") == "header\n" + transcript + "footer\n");
    writeFileBytes(dir.path() / "log", "earlier\n");
    EXPECT_EQ(runInShell(dir.path(), "renumber < answers >> log"), 0);
    EXPECT_TRUE(readFileBytes(dir.path() / "log") == "earlier\n" + transcript);
}

// A run that fails keeps what the file held and the lines written before the failure, as "-"
// does; the batch form removes no new file here, as this one is the shell's.
TEST(NamedStandardOutputFile, AFailedRunKeepsWhatTheFileHeld) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "OLD.GPS", "10 SEIZE A\n20 " + std::string(40000, 'X') + "\n");
    writeFileBytes(dir.path() / "out", "earlier\n");
    EXPECT_EQ(runInShell(dir.path(), "renumber -q OLD.GPS /dev/stdout >> out 2> err"), 1);
    EXPECT_EQ(readFileBytes(dir.path() / "out"), "earlier\n10 SEIZE A\r\n");
    EXPECT_EQ(readFileBytes(dir.path() / "err"),
              "renumber: OLD.GPS:2: Illegal function call (the line is longer than 32,766 bytes)\n");
}

// The old model read from the file standard output writes is not written into as well.
TEST(NamedStandardOutputFile, OfTheOldModelIsAlreadyOpen) {
    ScratchDirectory dir;
    writeFileBytes(dir.path() / "out", "10 SEIZE A\n");
    EXPECT_EQ(runInShell(dir.path(), "renumber -q out /dev/stdout >> out 2> err"), 1);
    EXPECT_EQ(readFileBytes(dir.path() / "err"), "renumber: /dev/stdout: File already open\n");
    EXPECT_EQ(readFileBytes(dir.path() / "out"), "10 SEIZE A\n");
}

// Standard output that writes to the old model's own file would grow it as it is read, without
// end: the run is refused as one that names the file twice, whichever way the model goes there.
TEST(StandardOutputOfTheOldModel, IsAlreadyOpen) {
    const std::string model = "10 SEIZE A\n";
    struct Case {
        const char* command;
        const char* failure;  // on standard error, or at the end of the transcript
    };
    const Case cases[] = {
        {"renumber -q OLD.GPS - >> OLD.GPS 2> err", "renumber: -: File already open\n"},
        {"renumber -q OLD.GPS CONS: >> OLD.GPS 2> err", "renumber: CONS:: File already open\n"},
        {"renumber < answers >> OLD.GPS 2> err", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ScratchDirectory dir;
        writeFileBytes(dir.path() / "OLD.GPS", model);
        writeFileBytes(dir.path() / "answers", "OLD.GPS\nCONS:\n10\n10\n\n");
        EXPECT_EQ(runInShell(dir.path(), c.command), 1);
        EXPECT_EQ(readFileBytes(dir.path() / "err"), c.failure);
        const std::string after = readFileBytes(dir.path() / "OLD.GPS");
        ASSERT_TRUE(after.starts_with(model));
        // The dialogue's transcript goes there, as the shell sent it, but no model.
        if (c.failure[0] == '\0') {
            EXPECT_TRUE(endsWithReport(after, "File already open"));
        } else {
            EXPECT_EQ(after, model);
        }
    }
}

}  // namespace
}  // namespace renumber::testing
