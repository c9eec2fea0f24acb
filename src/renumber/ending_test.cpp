#include "renumber/ending.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "renumber/command_line.h"
#include "renumber/console_devices_writer.h"
#include "services/files/file_table.h"
#include "services/files/line_writing.h"
#include "services/files/model_files.h"
#include "support/fake_file_system.h"
#include "support/test_console.h"

namespace renumber {
namespace {

using testing::FakeCall;
using testing::FakeFileSystem;

// A console whose standard input and output are both redirected into memory.
struct RedirectedRun {
    // The order of these members matters: they are initialised from top to bottom, and each later
    // one refers to earlier ones, down to the file table, which uses both the file system and the
    // devices.
    TestConsole test{ConsoleSetup().inputFromStreams().outputToStreams()};
    Console& console = test.console;
    MemoryStreams* streams = &test.streams;
    FakeFileSystem fileSystem;
    ConsoleDevicesWriter devices{console};
    FileTable files{fileSystem, devices};
};

std::string reportLine(const std::string& message) {
    // The message goes into the pattern unescaped, so it must hold no regex special characters.
    // The address is matched by its shape only, such as 01AF:0C3D.
    return "\r\n" + message + " in module TAVRO    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

TEST(Ending, ReportLineHasItsExactLayout) {
    const RunError error{ErrorCode::FileNotFound, std::source_location::current()};
    EXPECT_TRUE(std::regex_match(errorReportBytes(error), std::regex(reportLine("File not found"))));
    // A value cast in from outside the named codes must still give a full report, with the
    // fallback text.
    const RunError unknown{static_cast<ErrorCode>(99), std::source_location::current()};
    EXPECT_TRUE(std::regex_match(errorReportBytes(unknown), std::regex(reportLine("Unprintable error"))));
}

// A copy into a file written in place that fails as the pass's files are closed: the report
// names the file that holds the whole new model.
TEST(Ending, FailedCopyIsReportedWithTheFileThatKeepsTheModel) {
    RedirectedRun run;
    run.fileSystem.addFile("/A.GPS", "precious\r\n");
    run.fileSystem.addLink("/B.GPS", "/A.GPS");
    openForWriting(run.files, 2, TextValue{"/A.GPS"});
    writeLine(run.files, 2, TextValue{"10 A"});
    run.fileSystem.injectFault(FakeCall::WriteBlock, FileFault::NoSpace, 0, 1, "/A.GPS");
    RunError error{};
    try {
        closeAllFiles(run.files);
    } catch (const RunError& raised) {
        error = raised;
    }
    EXPECT_EQ(endWithReport(run.console, run.files, error), errorExitStatus);
    EXPECT_TRUE(std::regex_match(run.streams->output(),
                                 std::regex(reportLine("Disk full") + "The whole new model is kept in /A\\.GPS\\.unfinished\r\n")))
        << run.streams->output();
    EXPECT_EQ(run.fileSystem.content("/A.GPS.unfinished"), "10 A\r\n");
    EXPECT_EQ(run.fileSystem.openHandleCount(), 0);
}

TEST(Ending, EveryFileThatFailsToCloseGetsAReportOfItsOwn) {
    RedirectedRun run;
    openForWriting(run.files, 2, TextValue{"/A.GPS"});
    openForWriting(run.files, 3, TextValue{"/B.GPS"});
    writeLine(run.files, 2, TextValue{"10 A"});
    writeLine(run.files, 3, TextValue{"10 B"});
    // Set after both lines were accepted without error, so the Disk full reports come from the
    // ending's own writes.
    run.fileSystem.injectFault(FakeCall::WriteBlock, FileFault::NoSpace, 0, 2);

    const RunError first{ErrorCode::Overflow, std::source_location::current()};
    // Failures while closing do not replace the status of the error that ended the run.
    EXPECT_EQ(endWithReport(run.console, run.files, first), errorExitStatus);
    // The order counts: the run's own error first, then one report per file.
    EXPECT_TRUE(std::regex_match(run.streams->output(),
                                 std::regex(reportLine("Overflow") + reportLine("Disk full") +
                                            reportLine("Disk full"))))
        << run.streams->output();
    // A failed write must not leave its handle open.
    EXPECT_EQ(run.fileSystem.openHandleCount(), 0);
}

TEST(Ending, NormalEndClosesTheFilesAndWritesNothing) {
    RedirectedRun run;
    openForWriting(run.files, 2, TextValue{"/A.GPS"});
    writeLine(run.files, 2, TextValue{"10 A"});
    EXPECT_EQ(endNormally(run.console, run.files), normalExitStatus);
    EXPECT_EQ(run.streams->output(), "");
    EXPECT_EQ(run.fileSystem.content("/A.GPS"), "10 A\r\n");
    EXPECT_EQ(run.fileSystem.openHandleCount(), 0);
}

TEST(Ending, SignalEndsWithBreakAndTheSignalsStatus) {
    RedirectedRun run;
    openForWriting(run.files, 2, TextValue{"/A.GPS"});
    writeLine(run.files, 2, TextValue{"10 A"});
    // For signal 15 this is 143.
    EXPECT_EQ(endWithSignal(run.console, run.files, 15), 128 + 15);
    EXPECT_EQ(run.streams->output(), "*Break*");
    // No file stood here before, so the unfinished output stays; over an existing file the same
    // ending discards it, as the cases below check.
    EXPECT_EQ(run.fileSystem.content("/A.GPS"), "10 A\r\n");
}

// Only the normal end puts the new model in place of an existing file; every other end keeps
// the file as it was and leaves nothing beside it.
struct EndingCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // A plain function pointer: a lambda fits only if it captures nothing.
    int (*end)(Console&, FileTable&);
    bool replaces;
};

class EndingWithAnExistingFile : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingWithAnExistingFile, ReplacesItOnlyWhenTheRunCompleted) {
    RedirectedRun run;
    run.fileSystem.addFile("/A.GPS", "precious\r\n");
    openForWriting(run.files, 2, TextValue{"/A.GPS"});
    writeLine(run.files, 2, TextValue{"10 A"});
    GetParam().end(run.console, run.files);
    EXPECT_EQ(run.fileSystem.content("/A.GPS"), GetParam().replaces ? "10 A\r\n" : "precious\r\n");
    EXPECT_EQ(run.fileSystem.namesIn("/"), (std::vector<std::string>{"A.GPS", "dev", "tmp", "work"}));
    EXPECT_EQ(run.fileSystem.openHandleCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingWithAnExistingFile,
    ::testing::Values(EndingCase{"Normal", endNormally, true},
                      EndingCase{"Report",
                                 [](Console& console, FileTable& files) {
                                     // Wrapped because this ending takes an error as a third
                                     // argument, which the pointer type has no place for.
                                     return endWithReport(console, files,
                                                          RunError{ErrorCode::Overflow, std::source_location::current()});
                                 },
                                 false},
                      EndingCase{"Break", endWithBreak, false},
                      EndingCase{"Signal", [](Console& console, FileTable& files) { return endWithSignal(console, files, 15); },
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// The one mapping of the ends of a run to the endings, for the dialogue and the batch form.
TEST(RunToAnEnd, EachEndCallsItsEnding) {
    struct Endings {
        std::vector<std::string> called;
        int complete() { return called.emplace_back("complete"), normalExitStatus; }
        int report(const RunError& error) {
            called.emplace_back("report " + std::to_string(static_cast<int>(error.code)));
            return errorExitStatus;
        }
        int interrupted() { return called.emplace_back("interrupted"), breakExitStatus; }
        int signalled(int signalNumber) { return called.emplace_back("signal"), signalExitStatus(signalNumber); }
    } endings;
    EXPECT_EQ(runToAnEnd(endings, [] {}), 0);
    EXPECT_EQ(runToAnEnd(endings, [] { raiseRunError(ErrorCode::Overflow, std::source_location::current()); }), 1);
    EXPECT_EQ(runToAnEnd(endings, [] { throw std::bad_alloc(); }), 1);
    EXPECT_EQ(runToAnEnd(endings, [] { throw RunBreak{}; }), 130);
    EXPECT_EQ(runToAnEnd(endings, [] { throw RunSignal{15}; }), 143);
    const std::vector<std::string> expected{"complete", "report " + std::to_string(static_cast<int>(ErrorCode::Overflow)),
                                            "report " + std::to_string(static_cast<int>(ErrorCode::OutOfStringSpace)),
                                            "interrupted", "signal"};
    EXPECT_EQ(endings.called, expected);
}

// The usage names the statuses the endings give.
TEST(ExitStatuses, AreTheOnesTheUsageNames) {
    const std::string usage(usageText());
    for (const int status : {normalExitStatus, errorExitStatus, refusedExitStatus, breakExitStatus}) {
        EXPECT_TRUE(std::regex_search(usage, std::regex("[ \n]" + std::to_string(status) + " [a-zC]")))
            << status << " in\n" << usage;
    }
    EXPECT_NE(usage.find("128+n the process received signal n"), std::string::npos);
    EXPECT_EQ(signalExitStatus(2), 130);
}

}  // namespace
}  // namespace renumber
