#include "renumber/ending.h"

#include <string_view>

#include "services/console/console.h"
#include "services/errors/error_location.h"
#include "services/errors/error_messages.h"
#include "services/errors/signals.h"
#include "services/files/model_files.h"

namespace renumber {

namespace {

constexpr std::string_view lineBreak = "\r\n";
constexpr std::string_view moduleName = "TAVRO   ";
constexpr int maxOpenFiles = 255;

void writeReport(Console& console, const RunError& error) {
    writeStandardOutput(console, errorReportBytes(error));
}

// A failure while a file is closed gets its own report; the others are closed all the same.
void closeEverything(Console& console, FileTable& files) {
    const SignalHold hold;
    // Each failure closes the file concerned, so this ends after at most one round per file.
    for (int round = 0; round <= maxOpenFiles; ++round) {
        try {
            closeAllFiles(files);
            return;
        } catch (const RunError& error) {
            writeReport(console, error);
        }
    }
}

void waitForKeyWhenConsole(Console& console) {
    if (!keyWaitAtEnd(console)) {
        return;
    }
    writeStandardOutput(console, lineBreak);
    writeStandardOutput(console, "Hit any key to return to system");
    try {
        waitForAnyKey(console);
    } catch (const RunSignal&) {
        // A signal during the wait ends the wait; the run is ending anyway.
    } catch (const RunError&) {
        // The keyboard has gone; there is nothing left to wait for.
    }
    writeStandardOutput(console, lineBreak);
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
    return bytes;
}

int endNormally(Console& console, FileTable& files) {
    closeEverything(console, files);
    restoreConsole(console);
    return normalExitStatus;
}

int endWithReport(Console& console, FileTable& files, const RunError& error) {
    writeReport(console, error);
    closeEverything(console, files);
    waitForKeyWhenConsole(console);
    restoreConsole(console);
    return errorExitStatus;
}

int endWithBreak(Console& console, FileTable& files) {
    closeEverything(console, files);
    waitForKeyWhenConsole(console);
    restoreConsole(console);
    return breakExitStatus;
}

int endWithSignal(Console& console, FileTable& files, int signalNumber) {
    writeText(console, "*Break*");
    closeEverything(console, files);
    restoreConsole(console);
    return 128 + signalNumber;
}

}  // namespace renumber
