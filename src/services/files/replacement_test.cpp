// An existing new model file replaced only by a complete one, over the in-memory file system:
// every way a run can stop keeps the file and leaves no other behind; a complete run puts the
// new file in its place with its permission bits, through a symbolic link; and the files that
// cannot be replaced so are written in place, and not cut before anything is written.

#include "services/files/replacement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/files/line_writing.h"
#include "services/files/model_files.h"
#include "support/fake_file_system.h"
#include "support/raised_code.h"
#include "support/recording_devices.h"

namespace renumber::testing {
namespace {

constexpr int newFile = 2;
const std::string newName = "/work/NEW.GPS";
const std::string precious = "* precious model\r\n10 GENERATE 5\r\n";
const std::string line = "10 STATEMENT " + std::string(80, '-');

struct WritingRun {
    explicit WritingRun(bool existing) {
        if (existing) {
            fs.addFile(newName, precious);
            fs.setOwnershipOf(newName, FileOwnership{1000, 100, 0640});
        }
        openForWriting(files, newFile, TextValue{"NEW.GPS"});
    }
    void write(int lines) {
        for (int i = 0; i < lines; ++i) {
            writeLine(files, newFile, TextValue{line});
            written += line + "\r\n";
        }
    }

    FakeFileSystem fs;
    RecordingDevices devices;
    FileTable files{fs, devices};
    std::string written;
};

const std::vector<std::string> onlyTheNewFile{"NEW.GPS"};
// Lines enough to pass several whole blocks on to the file.
const int severalBlocks = static_cast<int>(3 * diskBlockSize / (line.size() + 2));

// ---- Every way a run can stop ----

struct StopCase {
    const char* name;
    std::function<void(WritingRun&)> stop;  // how the run stops; it ends with abandonAllFiles
    ErrorCode raised;                // what stopping raised, or none
    // What a new file holds afterwards where none existed: whatever reached the medium.
    std::function<std::string(const WritingRun&)> keptWhenNew;
};

std::string everythingWritten(const WritingRun& run) {
    return run.written;
}

class RunStopped : public ::testing::TestWithParam<StopCase> {
protected:
    void stop(WritingRun& run) {
        const StopCase& c = GetParam();
        if (c.raised == ErrorCode{}) {
            c.stop(run);
        } else {
            EXPECT_EQ(raisedCode([&] { c.stop(run); }), c.raised);
        }
        abandonAllFiles(run.files);
        EXPECT_EQ(run.fs.openHandleCount(), 0);
    }
};

TEST_P(RunStopped, ExistingFileKeepsItsContentAndNoOtherFileStays) {
    WritingRun run{true};
    stop(run);
    EXPECT_EQ(run.fs.content(newName), precious);
    EXPECT_EQ(run.fs.ownership(newName), (FileOwnership{1000, 100, 0640}));
    EXPECT_EQ(run.fs.namesIn("/work"), onlyTheNewFile);
}

TEST_P(RunStopped, NewFileKeepsWhatWasWrittenAsBefore) {
    WritingRun run{false};
    stop(run);
    EXPECT_EQ(run.fs.content(newName), GetParam().keptWhenNew(run));
    EXPECT_EQ(run.fs.namesIn("/work"), onlyTheNewFile);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, RunStopped,
    ::testing::Values(
        StopCase{"BeforeAnyLine", [](WritingRun&) {}, {}, everythingWritten},
        StopCase{"WithLinesInTheBlock", [](WritingRun& run) { run.write(3); }, {}, everythingWritten},
        StopCase{"AfterBlocksWerePassedOn", [](WritingRun& run) { run.write(severalBlocks); }, {}, everythingWritten},
        StopCase{"DiskFullInThePass",
                 [](WritingRun& run) {
                     run.fs.mediumRoom = diskBlockSize + 100;
                     run.write(severalBlocks);
                 },
                 ErrorCode::DiskFull,
                 [](const WritingRun& run) { return run.written.substr(0, diskBlockSize + 100); }},
        StopCase{"WriteFaultInThePass",
                 [](WritingRun& run) {
                     run.fs.injectFault(FakeCall::WriteBlock, FileFault::InputOutput);
                     run.write(severalBlocks);
                 },
                 ErrorCode::DeviceIOError, [](const WritingRun&) { return std::string{}; }},
        StopCase{"DiskFullAtTheLastBlock",
                 [](WritingRun& run) {
                     run.write(3);
                     run.fs.mediumRoom = 0;
                     closeAllFiles(run.files);
                 },
                 ErrorCode::DiskFull, [](const WritingRun&) { return std::string{}; }},
        StopCase{"CloseFault",
                 [](WritingRun& run) {
                     run.write(3);
                     run.fs.injectFault(FakeCall::Close, FileFault::InputOutput);
                     closeAllFiles(run.files);
                 },
                 ErrorCode::DeviceIOError, everythingWritten}),
    [](const auto& info) { return std::string(info.param.name); });

// The rename is the last step: refused, it leaves the existing file and removes the new one.
TEST(Replacement, RefusedRenameKeepsTheExistingFile) {
    WritingRun run{true};
    run.write(3);
    run.fs.injectFault(FakeCall::Rename, FileFault::AccessDenied);
    EXPECT_EQ(raisedCode([&] { closeAllFiles(run.files); }), ErrorCode::PathFileAccessError);
    abandonAllFiles(run.files);
    EXPECT_EQ(run.fs.content(newName), precious);
    EXPECT_EQ(run.fs.namesIn("/work"), onlyTheNewFile);
}

TEST(Replacement, FileTableGoingRemovesAnUnfinishedReplacement) {
    FakeFileSystem fs;
    fs.addFile(newName, precious);
    {
        RecordingDevices devices;
        FileTable files{fs, devices};
        openForWriting(files, newFile, TextValue{"NEW.GPS"});
        writeLine(files, newFile, TextValue{line});
        EXPECT_EQ(fs.namesIn("/work").size(), 2u);  // the file and its replacement
    }
    EXPECT_EQ(fs.content(newName), precious);
    EXPECT_EQ(fs.namesIn("/work"), onlyTheNewFile);
}

// ---- A complete run ----

TEST(Replacement, CompleteRunReplacesTheFileAndKeepsItsOwnerAndBits) {
    WritingRun run{true};
    EXPECT_EQ(run.fs.content(newName), precious);  // nothing changes while the run goes on
    run.write(severalBlocks);
    EXPECT_EQ(run.fs.content(newName), precious);
    closeAllFiles(run.files);
    EXPECT_EQ(run.fs.content(newName), run.written);
    EXPECT_EQ(run.fs.ownership(newName), (FileOwnership{1000, 100, 0640}));
    EXPECT_EQ(run.fs.namesIn("/work"), onlyTheNewFile);
    EXPECT_EQ(run.fs.truncateCount, 0);
}

TEST(Replacement, CompleteRunWithoutLinesLeavesAnEmptyFile) {
    WritingRun run{true};
    closeAllFiles(run.files);
    EXPECT_EQ(run.fs.content(newName), "");
    EXPECT_EQ(run.fs.namesIn("/work"), onlyTheNewFile);
}

TEST(Replacement, ThroughASymbolicLinkTheFileItLeadsToIsReplaced) {
    FakeFileSystem fs;
    fs.addDirectory("/models");
    fs.addFile("/models/REAL.GPS", precious);
    fs.addSymbolicLink(newName, "/models/REAL.GPS");
    RecordingDevices devices;
    FileTable files{fs, devices};
    openForWriting(files, newFile, TextValue{"NEW.GPS"});
    writeLine(files, newFile, TextValue{line});
    EXPECT_EQ(fs.namesIn("/work"), onlyTheNewFile);  // the temporary file stands beside the target
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/models/REAL.GPS"), line + "\r\n");
    EXPECT_EQ(fs.content(newName), line + "\r\n");  // through the link, which is still there
    EXPECT_EQ(fs.namesIn("/work"), onlyTheNewFile);
    EXPECT_EQ(fs.namesIn("/models"), std::vector<std::string>{"REAL.GPS"});
    EXPECT_FALSE(fs.contains(newName));  // a link, not a file of its own
}

TEST(Replacement, SymbolicLinkToNothingCreatesTheFileItNames) {
    FakeFileSystem fs;
    fs.addSymbolicLink(newName, "/work/TARGET.GPS");
    RecordingDevices devices;
    FileTable files{fs, devices};
    openForWriting(files, newFile, TextValue{"NEW.GPS"});
    writeLine(files, newFile, TextValue{line});
    abandonAllFiles(files);  // a new file keeps what was written, even when the run stops
    EXPECT_EQ(fs.content("/work/TARGET.GPS"), line + "\r\n");
    EXPECT_EQ(fs.namesIn("/work"), (std::vector<std::string>{"NEW.GPS", "TARGET.GPS"}));
}

// ---- Files written in place ----

struct InPlaceCase {
    const char* name;
    std::function<void(FakeFileSystem&)> prepare;  // after NEW.GPS holds the precious model
};

class WrittenInPlace : public ::testing::TestWithParam<InPlaceCase> {
protected:
    void SetUp() override {
        fs.addFile(newName, precious);
        GetParam().prepare(fs);
        openForWriting(files, newFile, TextValue{"NEW.GPS"});
        names = fs.namesIn("/work");
    }

