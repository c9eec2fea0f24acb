// The model file service on the real file system: the faults that can be made for real are
// made for real here; the others are injected in model_files_test.cpp.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "support/raised_code.h"
#include "support/real_file_table.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;

constexpr int oldFile = 1;
constexpr int newFile = 2;

// Each test runs in a fresh directory of its own, which is also the current directory.
using RealFiles = RealFileTableTest;

TEST_F(RealFiles, ModelGoesThroughLineByLine) {
    putFileBytes(dir / "OLD.GPS", "10 SEIZE A\r\n\r\nlast\x1a" "ignored");
    putFileBytes(dir / "NEW.GPS", std::string(10000, 'z'));
    open(oldFile, "OLD.GPS", false);
    open(newFile, "NEW.GPS", true);
    for (const std::string& line : readAllLines(files, oldFile)) writeLine(files, newFile, TextValue{line});
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), "10 SEIZE A\r\n\r\nlast\r\n");
    EXPECT_EQ(fileBytes(dir / "OLD.GPS"), "10 SEIZE A\r\n\r\nlast\x1a" "ignored");
}

TEST_F(RealFiles, CreatedFileIsAnOrdinaryWritableFile) {
    open(newFile, "NEW.GPS", true);
    closeAllFiles(files);
    const fs::file_status status = fs::status(dir / "NEW.GPS");
    EXPECT_EQ(status.type(), fs::file_type::regular);
    EXPECT_NE(status.permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(fs::file_size(dir / "NEW.GPS"), 0u);
}

TEST_F(RealFiles, MissingFileAndMissingDirectory) {
    EXPECT_EQ(raisedCode([&] { open(oldFile, "NONE.GPS", false); }), ErrorCode::FileNotFound);
    EXPECT_EQ(raisedCode([&] { open(oldFile, "nodir/OLD.GPS", false); }), ErrorCode::PathNotFound);
    EXPECT_EQ(raisedCode([&] { open(newFile, "nodir/NEW.GPS", true); }), ErrorCode::PathNotFound);
    putFileBytes(dir / "plain", "x");
    EXPECT_EQ(raisedCode([&] { open(newFile, "plain/NEW.GPS", true); }), ErrorCode::PathNotFound);
    EXPECT_FALSE(fs::exists(dir / "nodir"));
}

TEST_F(RealFiles, DirectoryAsModelFile) {
    fs::create_directory(dir / "models");
    EXPECT_EQ(raisedCode([&] { open(oldFile, "models", false); }), ErrorCode::PathFileAccessError);
    EXPECT_EQ(raisedCode([&] { open(newFile, "models", true); }), ErrorCode::PathFileAccessError);
    EXPECT_EQ(raisedCode([&] { open(newFile, "models/", true); }), ErrorCode::PathFileAccessError);
    closeAllFiles(files);
}

TEST_F(RealFiles, ReadOnlyNewFileIsRefused) {
    // Root may write any file, so the refusal can only be seen as another user; the injected
    // AccessDenied case covers it under root.
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: permission bits do not refuse";
    putFileBytes(dir / "NEW.GPS", "keep");
    fs::permissions(dir / "NEW.GPS", fs::perms::owner_read);
    EXPECT_EQ(raisedCode([&] { open(newFile, "NEW.GPS", true); }), ErrorCode::PathFileAccessError);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), "keep");
}

TEST_F(RealFiles, LinksToTheOldModelAreTheSameFile) {
    putFileBytes(dir / "OLD.GPS", "10 A\r\n");
    fs::create_hard_link(dir / "OLD.GPS", dir / "HARD.GPS");
    fs::create_symlink(dir / "OLD.GPS", dir / "SOFT.GPS");
    fs::create_directory(dir / "sub");
    fs::create_directory_symlink(dir, dir / "sub" / "up");
    open(oldFile, "OLD.GPS", false);
    for (const char* spec : {"HARD.GPS", "SOFT.GPS", "sub/up/OLD.GPS", "./OLD.GPS"}) {
        EXPECT_EQ(raisedCode([&] { open(newFile, spec, true); }), ErrorCode::FileAlreadyOpen) << spec;
    }
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "OLD.GPS"), "10 A\r\n");
}

