// The model file service on Windows' own file system (under Wine here): drive letters and the
// current directory of a drive, names compared as Windows compares them, the same file by its
// volume and index, Windows' device names, read-only and held-open files, long names.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "support/raised_code.h"
#include "support/real_file_table.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;

constexpr int oldFile = 1;
constexpr int newFile = 2;

class WindowsFiles : public RealFileTableTest {
protected:
    // The directory as the program names it: "C:\...\renumber-files-N".
    std::string dirName() const { return dir.string(); }
};

TEST_F(WindowsFiles, DriveLettersAndTheCurrentDirectoryOfADrive) {
    ASSERT_GE(dirName().size(), 3u);
    ASSERT_EQ(dirName()[1], ':');
    const std::string drive = dirName().substr(0, 2);
    const std::string inRoot = dirName().substr(2);  // "\...\renumber-files-N"
    putFileBytes(dir / "OLD.GPS", "10 A\r\n");
    // The same file named with its drive, through the drive's current directory, and from the
    // root of the current drive: the same-file test knows it every time.
    open(oldFile, dirName() + "\\OLD.GPS", false);
    for (const std::string& spec : {drive + "OLD.GPS", inRoot + "\\OLD.GPS", inRoot + "/OLD.GPS",
                                    std::string(1, static_cast<char>(std::tolower(drive[0]))) + ":OLD.GPS"}) {
        EXPECT_EQ(raisedCode([&] { open(newFile, spec, true); }), ErrorCode::FileAlreadyOpen) << spec;
    }
    open(newFile, drive + "NEW.GPS", true);
    writeLine(files, newFile, readLine(files, oldFile));
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), "10 A\r\n");
}

TEST_F(WindowsFiles, ADriveThatDoesNotExistIsUnavailable) {
    // Q: is not among the drives of the test prefix; on Windows it may be, so find a free one.
    char free = 0;
    const DWORD drives = ::GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y' && free == 0; ++letter) {
        if ((drives & (1u << (letter - 'A'))) == 0) free = letter;
    }
    ASSERT_NE(free, 0);
    for (const std::string& spec : {std::string(1, free) + ":\\X.GPS", std::string(1, free) + ":X.GPS"}) {
        EXPECT_EQ(raisedCode([&] { open(oldFile, spec, false); }), ErrorCode::DeviceUnavailable) << spec;
        EXPECT_EQ(raisedCode([&] { open(newFile, spec, true); }), ErrorCode::DeviceUnavailable) << spec;
    }
}

TEST_F(WindowsFiles, NamesDifferingInCaseAreTheSameFile) {
    putFileBytes(dir / "model.gps", "A\r\n");
    open(oldFile, "model.gps", false);
    EXPECT_EQ(raisedCode([&] { open(newFile, "MODEL.GPS", true); }), ErrorCode::FileAlreadyOpen);
    EXPECT_EQ(raisedCode([&] { open(newFile, "Model.Gps", true); }), ErrorCode::FileAlreadyOpen);
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "model.gps"), "A\r\n");
}

TEST_F(WindowsFiles, AHardLinkAndADotDotNameAreTheSameFile) {
    putFileBytes(dir / "OLD.GPS", "10 A\r\n");
    fs::create_directory(dir / "sub");
    ASSERT_TRUE(::CreateHardLinkW((dir / "HARD.GPS").wstring().c_str(), (dir / "OLD.GPS").wstring().c_str(), nullptr));
    open(oldFile, "OLD.GPS", false);
    for (const char* spec : {"HARD.GPS", "sub\\..\\OLD.GPS", ".\\old.gps"}) {
        EXPECT_EQ(raisedCode([&] { open(newFile, spec, true); }), ErrorCode::FileAlreadyOpen) << spec;
    }
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "OLD.GPS"), "10 A\r\n");
}

TEST_F(WindowsFiles, WindowsDeviceNamesAreDevicesNeverModelFiles) {
    // NUL takes the whole model and gives nothing; it and its forms with an extension and in a
    // directory name the device, and no file of that name is made.
    for (const char* spec : {"NUL", "nul.gps", "sub\\NUL.TXT"}) {
        open(newFile, spec, true);
        for (int i = 0; i < 1000; ++i) writeLine(files, newFile, TextValue{"10 GENERATE 5"});
        closeAllFiles(files);
        open(oldFile, spec, false);
        EXPECT_TRUE(atEndOfFile(files, oldFile)) << spec;
        closeAllFiles(files);
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(WindowsFiles, MissingFileMissingDirectoryAndADirectory) {
    EXPECT_EQ(raisedCode([&] { open(oldFile, "NONE.GPS", false); }), ErrorCode::FileNotFound);
    EXPECT_EQ(raisedCode([&] { open(oldFile, "nodir\\OLD.GPS", false); }), ErrorCode::PathNotFound);
    EXPECT_EQ(raisedCode([&] { open(newFile, "nodir\\NEW.GPS", true); }), ErrorCode::PathNotFound);
    fs::create_directory(dir / "models");
    EXPECT_EQ(raisedCode([&] { open(oldFile, "models", false); }), ErrorCode::PathFileAccessError);
    EXPECT_EQ(raisedCode([&] { open(newFile, "models", true); }), ErrorCode::PathFileAccessError);
    EXPECT_FALSE(fs::exists(dir / "nodir"));
}

TEST_F(WindowsFiles, AReadOnlyTargetIsRefusedAndKeepsItsContent) {
    putFileBytes(dir / "NEW.GPS", "keep\r\n");
    ASSERT_TRUE(::SetFileAttributesW((dir / "NEW.GPS").wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(raisedCode([&] { open(newFile, "NEW.GPS", true); }), ErrorCode::PathFileAccessError);
    ::SetFileAttributesW((dir / "NEW.GPS").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), "keep\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

TEST_F(WindowsFiles, ATargetAnotherProgramHoldsIsRefusedAndKeepsItsContent) {
    putFileBytes(dir / "NEW.GPS", "keep\r\n");
    // Held without sharing, as an editor holds a file it has open.
    const HANDLE held = ::CreateFileW((dir / "NEW.GPS").wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(raisedCode([&] { open(newFile, "NEW.GPS", true); }), ErrorCode::PermissionDenied);
    EXPECT_EQ(raisedCode([&] { open(oldFile, "NEW.GPS", false); }), ErrorCode::PermissionDenied);
    ::CloseHandle(held);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), "keep\r\n");
}

TEST_F(WindowsFiles, NamesLongerThanMaxPathWork) {
    // Parts of eight characters, as the name rules make them, to well past 260 characters.
    // The test's own look at it goes through the \\?\ form too.
    std::string spec;
    fs::path deep = L"\\\\?\\" + dir.wstring();
    while (dir.string().size() + spec.size() < 400) {
        spec += "DIRECTRY\\";
        deep /= "DIRECTRY";
    }
    fs::create_directories(deep);
    open(newFile, spec + "NEW.GPS", true);
    writeLine(files, newFile, TextValue{"10 A"});
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(deep / "NEW.GPS"), "10 A\r\n");
    open(oldFile, spec + "NEW.GPS", false);
    EXPECT_EQ(readLine(files, oldFile).view(), "10 A");
    closeAllFiles(files);
    // Beyond what the fixture can remove: the tree goes bottom up, in the \\?\ form.
    ::DeleteFileW((deep / "NEW.GPS").wstring().c_str());
    for (fs::path part = deep; part.filename() == "DIRECTRY"; part = part.parent_path()) {
        ::RemoveDirectoryW(part.wstring().c_str());
    }
}

}  // namespace
}  // namespace renumber::testing
