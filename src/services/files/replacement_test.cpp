// An existing new model file changed only by a complete new model, over the in-memory file
// system, for every kind of existing file: one that is replaced by a rename, and those written
// in place once the model is complete (more names, a directory that takes no new file, an
// owner that cannot be kept). Every way a run can stop keeps the file and leaves no other
// behind; a complete run leaves the new model with the file's own owner and bits; a failure in
// the copy keeps the whole model in the temporary file it names; a fault at any call of the
// seam ends in one of those. And a new file: kept as written, or removed, as the table says.

#include "services/files/replacement.h"

#include <csignal>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "services/errors/signals.h"
#include "services/files/line_writing.h"
#include "services/files/model_files.h"
#include "support/fake_file_system.h"
#include "support/raised_code.h"
#include "support/recording_devices.h"

namespace renumber::testing {
namespace {

constexpr int newFile = 2;
const std::string newName = "/work/NEW.GPS";
const std::string besideName = "/work/NEW.GPS.unfinished";
const std::string inTemporaryDirectory = "/tmp/NEW.GPS.unfinished";
const std::string precious = "* precious model\r\n10 GENERATE 5\r\n";
const std::string line = "10 STATEMENT " + std::string(80, '-');
const FileOwnership preciousOwnership{1000, 100, 0640};
const std::vector<std::string> noNames;

// ---- The kinds of existing file ----

struct TargetCase {
    const char* name;
    std::function<void(FakeFileSystem&)> prepare;  // after NEW.GPS holds the precious model
    std::string temporary;                          // where the new model goes meanwhile
    bool copied;                                    // into the file itself, else renamed over it
    std::vector<std::string> namesInWork;           // of the directory, before and after
};

void nothingMore(FakeFileSystem&) {}

const TargetCase oneName{"OneName", nothingMore, besideName, false, {"NEW.GPS"}};

const TargetCase targetCases[] = {
    oneName,
    {"MoreThanOneName", [](FakeFileSystem& fs) { fs.addLink("/work/OTHER.GPS", newName); }, besideName, true,
     {"NEW.GPS", "OTHER.GPS"}},
    {"DirectoryTakesNoNewFile",
     [](FakeFileSystem& fs) { fs.injectFault(FakeCall::CreateTemporary, FileFault::AccessDenied, 0, 99, newName); },
     inTemporaryDirectory, true, {"NEW.GPS"}},
    {"DirectoryFull",
     [](FakeFileSystem& fs) { fs.injectFault(FakeCall::CreateTemporary, FileFault::NoSpace, 0, 99, newName); },
     inTemporaryDirectory, true, {"NEW.GPS"}},
    {"OwnerCannotBeKept",
     [](FakeFileSystem& fs) { fs.injectFault(FakeCall::SetOwnership, FileFault::NotPermitted, 0, 99); }, besideName,
     true, {"NEW.GPS"}},
    {"NameOfTheFileItselfUnknown",
     [](FakeFileSystem& fs) { fs.injectFault(FakeCall::ResolvedName, FileFault::NotFound, 0, 99); }, besideName, true,
     {"NEW.GPS"}},
};

std::string targetName(const TargetCase& c) {
    return c.name;
}

struct WritingRun {
    // An existing file of the kind `target` says, or none.
    explicit WritingRun(const TargetCase* target) {
        if (target != nullptr) {
            fs.addFile(newName, precious);
            fs.setOwnershipOf(newName, preciousOwnership);
            target->prepare(fs);
        }
    }
    void open() { openForWriting(files, newFile, TextValue{"NEW.GPS"}); }
    void write(int lines) {
        for (int i = 0; i < lines; ++i) {
            writeLine(files, newFile, TextValue{line});
            written += line + "\r\n";
        }
    }
    // A stopped run is ended as the endings end it: each failure closes a file, and again.
    void abandon() {
        for (int round = 0; round < 3; ++round) {
            try {
                abandonAllFiles(files);
                return;
            } catch (const RunError&) {
            }
        }
    }

