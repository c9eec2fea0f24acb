// renumber: asks for an old and a new model file, a starting line number and an increment,
// or takes them from the command line, and copies the model giving every statement line a
// fresh number.

#include <cstdio>
#include <span>
#include <string_view>

#include "renumber/batch_run.h"
#include "renumber/command_line.h"
#include "renumber/console_devices_writer.h"
#include "renumber/ending.h"
#include "renumber/output_errors.h"
#include "renumber/pass/pass_state.h"
#include "renumber/renumber_driver.h"
#include "renumber/startup.h"
#include "services/console/console.h"
#include "services/files/file_system.h"
#include "services/files/file_table.h"

namespace {

int answer(std::FILE* stream, std::string_view text, int status) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
    return status;
}

// --help and --version: status 0, unless the text could not be written.
int answerOnStandardOutput(std::string_view text) {
    return renumber::statusAfterStandardOutput(renumber::writeAndCloseStandardOutput(text), 0);
}

// The endings of the dialogue, on its console.
struct DialogueEndings {
    renumber::Console& console;
    renumber::FileTable& files;
    int complete() { return renumber::endNormally(console, files); }
    int report(const renumber::RunError& error) { return renumber::endWithReport(console, files, error); }
    int interrupted() { return renumber::endWithBreak(console, files); }
    int signalled(int signalNumber) { return renumber::endWithSignal(console, files, signalNumber); }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace renumber;
    // Arguments are answered before anything else: no file and no terminal state is touched.
    const CommandLine commandLine = readCommandLine(programArguments(argc, argv));
    switch (commandLine.request) {
        case CommandLineRequest::Help: return answerOnStandardOutput(usageText());
        case CommandLineRequest::Version: return answerOnStandardOutput(versionText());
        case CommandLineRequest::Refused: return answer(stderr, commandLine.refusal, refusedExitStatus);
        case CommandLineRequest::Batch: return runBatch(commandLine.batch);
        case CommandLineRequest::Check: return runCheck(commandLine.batch);
        case CommandLineRequest::Dialogue: break;
    }
    prepareProcess();
    PlatformConsole platform;
    try {
        platform = openPlatformConsole();
    } catch (const RunSignal& signal) {
        // Ended while the terminal was being set up; it has been put back on the way out.
        return signalExitStatus(signal.signalNumber);
    }
    Console& console = *platform.console;
    ConsoleDevicesWriter devices{console};
    FileTable files{platformFileSystem(), devices};
    PassState state;
    DialogueEndings endings{console, files};
    const int status = runToAnEnd(endings, [&] { runRenumber(console, files, state); });
    // Told last, after everything else the run wrote.
    return statusAfterStandardOutput(platform.streams->closeOutput(), status);
}
