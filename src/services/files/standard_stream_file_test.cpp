// A new model named by a path that leads to the very file standard output or standard error
// writes: written through that stream after what the file holds, never replaced nor cut, and
// kept whatever stops the run; any other file is replaced as before. Standard output that is
// the old model's file is refused.

#include "services/files/standard_stream_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "services/files/line_writing.h"
#include "services/files/model_files.h"
#include "support/fake_file_system.h"
#include "support/raised_code.h"
#include "support/recording_devices.h"

namespace renumber::testing {
namespace {

constexpr int oldFile = 1;
constexpr int newFile = 2;
const std::string shellFile = "/work/out.txt";
const std::string held = "header\n";
const std::string line = "10 GENERATE 18,6";

struct StreamCase {
    const char* name;
    std::string outputFile;  // what standard output writes to; empty when it is not open
    std::string errorFile;   // what standard error writes to
    std::string opened;      // the new model's path
    bool keptWhatItHeld;     // written after "header\n" rather than in place of it
    bool toStandardOutput;   // writesToStandardOutput
    friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

// The file the shell sent standard output to, "header\n" in it, also named /dev/stdout, and
// another file.
class ShellsFile : public ::testing::Test {
protected:
    ShellsFile() {
        fs.addFile(shellFile, held);
        fs.addSymbolicLink("/dev/stdout", shellFile);
        fs.addFile("/dev/other", "");
        fs.standardOutputName = shellFile;
    }

    FakeFileSystem fs;
    RecordingDevices devices;
    FileTable files{fs, devices};
};

class NamedStandardStream : public ShellsFile, public ::testing::WithParamInterface<StreamCase> {
protected:
    NamedStandardStream() {
        fs.standardOutputName = GetParam().outputFile;
        fs.standardErrorName = GetParam().errorFile;
    }
};

TEST_P(NamedStandardStream, IsWrittenThroughTheStreamAfterWhatTheFileHeld) {
    const StreamCase& c = GetParam();
    openPathForWriting(files, newFile, c.opened);
    EXPECT_EQ(writesToStandardOutput(files, newFile), c.toStandardOutput);
    writeLine(files, newFile, TextValue{line});
    closeAllFiles(files);
    EXPECT_EQ(fs.content(shellFile), (c.keptWhatItHeld ? held : "") + line + "\r\n");
    if (c.keptWhatItHeld) {
        EXPECT_EQ(fs.truncateCount, 0);
    }
    // No unfinished file was made beside it, nor anywhere else.
    EXPECT_EQ(fs.namesIn("/work"), std::vector<std::string>{"out.txt"});
    EXPECT_TRUE(fs.namesIn("/tmp").empty());
    EXPECT_EQ(fs.openHandleCount(), 0);
}

const StreamCase streamCases[] = {
    {"StandardOutputsFileByItsName", shellFile, "", shellFile, true, true},
    {"StandardOutputsFileThroughALink", shellFile, "", "/dev/stdout", true, true},
    {"StandardErrorsFile", "", shellFile, shellFile, true, false},
    {"BothStreamsOneFile", shellFile, shellFile, shellFile, true, true},
    {"StreamsOfOtherFiles", "/dev/other", "/dev/other", shellFile, false, false},
    {"NoStreamOpen", "", "", shellFile, false, false},
};

INSTANTIATE_TEST_SUITE_P(Streams, NamedStandardStream, ::testing::ValuesIn(streamCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The streams are looked at only for a file that is there: a new one is created as before.
TEST_F(ShellsFile, ANameOfNothingIsCreated) {
    openPathForWriting(files, newFile, "/work/NEW.GPS");
    EXPECT_FALSE(writesToStandardOutput(files, newFile));
    writeLine(files, newFile, TextValue{line});
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/work/NEW.GPS"), line + "\r\n");
    EXPECT_EQ(fs.content(shellFile), held);
}

// A stop removes a new file of the batch form, but this one is the shell's: it keeps what it
// held and the lines written before the stop, as standard output given as "-" does.
TEST_F(ShellsFile, AStoppedRunKeepsWhatTheFileHeldAndTheLinesWritten) {
    files.newFileAtStop = NewFileAtStop::Removed;
    openPathForWriting(files, newFile, shellFile);
    writeLine(files, newFile, TextValue{line});
    abandonAllFiles(files);
    EXPECT_EQ(fs.content(shellFile), held + line + "\r\n");
    EXPECT_EQ(fs.openHandleCount(), 0);
}

// The same-file test comes first: the old model read from the file standard output writes is
// not written into it as well.
TEST_F(ShellsFile, TheOldModelsFileIsAlreadyOpen) {
    openPathForReading(files, oldFile, shellFile);
    EXPECT_EQ(raisedCode([&] { openPathForWriting(files, newFile, "/dev/stdout"); }), ErrorCode::FileAlreadyOpen);
    closeAllFiles(files);
    EXPECT_EQ(fs.content(shellFile), held);
    EXPECT_EQ(fs.openHandleCount(), 0);
}

// A write that fails is the stream's, as for "-", and the file keeps what it held.
TEST_F(ShellsFile, AFullMediumOfStandardErrorsFileIsADiskFull) {
    fs.standardOutputName.clear();
    fs.standardErrorName = shellFile;
    openPathForWriting(files, newFile, shellFile);
    writeLine(files, newFile, TextValue{line});
    fs.injectFault(FakeCall::WriteBlock, FileFault::NoSpace);
    EXPECT_EQ(raisedCode([&] { closeAllFiles(files); }), ErrorCode::DiskFull);
    EXPECT_EQ(fs.content(shellFile), held);
    EXPECT_EQ(fs.openHandleCount(), 0);
}

// Standard output that writes to the old model's own file would grow it as it is read, without
// end: "-" and the devices that write to standard output are refused as naming it twice is.
struct OwnOutputCase {
    const char* name;
    std::function<void(FileTable&, FakeFileSystem&)> open;
    friend void PrintTo(const OwnOutputCase& c, std::ostream* os) { *os << c.name; }
};

class OldModelAsStandardOutput : public ShellsFile, public ::testing::WithParamInterface<OwnOutputCase> {};

TEST_P(OldModelAsStandardOutput, IsAlreadyOpen) {
    openPathForReading(files, oldFile, shellFile);
    EXPECT_EQ(raisedCode([&] { GetParam().open(files, fs); }), ErrorCode::FileAlreadyOpen);
    EXPECT_EQ(fs.openHandleCount(), 1);
    closeAllFiles(files);
    EXPECT_EQ(fs.content(shellFile), held);
    // Standard output of another file takes them all.
    fs.standardOutputName = "/dev/other";
    openPathForReading(files, oldFile, shellFile);
    GetParam().open(files, fs);
    closeAllFiles(files);
}

const OwnOutputCase ownOutputCases[] = {
    {"Dash", [](FileTable& files, FakeFileSystem& fs) {
         openStandardOutputForWriting(files, newFile, fs.duplicateStandardStream(StandardStream::Output).handle);
     }},
    {"CONS", [](FileTable& files, FakeFileSystem&) { openForWriting(files, newFile, TextValue{"CONS:"}); }},
    {"SCRN", [](FileTable& files, FakeFileSystem&) { openForWriting(files, newFile, TextValue{"scrn:"}); }},
};

INSTANTIATE_TEST_SUITE_P(Ways, OldModelAsStandardOutput, ::testing::ValuesIn(ownOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace renumber::testing
