// The real binary and an existing new model that must keep its own place: a file of two names,
// one in a directory that takes no new file (as an ordinary user: run as root, the test drops
// to one), and one whose owner the run cannot keep. In both forms, a complete run leaves the
// same file (inode, names, owner, bits) holding the new model and nothing beside it; a run
// that stops before the model is complete leaves the file byte for byte; and a disk that
// fills during the copy into the file is reported with the name of the temporary file, which
// keeps the whole model.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process_runner.h"

extern char** environ;

namespace renumber::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path binary{RENUMBER_BINARY_PATH};
const std::string precious = "* the model of last week\r\n10 GENERATE 5\r\n";

// An ordinary user for the runs that root would make succeed, and another owner.
constexpr uid_t ordinaryUser = 65534;
constexpr uid_t anotherOwner = 65533;

bool runningAsRoot() {
    return geteuid() == 0;
}

// The large model, then a line too long: the run fails after blocks were written.
std::string lateFailingModel() {
    return largeCommentModel() + "*" + std::string(40000, 'L') + "\r\n";
}

struct stat statusOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
}

struct RunSetup {
    std::vector<std::string> arguments;        // empty: the dialogue
    std::string input;                         // standard input
    std::optional<uid_t> user;                 // run as this user and group (from root)
    std::vector<std::string> environment;      // "NAME=VALUE", added
    std::optional<rlim_t> fileSizeLimit;       // the medium is full at this size
};

struct Ended {
    int status = -1;
    std::string output;
    std::string errors;
};