    FakeFileSystem fs;
    RecordingDevices devices;
    FileTable files{fs, devices};
    std::string written;
};

// Lines enough to pass several whole blocks on to the file.
const int severalBlocks = static_cast<int>(3 * diskBlockSize / (line.size() + 2));

// ---- Every way a run can stop ----

struct StopCase {
    const char* name;
    std::function<void(WritingRun&)> stop;  // how the run stops; it ends with abandonAllFiles
    ErrorCode raised;                        // what stopping raised, or none
    // What a new file holds afterwards where none existed: whatever reached the medium.
    std::function<std::string(const WritingRun&)> keptWhenNew;
};

std::string everythingWritten(const WritingRun& run) {
    return run.written;
}

const StopCase stopCases[] = {
    {"BeforeAnyLine", [](WritingRun&) {}, {}, everythingWritten},
    {"WithLinesInTheBlock", [](WritingRun& run) { run.write(3); }, {}, everythingWritten},
    {"AfterBlocksWerePassedOn", [](WritingRun& run) { run.write(severalBlocks); }, {}, everythingWritten},
    {"DiskFullInThePass",
     [](WritingRun& run) {
         run.fs.mediumRoom = diskBlockSize + 100;
         run.write(severalBlocks);
     },
     ErrorCode::DiskFull, [](const WritingRun& run) { return run.written.substr(0, diskBlockSize + 100); }},
    {"WriteFaultInThePass",
     [](WritingRun& run) {
         run.fs.injectFault(FakeCall::WriteBlock, FileFault::InputOutput);
         run.write(severalBlocks);
     },
     ErrorCode::DeviceIOError, [](const WritingRun&) { return std::string{}; }},
    {"DiskFullAtTheLastBlock",
     [](WritingRun& run) {
         run.write(3);
         run.fs.mediumRoom = 0;
         closeAllFiles(run.files);
     },
     ErrorCode::DiskFull, [](const WritingRun&) { return std::string{}; }},
    {"CloseFault",
     [](WritingRun& run) {
         run.write(3);
         run.fs.injectFault(FakeCall::Close, FileFault::InputOutput);
         closeAllFiles(run.files);
     },
     ErrorCode::DeviceIOError, everythingWritten},
};

void stopTheRun(WritingRun& run, const StopCase& c) {
    run.open();
    if (c.raised == ErrorCode{}) {
        c.stop(run);
    } else {
        EXPECT_EQ(raisedCode([&] { c.stop(run); }), c.raised);
    }
    abandonAllFiles(run.files);
    EXPECT_EQ(run.fs.openHandleCount(), 0);
}

class ExistingFileStopped : public ::testing::TestWithParam<std::tuple<StopCase, TargetCase>> {};

TEST_P(ExistingFileStopped, KeepsItsContentAndNoOtherFileStays) {
    const auto& [stop, target] = GetParam();
    WritingRun run{&target};
    stopTheRun(run, stop);
    EXPECT_EQ(run.fs.content(newName), precious);
    EXPECT_EQ(run.fs.ownership(newName), preciousOwnership);
    EXPECT_EQ(run.fs.namesIn("/work"), target.namesInWork);
    EXPECT_EQ(run.fs.namesIn("/tmp"), noNames);
    EXPECT_EQ(run.fs.truncateCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, ExistingFileStopped,
                         ::testing::Combine(::testing::ValuesIn(stopCases), ::testing::ValuesIn(targetCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class NewFileStopped : public ::testing::TestWithParam<StopCase> {};

TEST_P(NewFileStopped, KeepsWhatWasWrittenInTheDialogue) {
    WritingRun run{nullptr};
    stopTheRun(run, GetParam());
    EXPECT_EQ(run.fs.content(newName), GetParam().keptWhenNew(run));
    EXPECT_EQ(run.fs.namesIn("/work"), std::vector<std::string>{"NEW.GPS"});
}

TEST_P(NewFileStopped, IsRemovedWhereTheTableSaysSo) {
    WritingRun run{nullptr};
    run.files.newFileAtStop = NewFileAtStop::Removed;
    stopTheRun(run, GetParam());
    EXPECT_EQ(run.fs.namesIn("/work"), noNames);
}

INSTANTIATE_TEST_SUITE_P(Stops, NewFileStopped, ::testing::ValuesIn(stopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A complete run ----

class ExistingFileCompleted : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ExistingFileCompleted, NothingChangesUntilTheModelIsComplete) {
    const TargetCase& target = GetParam();
    WritingRun run{&target};
    run.open();
    run.write(severalBlocks);
    EXPECT_EQ(run.fs.content(newName), precious);
    EXPECT_TRUE(run.fs.contains(target.temporary));
    EXPECT_EQ(run.fs.content(target.temporary), run.written.substr(0, run.fs.content(target.temporary).size()));
    EXPECT_GE(run.fs.content(target.temporary).size(), 2 * diskBlockSize);
    EXPECT_EQ(run.fs.truncateCount, 0);
}

TEST_P(ExistingFileCompleted, GetsTheWholeModelWithItsOwnOwnerAndBits) {
    const TargetCase& target = GetParam();
    WritingRun run{&target};
    run.open();
    run.write(severalBlocks);
    closeAllFiles(run.files);
    EXPECT_EQ(run.fs.content(newName), run.written);
    EXPECT_EQ(run.fs.ownership(newName), preciousOwnership);
    EXPECT_EQ(run.fs.namesIn("/work"), target.namesInWork);
    EXPECT_EQ(run.fs.namesIn("/tmp"), noNames);
    EXPECT_EQ(run.fs.openHandleCount(), 0);
    // Written in place, the file is cut once, just before the copy; renamed over, never.
    EXPECT_EQ(run.fs.truncateCount, target.copied ? 1 : 0);
    EXPECT_EQ(run.fs.keptTemporaries, target.copied ? std::vector<std::string>{target.temporary} : noNames);
}

TEST_P(ExistingFileCompleted, WithoutLinesLeavesAnEmptyFile) {
    WritingRun run{&GetParam()};
    run.open();
    closeAllFiles(run.files);
    EXPECT_EQ(run.fs.content(newName), "");
    EXPECT_EQ(run.fs.namesIn("/work"), GetParam().namesInWork);
    EXPECT_EQ(run.fs.namesIn("/tmp"), noNames);
}

INSTANTIATE_TEST_SUITE_P(Files, ExistingFileCompleted, ::testing::ValuesIn(targetCases),
                         [](const auto& info) { return targetName(info.param); });

TEST(Replacement, FileOfTwoNamesShowsTheModelUnderBoth) {
    WritingRun run{&targetCases[1]};
    run.open();
    run.write(3);
    closeAllFiles(run.files);
    EXPECT_EQ(run.fs.content("/work/OTHER.GPS"), run.written);
    EXPECT_EQ(run.fs.statusOfName("/work/OTHER.GPS").identity, run.fs.statusOfName(newName).identity);
}

// ---- A failure in the copy ----

struct CopyFaultCase {
    const char* name;
    std::function<void(FakeFileSystem&, const std::string& temporary)> inject;
    ErrorCode raised;
    // What the file holds afterwards, of the whole model `written`.
    std::function<std::string(const std::string& written)> fileHolds;
};

const CopyFaultCase copyFaultCases[] = {
    {"TemporaryFileNotOpenedAgain",
     [](FakeFileSystem& fs, const std::string& temporary) {
         fs.injectFault(FakeCall::OpenExisting, FileFault::InputOutput, 0, 1, temporary);
     },
     ErrorCode::DeviceIOError, [](const std::string&) { return precious; }},
    {"CutRefused",
     [](FakeFileSystem& fs, const std::string&) { fs.injectFault(FakeCall::Truncate, FileFault::NotPermitted, 0, 1, newName); },
     ErrorCode::PathFileAccessError, [](const std::string&) { return precious; }},
    {"TemporaryFileUnreadable",
     [](FakeFileSystem& fs, const std::string& temporary) {
         fs.injectFault(FakeCall::ReadBlock, FileFault::InputOutput, 0, 1, temporary);
     },
     ErrorCode::DeviceIOError, [](const std::string&) { return std::string{}; }},
    {"DiskFullAfterOneBlock",
     [](FakeFileSystem& fs, const std::string&) { fs.injectFault(FakeCall::WriteBlock, FileFault::NoSpace, 1, 1, newName); },
     ErrorCode::DiskFull, [](const std::string& written) { return written.substr(0, diskBlockSize); }},
    {"CloseOfTheFileFails",
     [](FakeFileSystem& fs, const std::string&) { fs.injectFault(FakeCall::Close, FileFault::NoSpace, 0, 1, newName); },
     ErrorCode::DiskFull, [](const std::string& written) { return written; }},
};

std::vector<TargetCase> copiedTargets() {
    std::vector<TargetCase> copied;
    for (const TargetCase& target : targetCases) {
        if (target.copied) copied.push_back(target);
    }
    return copied;
}

class CopyFails : public ::testing::TestWithParam<std::tuple<CopyFaultCase, TargetCase>> {};

TEST_P(CopyFails, KeepsTheWholeModelInTheTemporaryFileItNames) {
    const auto& [fault, target] = GetParam();
    WritingRun run{&target};
    run.open();
    run.write(severalBlocks);
    fault.inject(run.fs, target.temporary);
    const RunError error = raisedError([&] { closeAllFiles(run.files); });
    EXPECT_EQ(error.code, fault.raised);
    EXPECT_EQ(error.keptFile, target.temporary);
    EXPECT_EQ(run.fs.content(target.temporary), run.written);
    EXPECT_EQ(run.fs.keptTemporaries, std::vector<std::string>{target.temporary});
    EXPECT_EQ(run.fs.content(newName), fault.fileHolds(run.written));
    EXPECT_EQ(run.fs.ownership(newName), preciousOwnership);
    EXPECT_EQ(run.fs.openHandleCount(), 0);
    EXPECT_EQ(run.files.files[newFile], nullptr);
    abandonAllFiles(run.files);  // the ending finds nothing left to close or remove
    EXPECT_EQ(run.fs.content(target.temporary), run.written);
}

INSTANTIATE_TEST_SUITE_P(Faults, CopyFails,
                         ::testing::Combine(::testing::ValuesIn(copyFaultCases), ::testing::ValuesIn(copiedTargets())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(Replacement, InterruptedCallsOfTheCopyAreMadeAgain) {
    WritingRun run{&targetCases[1]};
    run.open();
    run.write(severalBlocks);
    for (FakeCall call : {FakeCall::OpenExisting, FakeCall::Truncate, FakeCall::ReadBlock, FakeCall::WriteBlock}) {
        run.fs.injectFault(call, FileFault::Interrupted, 0, 2);
    }
    closeAllFiles(run.files);
    EXPECT_EQ(run.fs.content(newName), run.written);
    EXPECT_EQ(run.fs.namesIn("/work"), (std::vector<std::string>{"NEW.GPS", "OTHER.GPS"}));
}

#ifndef _WIN32
// A signal that comes in the middle of the copy waits for its end: the file is never left half
// copied by a stop. In a child, as the signal stays recorded in the process (POSIX only: fork).
TEST(Replacement, SignalDuringTheCopyWaitsForItsEnd) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        installSignalHandlers();
        WritingRun run{&targetCases[1]};
        run.open();
        run.write(severalBlocks);
        int writesIntoTheFile = 0;
        run.fs.onCall = [&](FakeCall call, const std::string& name) {
            if (call == FakeCall::WriteBlock && name == newName && ++writesIntoTheFile == 1) raise(SIGTERM);
        };
        run.fs.injectFault(FakeCall::WriteBlock, FileFault::Interrupted, 1, 1, newName);  // as the signal would
        try {
            closeAllFiles(run.files);
        } catch (...) {
            _exit(2);  // the copy was stopped
        }
        if (run.fs.content(newName) != run.written || writesIntoTheFile < 2) _exit(3);
        try {
            checkForSignal();
        } catch (const RunSignal& signal) {
            _exit(signal.signalNumber == SIGTERM ? 0 : 4);
        }
        _exit(5);  // the signal was lost
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

// ---- One fault at each call of the seam in turn ----

// The run, from the open to the closing, with the call numbered `faultyCall` failing; ended as
// the endings end a stopped run.
struct FaultedRun : WritingRun {
    FaultedRun(const TargetCase* target, std::size_t faultyCall) : WritingRun(target) {
        fs.injectFaultAtCall(faultyCall, FileFault::InputOutput);
        try {
            open();
            write(severalBlocks);
            closeAllFiles(files);
        } catch (const RunError& raised) {
            failed = true;
            error = raised;
            abandon();
        }
    }
    bool failed = false;
    RunError error{};
};

std::size_t callsOfAWholeRun(const TargetCase* target) {
    FaultedRun run{target, static_cast<std::size_t>(-1)};
    EXPECT_FALSE(run.failed);
    return run.fs.callsMade();
}

// Whatever fails: the file is the whole new model, or it is as it was, or the copy failed and
// the whole model is in the temporary file the error names. Nothing else is left behind but
// such a temporary file, or one whose removal failed after the copy, whole as well.
TEST_P(ExistingFileCompleted, AFaultAtAnyCallLeavesTheFileWholeOldOrNew) {
    const TargetCase& target = GetParam();
    const std::size_t calls = callsOfAWholeRun(&target);
    ASSERT_GT(calls, 10u);
    for (std::size_t n = 0; n < calls; ++n) {
        SCOPED_TRACE("fault at call " + std::to_string(n));
        const FaultedRun run{&target, n};
        EXPECT_EQ(run.fs.openHandleCount(), 0);
        EXPECT_EQ(run.fs.ownership(newName), preciousOwnership);
        std::vector<std::string> left;
        for (const char* directory : {"/work", "/tmp"}) {
            for (const std::string& name : run.fs.namesIn(directory)) {
                const std::string full = std::string(directory) + "/" + name;
                if (full != newName && full != "/work/OTHER.GPS") left.push_back(full);
            }
        }
        if (run.failed && !run.error.keptFile.empty()) {
            EXPECT_EQ(left, std::vector<std::string>{run.error.keptFile});
            EXPECT_EQ(run.fs.content(run.error.keptFile), run.written);
        } else if (run.failed) {
            EXPECT_EQ(run.fs.content(newName), precious);
            EXPECT_EQ(left, noNames);
        } else {
            EXPECT_EQ(run.fs.content(newName), run.written);
            for (const std::string& name : left) EXPECT_EQ(run.fs.content(name), run.written) << name;
            EXPECT_LE(left.size(), 1u);
        }
    }
}

TEST(NewFile, AFaultAtAnyCallLeavesItWholeOrPartOrNothing) {
    for (const NewFileAtStop policy : {NewFileAtStop::KeepsTheLinesWritten, NewFileAtStop::Removed}) {
        const std::size_t calls = callsOfAWholeRun(nullptr);
        for (std::size_t n = 0; n < calls; ++n) {
            SCOPED_TRACE("fault at call " + std::to_string(n));
            WritingRun run{nullptr};
            run.files.newFileAtStop = policy;
            run.fs.injectFaultAtCall(n, FileFault::InputOutput);
            bool failed = false;
            try {
                run.open();
                run.write(severalBlocks);
                closeAllFiles(run.files);
            } catch (const RunError&) {
                failed = true;
                run.abandon();
            }
            EXPECT_EQ(run.fs.openHandleCount(), 0);
            if (!failed) {
                EXPECT_EQ(run.fs.content(newName), run.written);
            } else if (policy == NewFileAtStop::Removed) {
                EXPECT_FALSE(run.fs.contains(newName));
            } else if (run.fs.contains(newName)) {
                const std::string& kept = run.fs.content(newName);
                EXPECT_EQ(kept, run.written.substr(0, kept.size()));
            }
            EXPECT_EQ(run.fs.namesIn("/tmp"), noNames);
        }
    }
}

// ---- Refusals, links, devices, and nowhere for a temporary file ----

// The rename is the last step: refused, it leaves the existing file and removes the new one.
TEST(Replacement, RefusedRenameKeepsTheExistingFile) {
    WritingRun run{&oneName};
    run.open();
    run.write(3);
    run.fs.injectFault(FakeCall::Rename, FileFault::AccessDenied);
    EXPECT_EQ(raisedCode([&] { closeAllFiles(run.files); }), ErrorCode::PathFileAccessError);
    abandonAllFiles(run.files);
    EXPECT_EQ(run.fs.content(newName), precious);
    EXPECT_EQ(run.fs.namesIn("/work"), std::vector<std::string>{"NEW.GPS"});
}

TEST(Replacement, FileTableGoingRemovesAnUnfinishedTemporaryFile) {
    for (const TargetCase& target : targetCases) {
        SCOPED_TRACE(target.name);
        FakeFileSystem fs;
        fs.addFile(newName, precious);
        target.prepare(fs);
        {
            RecordingDevices devices;
            FileTable files{fs, devices};
            openForWriting(files, newFile, TextValue{"NEW.GPS"});
            writeLine(files, newFile, TextValue{line});
            EXPECT_TRUE(fs.contains(target.temporary));
        }
        EXPECT_EQ(fs.content(newName), precious);
        EXPECT_EQ(fs.namesIn("/work"), target.namesInWork);
        EXPECT_EQ(fs.namesIn("/tmp"), noNames);
        EXPECT_EQ(fs.openHandleCount(), 0);
    }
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
    EXPECT_EQ(fs.namesIn("/work"), std::vector<std::string>{"NEW.GPS"});  // the temporary file stands beside the target
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/models/REAL.GPS"), line + "\r\n");
    EXPECT_EQ(fs.content(newName), line + "\r\n");  // through the link, which is still there
    EXPECT_EQ(fs.namesIn("/work"), std::vector<std::string>{"NEW.GPS"});
    EXPECT_EQ(fs.namesIn("/models"), std::vector<std::string>{"REAL.GPS"});
    EXPECT_FALSE(fs.contains(newName));  // a link, not a file of its own
}

// A file of two names behind a link gets its temporary file beside the file itself.
TEST(Replacement, ThroughASymbolicLinkAFileOfTwoNamesIsCopiedInto) {
    FakeFileSystem fs;
    fs.addDirectory("/models");
    fs.addFile("/models/REAL.GPS", precious);
    fs.addLink("/models/SHARED.GPS", "/models/REAL.GPS");
    fs.addSymbolicLink(newName, "/models/REAL.GPS");
    RecordingDevices devices;
    FileTable files{fs, devices};
    openForWriting(files, newFile, TextValue{"NEW.GPS"});
    writeLine(files, newFile, TextValue{line});
    EXPECT_TRUE(fs.contains("/models/REAL.GPS.unfinished"));
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/models/SHARED.GPS"), line + "\r\n");
    EXPECT_EQ(fs.namesIn("/models"), (std::vector<std::string>{"REAL.GPS", "SHARED.GPS"}));
}

TEST(Replacement, SymbolicLinkToNothingCreatesTheFileItNames) {
    for (const NewFileAtStop policy : {NewFileAtStop::KeepsTheLinesWritten, NewFileAtStop::Removed}) {
        FakeFileSystem fs;
        fs.addSymbolicLink(newName, "/work/TARGET.GPS");
        RecordingDevices devices;
        FileTable files{fs, devices};
        files.newFileAtStop = policy;
        openForWriting(files, newFile, TextValue{"NEW.GPS"});
        writeLine(files, newFile, TextValue{line});
        abandonAllFiles(files);
        if (policy == NewFileAtStop::KeepsTheLinesWritten) {
            EXPECT_EQ(fs.content("/work/TARGET.GPS"), line + "\r\n");
            EXPECT_EQ(fs.namesIn("/work"), (std::vector<std::string>{"NEW.GPS", "TARGET.GPS"}));
        } else {
            // The file the run created goes; the link, which was there before, stays.
            EXPECT_EQ(fs.namesIn("/work"), std::vector<std::string>{"NEW.GPS"});
            EXPECT_FALSE(fs.contains("/work/TARGET.GPS"));
        }
    }
}

// A link to nothing whose new file could not be opened after it was created: the file goes,
// the link stays.
TEST(Replacement, FailedOpenThroughALinkRemovesTheCreatedFileOnly) {
    FakeFileSystem fs;
    fs.addSymbolicLink(newName, "/work/TARGET.GPS");
    fs.injectFault(FakeCall::StatusOf, FileFault::InputOutput);  // right after the creation
    RecordingDevices devices;
    FileTable files{fs, devices};
    files.newFileAtStop = NewFileAtStop::Removed;
    EXPECT_EQ(raisedCode([&] { openForWriting(files, newFile, TextValue{"NEW.GPS"}); }), ErrorCode::DeviceIOError);
    EXPECT_EQ(fs.namesIn("/work"), std::vector<std::string>{"NEW.GPS"});
    EXPECT_FALSE(fs.contains("/work/TARGET.GPS"));
}

// A file that took the name of the new one meanwhile is not the run's to remove.
TEST(Replacement, StoppedRunRemovesOnlyTheFileItCreated) {
    FakeFileSystem fs;
    RecordingDevices devices;
    FileTable files{fs, devices};
    files.newFileAtStop = NewFileAtStop::Removed;
    openForWriting(files, newFile, TextValue{"NEW.GPS"});
    fs.addFile(newName, "another program's file");
    abandonAllFiles(files);
    EXPECT_EQ(fs.content(newName), "another program's file");
}

TEST(Replacement, CompleteRunKeepsANewFileWhateverTheTableSays) {
    WritingRun run{nullptr};
    run.files.newFileAtStop = NewFileAtStop::Removed;
    run.open();
    run.write(3);
    closeAllFiles(run.files);
    EXPECT_EQ(run.fs.content(newName), run.written);
}

class NowhereForATemporaryFile : public ::testing::TestWithParam<TargetCase> {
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

TEST_P(NowhereForATemporaryFile, TheFileIsWrittenInPlace) {
    writeLine(files, newFile, TextValue{line});
    closeAllFiles(files);
    EXPECT_EQ(fs.content(newName), line + "\r\n");
    EXPECT_EQ(fs.namesIn("/work"), names);
    EXPECT_EQ(fs.namesIn("/tmp"), noNames);
}

TEST_P(NowhereForATemporaryFile, StopBeforeAnyLineLeavesTheContent) {
    abandonAllFiles(files);
    EXPECT_EQ(fs.content(newName), precious);
    EXPECT_EQ(fs.truncateCount, 0);
}

TEST_P(NowhereForATemporaryFile, StopAfterLinesKeepsThemAsForANewFile) {
    writeLine(files, newFile, TextValue{line});
    abandonAllFiles(files);
    EXPECT_EQ(fs.content(newName), line + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, NowhereForATemporaryFile,
    ::testing::Values(
        TargetCase{"NameTooLongForATemporaryFile", [](FakeFileSystem& fs) { fs.longestNameLength = 14; }, {}, true, {}},
        TargetCase{"NeitherDirectoryTakesOne",
                   [](FakeFileSystem& fs) { fs.injectFault(FakeCall::CreateTemporary, FileFault::NoSpace, 0, 99); }, {},
                   true, {}},
        TargetCase{"NoDirectoryForTemporaryFiles",
                   [](FakeFileSystem& fs) {
                       fs.addLink("/work/OTHER.GPS", newName);
                       fs.injectFault(FakeCall::CreateTemporary, FileFault::AccessDenied, 0, 99, newName);
                       fs.injectFault(FakeCall::TemporaryDirectory, FileFault::NotFound);
                   },
                   {}, true, {}}),
    [](const auto& info) { return targetName(info.param); });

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
    EXPECT_EQ(fs.namesIn("/tmp"), noNames);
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
        EXPECT_EQ(fs.namesIn("/work"), std::vector<std::string>{"NEW.GPS"});
        EXPECT_EQ(fs.namesIn("/tmp"), noNames);
        EXPECT_EQ(fs.openHandleCount(), 0);
    }
}

}  // namespace
}  // namespace renumber::testing
