#include "renumber/ending.h"

#include <optional>
#include <string_view>

#include "services/console/console.h"
#include "services/errors/error_location.h"
#include "services/errors/error_messages.h"
#include "services/errors/signals.h"
#include "services/files/file_table.h"
#include "services/files/model_files.h"

namespace renumber {

namespace {

constexpr std::string_view lineBreak = "\r\n";
constexpr std::string_view moduleName = "TAVRO   ";

void writeReport(Console& console, const RunError& error) {
    writeStandardOutput(console, errorReportBytes(error));
}

// A failure while a file is closed gets its own report.
void closeEverything(Console& console, FileTable& files, RunOutcome outcome) {
    closeEveryFile(files, outcome, [&](const RunError& error) { writeReport(console, error); });
}

// The key wait is the one step of an ending that a signal cuts short; the signal that does so
// is what the shell is told. Every other step runs under a SignalHold, so that no signal
// leaves a report, a file or the terminal half done.
std::optional<int> waitForKeyWhenConsole(Console& console) {
    if (!keyWaitAtEnd(console)) {
        return std::nullopt;
    }
    {
        const SignalHold hold;
        writeStandardOutput(console, lineBreak);
        writeStandardOutput(console, "Hit any key to return to system");
    }
    std::optional<int> signalNumber;
    try {
        waitForAnyKey(console);
    } catch (const RunSignal& signal) {
        signalNumber = signal.signalNumber;
    } catch (const RunError&) {
        // The keyboard has gone; there is nothing left to wait for.
    }
    const SignalHold hold;
    writeStandardOutput(console, lineBreak);
    return signalNumber;
}

void restoreWhole(Console& console) {
    const SignalHold hold;
    restoreConsole(console);
}

int statusOf(std::optional<int> signalNumber, int status) {
    return signalNumber ? signalExitStatus(*signalNumber) : status;
}

}  // namespace

std::string errorReportBytes(const RunError& error) {
    std::string bytes{lineBreak};
    bytes += errorMessage(static_cast<std::int16_t>(error.code));
    bytes += " in module ";
    bytes += moduleName;
    bytes += " at address ";
    bytes += errorLocationText(error.where);
    bytes += lineBreak;
    // The file written in place is no longer the model it was, nor yet the new one.
    if (!error.keptFile.empty()) {
        bytes += "The whole new model is kept in ";
        bytes += error.keptFile;
        bytes += lineBreak;
    }
    return bytes;
}

void closeEveryFile(FileTable& files, RunOutcome outcome, const std::function<void(const RunError&)>& report) {
    const SignalHold hold;
    // Each failure closes the file concerned, so this ends after at most one round per file.
    for (int round = 0; round <= maxFileNumber; ++round) {
        try {
            if (outcome == RunOutcome::Complete) {
                closeAllFiles(files);
            } else {
                abandonAllFiles(files);
            }
            return;
        } catch (const RunError& error) {
            report(error);
        }
    }
}

int endNormally(Console& console, FileTable& files) {
    closeEverything(console, files, RunOutcome::Complete);
    restoreWhole(console);
    return normalExitStatus;
}

int endWithReport(Console& console, FileTable& files, const RunError& error) {
    {
        const SignalHold hold;
        writeReport(console, error);
        closeEverything(console, files, RunOutcome::Stopped);
    }
    const std::optional<int> signalNumber = waitForKeyWhenConsole(console);
    restoreWhole(console);
    return statusOf(signalNumber, errorExitStatus);
}

int endWithBreak(Console& console, FileTable& files) {
    closeEverything(console, files, RunOutcome::Stopped);
    const std::optional<int> signalNumber = waitForKeyWhenConsole(console);
    restoreWhole(console);
    return statusOf(signalNumber, breakExitStatus);
}

int endWithSignal(Console& console, FileTable& files, int signalNumber) {
    {
        const SignalHold hold;
        writeText(console, "*Break*");
    }
    closeEverything(console, files, RunOutcome::Stopped);
    restoreWhole(console);
    return signalExitStatus(signalNumber);
}

}  // namespace renumber