// A run of the copied binary in `directory`, started; finish() waits for its end.
class Started {
public:
    Started(const fs::path& program, const fs::path& directory, const RunSetup& run, const fs::path& outputs)
        : outputs_(outputs) {
        std::vector<std::string> words{program.string()};
        words.insert(words.end(), run.arguments.begin(), run.arguments.end());
        // The run's own first: the first of two of a name is the one a program reads.
        std::vector<std::string> variables = run.environment;
        for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        const int output = ::open((outputs / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int errors = ::open((outputs / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int input[2];
        EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::dup2(output, 1);
            ::dup2(errors, 2);
            if (::chdir(directory.c_str()) != 0) ::_exit(125);
            if (run.fileSizeLimit) {
                const rlimit limit{*run.fileSizeLimit, *run.fileSizeLimit};
                ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead, as on a full medium
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (run.user && (::setgroups(0, nullptr) != 0 || ::setgid(*run.user) != 0 || ::setuid(*run.user) != 0)) {
                ::_exit(126);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output);
        ::close(errors);
        EXPECT_EQ(::write(input[1], run.input.data(), run.input.size()), static_cast<ssize_t>(run.input.size()));
        ::close(input[1]);
    }

    Ended finish() {
        int status = 0;
        EXPECT_EQ(::waitpid(pid_, &status, 0), pid_);
        Ended ended;
        ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ended.output = readFileBytes(outputs_ / "output");
        ended.errors = readFileBytes(outputs_ / "errors");
        return ended;
    }

    pid_t pid() const { return pid_; }

private:
    fs::path outputs_;
    pid_t pid_ = -1;
};

// A place that the ordinary user can reach: the binary copied where any user may run it, the
// models' directory and a directory for temporary files, both the running user's, and the
// run's standard output and error kept apart.
class Place {
public:
    explicit Place(std::optional<uid_t> user) : user_(user) {
        fs::permissions(root_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
        fs::create_directory(models());
        fs::create_directory(temporary());
        fs::create_directory(root_.path() / "outputs");
        fs::copy_file(binary, program());
        fs::permissions(program(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    }
    ~Place() {
        // The test may have taken the write permission away.
        std::error_code ignored;
        fs::permissions(models(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    fs::path models() const { return root_.path() / "models"; }
    fs::path temporary() const { return root_.path() / "tmp"; }
    fs::path program() const { return root_.path() / "renumber"; }

    void put(const std::string& name, const std::string& bytes) const {
        writeFileBytes(models() / name, bytes);
        giveToUser(models() / name);
    }
    // Every file and directory made so far goes to the running user.
    void giveToUser(const fs::path& path) const {
        if (user_) {
            EXPECT_EQ(::chown(path.c_str(), *user_, *user_), 0) << path;
        }
    }
    void giveDirectoriesToUser() const {
        giveToUser(models());
        giveToUser(temporary());
    }

    Started start(RunSetup run) const {
        run.user = user_;
        run.environment.push_back("TMPDIR=" + temporary().string());
        return Started{program(), models(), run, root_.path() / "outputs"};
    }
    Ended run(const RunSetup& run) const { return start(run).finish(); }

private:
    ScratchDirectory root_;
    std::optional<uid_t> user_;
};

// The dialogue's answers, or the batch form's operands, for OLD renumbered into NEW.GPS.
RunSetup dialogue(const std::string& oldSpec) {
    return RunSetup{{}, answers({oldSpec, "NEW.GPS", "10", "10", ""}), {}, {}, {}};
}
RunSetup batch(const std::string& oldSpec) {
    return RunSetup{{"-q", oldSpec, "NEW.GPS"}, {}, {}, {}, {}};
}

struct Form {
    const char* name;
    RunSetup (*make)(const std::string& oldSpec);
};
const Form forms[] = {{"dialogue", dialogue}, {"batch", batch}};

// How a run ends: the old model and how the run is set up, the status, and whether the new
// model was complete.
struct Ending {
    const char* name;
    const char* oldModel;
    std::optional<rlim_t> fileSizeLimit;
    int status;
    bool complete;
};
const Ending endings[] = {
    {"Complete", "OLD.GPS", {}, 0, true},
    {"LineTooLongLate", "LATE.GPS", {}, 1, false},
    {"DiskFullInThePass", "OLD.GPS", 300 * 1024, 1, false},
};

// The new model of `place` after each ending in each form: the whole model or the file as it
// was, the same file throughout, its owner and bits kept, and no other file left anywhere.
void checkEveryEnding(const Place& place, const std::function<void()>& prepareNew) {
    const std::string model = largeCommentModel();
    place.put("OLD.GPS", model);
    place.put("LATE.GPS", lateFailingModel());
    for (const Form& form : forms) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(form.name) + " " + ending.name);
            fs::permissions(place.models(), fs::perms::owner_all, fs::perm_options::add);
            prepareNew();
            const std::set<std::string> names = entriesOf(place.models());
            const struct stat before = statusOf(place.models() / "NEW.GPS");
            RunSetup run = form.make(ending.oldModel);
            run.fileSizeLimit = ending.fileSizeLimit;
            const Ended ended = place.run(run);
            EXPECT_EQ(ended.status, ending.status) << ended.output << ended.errors;
            EXPECT_TRUE(readFileBytes(place.models() / "NEW.GPS") == (ending.complete ? model : precious));
            const struct stat after = statusOf(place.models() / "NEW.GPS");
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(entriesOf(place.models()), names);
            EXPECT_TRUE(fs::is_empty(place.temporary()));
        }
    }
}

TEST(WrittenInPlace, FileOfTwoNames) {
    const Place place{std::nullopt};
    checkEveryEnding(place, [&] {
        fs::remove(place.models() / "OTHER.GPS");
        place.put("NEW.GPS", precious);
        fs::create_hard_link(place.models() / "NEW.GPS", place.models() / "OTHER.GPS");
    });
    EXPECT_EQ(readFileBytes(place.models() / "OTHER.GPS"), readFileBytes(place.models() / "NEW.GPS"));
}

// The run as an ordinary user; from root, a user of the test's own choosing.
std::optional<uid_t> ordinaryUserOrSelf() {
    return runningAsRoot() ? std::optional<uid_t>(ordinaryUser) : std::nullopt;
}

TEST(WrittenInPlace, FileInADirectoryThatTakesNoNewFile) {
    const Place place{ordinaryUserOrSelf()};
    place.giveDirectoriesToUser();
    checkEveryEnding(place, [&] {
        place.put("NEW.GPS", precious);
        fs::permissions(place.models(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    });
}

// Meanwhile the model goes into the directory for temporary files, which TMPDIR names.
TEST(WrittenInPlace, DirectoryThatTakesNoNewFileHasTheModelInTheTemporaryDirectoryMeanwhile) {
    const Place place{ordinaryUserOrSelf()};
    place.giveDirectoriesToUser();
    place.put("NEW.GPS", precious);
    ASSERT_EQ(mkfifo((place.models() / "OLD.GPS").c_str(), 0644), 0);
    place.giveToUser(place.models() / "OLD.GPS");
    fs::permissions(place.models(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    const int writer = ::open((place.models() / "OLD.GPS").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    std::string model = largeCommentModel().substr(0, 60 * 1024);
    model.resize(model.rfind('\n') + 1);  // whole lines
    ASSERT_EQ(::write(writer, model.data(), model.size()), static_cast<ssize_t>(model.size()));
    Started started = place.start(batch("OLD.GPS"));
    const std::string temporary = "NEW.GPS.renumber-unfinished-" + std::to_string(started.pid());
    bool seen = false;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !seen && std::chrono::steady_clock::now() < deadline;) {
        seen = fs::exists(place.temporary() / temporary);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(seen) << "no " << temporary;
    EXPECT_EQ(readFileBytes(place.models() / "NEW.GPS"), precious);
    ::close(writer);
    const Ended ended = started.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_TRUE(readFileBytes(place.models() / "NEW.GPS") == model);
    EXPECT_TRUE(fs::is_empty(place.temporary()));
}

TEST(WrittenInPlace, FileWhoseOwnerCannotBeKept) {
    if (!runningAsRoot()) GTEST_SKIP() << "only root can make a file of another owner for the run to write";
    const Place place{ordinaryUser};
    place.giveDirectoriesToUser();
    checkEveryEnding(place, [&] {
        place.put("NEW.GPS", precious);
        // Writable by all, but the run's user can give a file of its own to nobody else.
        ASSERT_EQ(::chown((place.models() / "NEW.GPS").c_str(), anotherOwner, anotherOwner), 0);
        fs::permissions(place.models() / "NEW.GPS", fs::perms::owner_read | fs::perms::owner_write |
                                                        fs::perms::group_read | fs::perms::group_write |
                                                        fs::perms::others_read | fs::perms::others_write);
    });
    EXPECT_EQ(statusOf(place.models() / "NEW.GPS").st_uid, anotherOwner);
}

// The disk fills while the model is copied into the file: the file is no longer the old model
// nor yet the new one, and the report names the temporary file, which holds the whole model.
TEST(WrittenInPlace, DiskFullDuringTheCopyNamesTheFileThatKeepsTheModel) {
    const Place place{std::nullopt};
    const std::string model = largeCommentModel();
    place.put("OLD.GPS", model);
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        fs::remove(place.models() / "OTHER.GPS");
        place.put("NEW.GPS", precious);
        fs::create_hard_link(place.models() / "NEW.GPS", place.models() / "OTHER.GPS");
        const fs::path newModel = fs::canonical(place.models() / "NEW.GPS");
        RunSetup run = form.make("OLD.GPS");
        run.environment = {"LD_PRELOAD=" RENUMBER_FULL_DISK_PRELOAD, "RENUMBER_TEST_FULL_FILE=" + newModel.string(),
                           "RENUMBER_TEST_FULL_AFTER=100000", "ASAN_OPTIONS=verify_asan_link_order=0"};
        Started started = place.start(run);
        const std::string kept = newModel.string() + ".renumber-unfinished-" + std::to_string(started.pid());
        const Ended ended = started.finish();
        EXPECT_EQ(ended.status, 1) << ended.output << ended.errors;
        if (form.make == dialogue) {
            const std::regex report{"\r\nDisk full in module TAVRO    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                                    "The whole new model is kept in ([^\r]*)\r\n$"};
            std::smatch shown;
            ASSERT_TRUE(std::regex_search(ended.output, shown, report)) << ended.output.substr(0, 3000);
            EXPECT_EQ(shown[1].str(), kept);
        } else {
            EXPECT_EQ(ended.errors, "renumber: NEW.GPS: Disk full\nrenumber: NEW.GPS: the whole new model is kept in " +
                                        kept + "\n");
        }
        EXPECT_TRUE(readFileBytes(kept) == model);
        EXPECT_TRUE(readFileBytes(place.models() / "NEW.GPS") == model.substr(0, 100000));
        EXPECT_EQ(fs::hard_link_count(place.models() / "NEW.GPS"), 2u);
        fs::remove(kept);
    }
}

}  // namespace
}  // namespace renumber::testing