    FakeFileSystem fs;
    RecordingDevices devices;
    FileTable files{fs, devices};
    std::vector<std::string> names;  // after the open
};

TEST_P(WrittenInPlace, CompleteRunWritesTheFileItself) {
    writeLine(files, newFile, TextValue{line});
    closeAllFiles(files);
    EXPECT_EQ(fs.content(newName), line + "\r\n");
    EXPECT_EQ(fs.namesIn("/work"), names);
}

TEST_P(WrittenInPlace, StopBeforeAnyLineLeavesTheContent) {
    abandonAllFiles(files);
    EXPECT_EQ(fs.content(newName), precious);
    EXPECT_EQ(fs.truncateCount, 0);
    EXPECT_EQ(fs.namesIn("/work"), names);
}

TEST_P(WrittenInPlace, StopAfterLinesKeepsThemAsForANewFile) {
    writeLine(files, newFile, TextValue{line});
    abandonAllFiles(files);
    EXPECT_EQ(fs.content(newName), line + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, WrittenInPlace,
    ::testing::Values(
        InPlaceCase{"MoreThanOneName", [](FakeFileSystem& fs) { fs.addLink("/work/OTHER.GPS", newName); }},
        InPlaceCase{"DirectoryTakesNoNewFile",
                    [](FakeFileSystem& fs) { fs.injectFault(FakeCall::CreateTemporary, FileFault::AccessDenied); }},
        InPlaceCase{"DirectoryFull",
                    [](FakeFileSystem& fs) { fs.injectFault(FakeCall::CreateTemporary, FileFault::NoSpace); }},
        InPlaceCase{"OwnerCannotBeKept",
                    [](FakeFileSystem& fs) { fs.injectFault(FakeCall::SetOwnership, FileFault::NotPermitted); }},
        InPlaceCase{"NameOfTheFileItselfUnknown",
                    [](FakeFileSystem& fs) { fs.injectFault(FakeCall::ResolvedName, FileFault::NotFound); }},
        InPlaceCase{"NameTooLongForATemporaryFile", [](FakeFileSystem& fs) { fs.longestNameLength = 14; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Replacement, DeviceIsWrittenInPlace) {
    FakeFileSystem fs;
    fs.addFile("/dev/lpX", "", FileKind::CharacterDevice);
    RecordingDevices devices;
    FileTable files{fs, devices};
    openForWriting(files, newFile, TextValue{"/dev/lpX"});
    writeLine(files, newFile, TextValue{"10 A"});
    EXPECT_EQ(fs.content("/dev/lpX"), "10 A\r\n");
    closeAllFiles(files);
    EXPECT_EQ(fs.namesIn("/dev"), std::vector<std::string>{"lpX"});
}

// ---- The refusals of the open stay as they were ----

TEST(Replacement, RefusedOpenMakesNoTemporaryFile) {
    const std::pair<FileFault, ErrorCode> refusals[] = {
        {FileFault::AccessDenied, ErrorCode::PathFileAccessError},      // a read-only file
        {FileFault::TextFileBusy, ErrorCode::PermissionDenied},         // held by another program
        {FileFault::ReadOnlyFileSystem, ErrorCode::PermissionDenied},   // a write-protected medium
    };
    for (const auto& [fault, expected] : refusals) {
        FakeFileSystem fs;
        fs.addFile(newName, precious);
        fs.injectFault(FakeCall::OpenOrCreate, fault);
        RecordingDevices devices;
        FileTable files{fs, devices};
        const ErrorCode code = raisedCode([&] { openForWriting(files, newFile, TextValue{"NEW.GPS"}); });
        EXPECT_EQ(code, expected);
        EXPECT_EQ(fs.content(newName), precious);
        EXPECT_EQ(fs.namesIn("/work"), onlyTheNewFile);
        EXPECT_EQ(fs.openHandleCount(), 0);
    }
}

}  // namespace
}  // namespace renumber::testing
