// Replacing an existing new model file on the real file system: the rename over it, its
// permission bits, owner and symbolic link kept, the files written in place, and a crash that
// removes the unfinished file.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "services/errors/signals.h"
#include "services/files/file_table.h"
#include "support/real_file_table.h"

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;

constexpr int newFile = 2;
const std::string precious = "* precious\r\n10 GENERATE 5\r\n";

ino_t inodeOf(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_ino;
}

using RealReplacement = RealFileTableTest;

TEST_F(RealReplacement, CompleteRunReplacesTheFileAndKeepsItsPermissionBits) {
    putFileBytes(dir / "NEW.GPS", precious);
    fs::permissions(dir / "NEW.GPS", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const ino_t before = inodeOf(dir / "NEW.GPS");
    const std::string written = openAndWrite("NEW.GPS");
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), precious);  // still whole while the run goes on
    EXPECT_EQ(entriesOf(dir).size(), 2u);              // and the new one beside it
    closeAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), written);
    EXPECT_NE(inodeOf(dir / "NEW.GPS"), before);
    EXPECT_EQ(fs::status(dir / "NEW.GPS").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entriesOf(dir), std::set<std::string>{"NEW.GPS"});
}

TEST_F(RealReplacement, StoppedRunKeepsTheFileByteForByte) {
    putFileBytes(dir / "NEW.GPS", precious);
    openAndWrite("NEW.GPS");
    abandonAllFiles(files);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), precious);
    EXPECT_EQ(entriesOf(dir), std::set<std::string>{"NEW.GPS"});
}

TEST_F(RealReplacement, ThroughASymbolicLinkTheTargetIsReplacedAndTheLinkStays) {
    fs::create_directory(dir / "models");
    putFileBytes(dir / "models" / "REAL.GPS", precious);
    fs::create_symlink("models/REAL.GPS", dir / "NEW.GPS");
    const std::string written = openAndWrite("NEW.GPS");
    closeAllFiles(files);
    EXPECT_TRUE(fs::is_symlink(dir / "NEW.GPS"));
    EXPECT_EQ(fs::read_symlink(dir / "NEW.GPS"), "models/REAL.GPS");
    EXPECT_EQ(fileBytes(dir / "models" / "REAL.GPS"), written);
    EXPECT_EQ(entriesOf(dir / "models"), std::set<std::string>{"REAL.GPS"});
    EXPECT_EQ(entriesOf(dir), (std::set<std::string>{"NEW.GPS", "models"}));
}

TEST_F(RealReplacement, OwnerAndGroupAreKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
    putFileBytes(dir / "NEW.GPS", precious);
    ASSERT_EQ(::chown((dir / "NEW.GPS").c_str(), 4321, 8765), 0);
    openAndWrite("NEW.GPS");
    closeAllFiles(files);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "NEW.GPS").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
}

// A file of two names gets the complete model copied in: the same file. One whose unfinished
// companion would have a name too long for the file system gets a companion of a shorter name,
// which then takes its place. Either way a run that stops leaves the file as it was, and no
// other name is left in the directory.
TEST_F(RealReplacement, FilesOfTwoNamesOrTheLongestNameAreChangedOnlyWhenTheModelIsComplete) {
    const std::string longName(250, 'N');
    putFileBytes(dir / "NEW.GPS", precious);
    fs::create_hard_link(dir / "NEW.GPS", dir / "OTHER.GPS");
    putFileBytes(dir / longName, precious);
    for (const std::string& name : {std::string("NEW.GPS"), longName}) {
        const ino_t before = inodeOf(dir / name);
        openAndWrite(name);
        abandonAllFiles(files);  // blocks were passed on: a file written in place would be cut
        EXPECT_EQ(fileBytes(dir / name), precious);
        const std::string written = openAndWrite(name);
        closeAllFiles(files);
        EXPECT_EQ(fileBytes(dir / name), written);
        EXPECT_EQ(inodeOf(dir / name) == before, name == "NEW.GPS") << name;
    }
    EXPECT_EQ(fileBytes(dir / "OTHER.GPS"), fileBytes(dir / "NEW.GPS"));
    EXPECT_EQ(entriesOf(dir), (std::set<std::string>{"NEW.GPS", "OTHER.GPS", longName}));
}

// The file's directory takes no new file: the model goes to the directory TMPDIR names until
// it is complete, and is then copied into the file. Run as an ordinary user, in a child, which
// drops to one when the test runs as root (permission bits do not refuse root).
TEST_F(RealReplacement, DirectoryWithoutWritePermissionGetsTheModelThroughTheTemporaryDirectory) {
    constexpr uid_t ordinaryUser = 65534;
    const bool root = ::geteuid() == 0;
    fs::create_directory(dir / "tmp");
    putFileBytes(dir / "NEW.GPS", precious);
    const ino_t before = inodeOf(dir / "NEW.GPS");
    if (root) {
        for (const fs::path& path : {dir, dir / "tmp", dir / "NEW.GPS"}) ASSERT_EQ(::chown(path.c_str(), ordinaryUser, ordinaryUser), 0);
    }
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgid(ordinaryUser) != 0 || ::setuid(ordinaryUser) != 0)) ::_exit(2);
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        openForWriting(files, newFile, TextValue{"NEW.GPS"});
        writeLine(files, newFile, TextValue{"10 A"});
        // Meanwhile the file is as it was, and the model in the directory for temporary files.
        if (fileBytes(dir / "NEW.GPS") != precious || fs::is_empty(dir / "tmp")) ::_exit(3);
        closeAllFiles(files);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), "10 A\r\n");
    EXPECT_EQ(inodeOf(dir / "NEW.GPS"), before);
    EXPECT_EQ(entriesOf(dir), (std::set<std::string>{"NEW.GPS", "tmp"}));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// A crash cannot end the run in the ordinary way; its handler still removes the unfinished file.
TEST_F(RealReplacement, CrashRemovesTheUnfinishedFile) {
    putFileBytes(dir / "NEW.GPS", precious);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        installSignalHandlers();
        openAndWrite("NEW.GPS");
        // The unfinished file must be there for the crash to have something to remove.
        if (entriesOf(dir).size() != 2) ::_exit(3);
        std::abort();
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_EQ(fileBytes(dir / "NEW.GPS"), precious);
    EXPECT_EQ(entriesOf(dir), std::set<std::string>{"NEW.GPS"});
}

}  // namespace
}  // namespace renumber::testing
