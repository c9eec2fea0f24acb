// The new model written through a handle on the standard output: in whole blocks, never cut,
// closed at the end, and every fault reported as the stream's.

#include "services/files/line_writing.h"
#include "services/files/model_files.h"

#include <gtest/gtest.h>

#include <string>

#include "services/files/file_table.h"
#include "support/fake_file_system.h"
#include "support/raised_code.h"
#include "support/recording_devices.h"

namespace renumber::testing {
namespace {

constexpr int newFile = 2;
const std::string output = "/dev/out";

class StandardOutputFile : public ::testing::Test {
protected:
    // The standard output, here a pipe.
    FileHandle standardOutput() {
        fs.addFile(output, "", FileKind::CharacterDevice);
        const OpenResult opened = fs.openDevice(output, true);
        EXPECT_EQ(opened.fault, FileFault::None);
        return opened.handle;
    }
    void write(const std::string& line) { writeLine(files, newFile, TextValue{line}); }

    FakeFileSystem fs;
    RecordingDevices devices;
    // Declared last: members are built in order, and the table is constructed from the two above.
    FileTable files{fs, devices};
};

TEST_F(StandardOutputFile, TakesTheLinesInWholeBlocksAndIsNeverCut) {
    openStandardOutputForWriting(files, newFile, standardOutput());
    const std::string line(TextValue::maxLength, 'w');
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        write(line);
        expected += line + "\r\n";
    }
    closeAllFiles(files);
    const std::size_t total = 2000 * (line.size() + 2);
    // The division counts the full blocks and the 1 is the shorter rest sent at the close: 2.5
    // blocks of text would make 2 + 1 = 3 requests. This holds as long as the total is no exact
    // multiple of the block size.
    ASSERT_EQ(fs.writeRequests.size(), total / diskBlockSize + 1);
    // The bound leaves out the last request, the one that may be short.
    for (std::size_t i = 0; i + 1 < fs.writeRequests.size(); ++i) EXPECT_EQ(fs.writeRequests[i], diskBlockSize);
    EXPECT_EQ(fs.truncateCount, 0);
    // Compared inside EXPECT_TRUE, so a failure does not print both long texts.
    EXPECT_TRUE(fs.content(output) == expected);
    EXPECT_EQ(fs.openHandleCount(), 0);
}

// The line is far shorter than a block, so it reaches the device only if abandoning the files
// still writes out what is held.
TEST_F(StandardOutputFile, AnAbandonedRunKeepsWhatWasWritten) {
    openStandardOutputForWriting(files, newFile, standardOutput());
    write("held in the block");
    abandonAllFiles(files);
    EXPECT_EQ(fs.content(output), "held in the block\r\n");
    EXPECT_EQ(fs.openHandleCount(), 0);
}

TEST_F(StandardOutputFile, AFileThatDiscardsTakesBlocksAndPassesNothingOn) {
    // The new model of a check: lent blocks and written lines alike go nowhere.
    openDiscardingForWriting(files, newFile);
    const std::size_t callsBefore = fs.callsMade();
    const std::string line(TextValue::maxLength, 'w');
    for (int i = 0; i < 20; ++i) write(line);
    closeAllFiles(files);
    EXPECT_EQ(fs.callsMade(), callsBefore);
    EXPECT_TRUE(fs.writeRequests.empty());
    EXPECT_EQ(fs.openHandleCount(), 0);
    openDiscardingForWriting(files, newFile);
    write("stopped");
    abandonAllFiles(files);
    EXPECT_TRUE(fs.writeRequests.empty());
    EXPECT_EQ(raisedCode([&] {
                  openDiscardingForWriting(files, newFile);
                  openDiscardingForWriting(files, newFile);
              }),
              ErrorCode::FileAlreadyOpen);
}

// The open call owns the handle it is given even when it raises. Three handles are opened here and
// two are refused, so exactly one, that of the first open, may remain.
TEST_F(StandardOutputFile, ANumberInUseIsRefusedAndTheHandleClosed) {
    openStandardOutputForWriting(files, newFile, standardOutput());
    const OpenResult second = fs.openDevice(output, true);
    EXPECT_EQ(raisedCode([&] { openStandardOutputForWriting(files, newFile, second.handle); }),
              ErrorCode::FileAlreadyOpen);
    // The handle is opened inside the call and kept nowhere else, so only the refusing function
    // can close it.
    EXPECT_EQ(raisedCode([&] { openStandardOutputForWriting(files, 0, fs.openDevice(output, true).handle); }),
              ErrorCode::BadFileNameOrNumber);
    EXPECT_EQ(fs.openHandleCount(), 1);
    closeAllFiles(files);
}

struct StreamFaultCase {
    const char* name;
    FileFault fault;
    ErrorCode code;
};

// WithParamInterface adds just the parameter, as the fixture already brings the ::testing::Test
// base; TestWithParam would bring a second one.
class StandardOutputFaults : public StandardOutputFile, public ::testing::WithParamInterface<StreamFaultCase> {};

// A full medium is a full disk; whatever else fails, on a file, a pipe or a device alike, is
// the stream's failure.
TEST_P(StandardOutputFaults, AreTheStreamsAndCloseItAtOnce) {
    openStandardOutputForWriting(files, newFile, standardOutput());
    write("held in the block");
    // Injected while the line is still held in the block, so the fault strikes during the close
    // and not in write().
    fs.injectFault(FakeCall::WriteBlock, GetParam().fault);
    EXPECT_EQ(raisedCode([&] { closeAllFiles(files); }), GetParam().code);
    EXPECT_EQ(fs.openHandleCount(), 0);
    // A second close finds nothing left to write or close; an error raised here would escape and
    // fail the test.
    closeAllFiles(files);
}

const StreamFaultCase streamFaults[] = {
    {"MediumFull", FileFault::NoSpace, ErrorCode::DiskFull},
    {"QuotaReached", FileFault::QuotaExceeded, ErrorCode::DiskFull},
    {"FileTooLarge", FileFault::FileTooLarge, ErrorCode::DiskFull},
    {"BrokenPipe", FileFault::BrokenPipe, ErrorCode::DeviceIOError},
    {"WouldBlock", FileFault::WouldBlock, ErrorCode::DeviceIOError},
    {"InputOutput", FileFault::InputOutput, ErrorCode::DeviceIOError},
    {"WriteProtected", FileFault::ReadOnlyFileSystem, ErrorCode::DeviceIOError},
    {"UnitGone", FileFault::NoSuchDevice, ErrorCode::DeviceIOError},
    {"AnythingElse", FileFault::Other, ErrorCode::DeviceIOError},
};

// The case name becomes the end of the test name, as in AreTheStreamsAndCloseItAtOnce/MediumFull,
// so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Faults, StandardOutputFaults, ::testing::ValuesIn(streamFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// No line is written, so the error can come only from closing the handle, and it must be reported
// rather than dropped.
TEST_F(StandardOutputFile, AFailedCloseIsTheStreamsToo) {
    openStandardOutputForWriting(files, newFile, standardOutput());
    fs.injectFault(FakeCall::Close, FileFault::InputOutput);
    EXPECT_EQ(raisedCode([&] { closeAllFiles(files); }), ErrorCode::DeviceIOError);
}

}  // namespace
}  // namespace renumber::testing
