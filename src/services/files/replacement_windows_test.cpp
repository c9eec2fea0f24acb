// Replacing an existing new model file on Windows' own file system: the file beside it takes
// its name only when complete (ReplaceFileW or MoveFileExW), the attributes stay, a stopped run
// leaves it as it was, and a file with more names is written in place.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "services/errors/run_error.h"
#include "services/files/file_table.h"
#include "support/real_file_table.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;

const std::string precious = "* precious\r\n10 GENERATE 5\r\n";

DWORD attributesOf(const fs::path& file) {
    return ::GetFileAttributesW(file.wstring().c_str());
}

using WindowsReplacement = RealFileTableTest;

TEST_F(WindowsReplacement, CompleteRunReplacesTheFileAndKeepsItsAttributes) {
    putFileBytes(dir / "NEW.GPS", precious);
    ASSERT_TRUE(::SetFileAttributesW((dir / "NEW.GPS").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const std::string written = openAndWrite("new.gps");
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), precious);  // still whole while the run goes on
    EXPECT_EQ(entriesOf(dir).size(), 2u);              // and the new one beside it
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), written);
    EXPECT_EQ(entriesOf(dir), std::set<std::string>{"NEW.GPS"});  // the name as it was
    EXPECT_EQ(attributesOf(dir / "NEW.GPS") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
}

TEST_F(WindowsReplacement, StoppedRunKeepsTheFileByteForByte) {
    putFileBytes(dir / "NEW.GPS", precious);
    openAndWrite("NEW.GPS");
    abandonAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), precious);
    EXPECT_EQ(entriesOf(dir), std::set<std::string>{"NEW.GPS"});
}

TEST_F(WindowsReplacement, AFileWithMoreNamesGetsTheCompleteModelUnderBoth) {
    putFileBytes(dir / "NEW.GPS", precious);
    ASSERT_TRUE(::CreateHardLinkW((dir / "OTHER.GPS").wstring().c_str(), (dir / "NEW.GPS").wstring().c_str(), nullptr));
    const std::string written = openAndWrite("NEW.GPS");
    EXPECT_EQ(fileBytes(dir / "OTHER.GPS"), precious);  // whole while the run goes on
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), written);
    EXPECT_EQ(fileBytes(dir / "OTHER.GPS"), written);  // still one file of two names
    EXPECT_EQ(entriesOf(dir), (std::set<std::string>{"NEW.GPS", "OTHER.GPS"}));
}

TEST_F(WindowsReplacement, AStoppedRunLeavesAFileWithMoreNamesAsItWas) {
    putFileBytes(dir / "NEW.GPS", precious);
    ASSERT_TRUE(::CreateHardLinkW((dir / "OTHER.GPS").wstring().c_str(), (dir / "NEW.GPS").wstring().c_str(), nullptr));
    openAndWrite("NEW.GPS");
    abandonAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), precious);
    EXPECT_EQ(entriesOf(dir), (std::set<std::string>{"NEW.GPS", "OTHER.GPS"}));
}

TEST_F(WindowsReplacement, ATargetHeldWithoutDeleteSharingKeepsItsContent) {
    putFileBytes(dir / "NEW.GPS", precious);
    openAndWrite("NEW.GPS");
    // Another program opens it now, sharing reading and writing but not its removal.
    const HANDLE held = ::CreateFileW((dir / "NEW.GPS").wstring().c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ErrorCode code{};
    try {
        closeAllFiles(files);
    } catch (const RunError& error) {
        code = error.code;
    }
    ::CloseHandle(held);
    EXPECT_EQ(code, ErrorCode::PermissionDenied);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), precious);
    EXPECT_EQ(entriesOf(dir), std::set<std::string>{"NEW.GPS"});
}

}  // namespace
}  // namespace renumber::testing