TEST_F(RealFiles, NamesDifferingInCaseAreDifferentFilesHere) {
    putFileBytes(dir / "model.gps", "A\r\n");
    open(oldFile, "model.gps", false);
    open(newFile, "MODEL.GPS", true);
    writeLine(files, newFile, TextValue{"B"});
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "model.gps"), "A\r\n");
    EXPECT_EQ(fileBytes(dir / "MODEL.GPS"), "B\r\n");
}

TEST_F(RealFiles, FullDeviceIsADeviceError) {
    open(newFile, "/dev/full", true);
    EXPECT_EQ(raisedCode([&] { writeLine(files, newFile, TextValue{"LINE"}); }), ErrorCode::DeviceIOError);
    closeAllFiles(files);  // the device was closed with its report
}

TEST_F(RealFiles, NullDeviceTakesEverythingAndGivesNothing) {
    fs::create_symlink("/dev/null", dir / "SINK");
    open(oldFile, "/dev/null", false);
    // The same name twice is the same file, device or not; a device under another name is
    // not a file of the model, so it may be open both ways.
    EXPECT_EQ(raisedCode([&] { open(newFile, "/dev/null", true); }), ErrorCode::FileAlreadyOpen);
    open(newFile, "SINK", true);
    EXPECT_TRUE(atEndOfFile(files, oldFile));
    writeLine(files, newFile, TextValue{"GONE"});
    closeAllFiles(files);
    EXPECT_TRUE(fs::is_symlink(dir / "SINK"));
}

// The process may write only so many bytes into a file: the medium is full at that point.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(RealFiles, DiskFullPartWayKeepsWhatTheMediumTookAndClosesFirst) {
    putFileBytes(dir / "OLD.GPS", "A\r\n");
    open(oldFile, "OLD.GPS", false);
    open(newFile, "NEW.GPS", true);
    constexpr rlim_t room = 2 * diskBlockSize + 1000;
    std::string all;
    ErrorCode code{};
    {
        const FileSizeLimit limit(room);
        code = raisedCode([&] {
            for (int i = 0; i < 100000; ++i) {
                const std::string line = "STATEMENT " + std::to_string(i);
                writeLine(files, newFile, TextValue{line});
                all += line + "\r\n";
            }
        });
    }
    EXPECT_EQ(code, ErrorCode::DiskFull);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), all.substr(0, room));
    // Closed before the report: nothing more is passed on, and the file number is free.
    EXPECT_EQ(raisedCode([&] { writeLine(files, newFile, TextValue{"x"}); }), ErrorCode::BadFileNameOrNumber);
    closeAllFiles(files);
    EXPECT_EQ(fs::file_size(dir / "NEW.GPS"), room);
}

TEST_F(RealFiles, PipeWithoutReaderIsAWriteFailureNotAKill) {
    const auto previous = std::signal(SIGPIPE, SIG_IGN);  // as the program does at start
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    open(newFile, "/proc/self/fd/" + std::to_string(ends[1]), true);
    ::close(ends[0]);
    ::close(ends[1]);
    writeLine(files, newFile, TextValue{"LINE"});
    EXPECT_EQ(raisedCode([&] { closeAllFiles(files); }), ErrorCode::PathFileAccessError);
    std::signal(SIGPIPE, previous);
}

TEST_F(RealFiles, RelativeNamesStartFromTheCurrentDirectory) {
    fs::create_directory(dir / "a");
    putFileBytes(dir / "a" / "OLD.GPS", "X\r\n");
    fs::current_path(dir / "a");
    open(oldFile, "..\\a\\.\\OLD.GPS", false);
    open(newFile, "../NEW.GPS", true);
    writeLine(files, newFile, readLine(files, oldFile));
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), "X\r\n");
}

}  // namespace
}  // namespace renumber::testing
