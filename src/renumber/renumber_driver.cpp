#include "renumber/renumber_driver.h"

#include "renumber/block_pass.h"
#include "renumber/line_step.h"
#include "renumber/reminders.h"
#include "services/console/console.h"
#include "services/console/dialogue.h"
#include "services/errors/signals.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"

namespace renumber {

namespace {

constexpr int oldModelFile = 1;
constexpr int newModelFile = 2;
constexpr int progressRow = 5;
constexpr int progressColumn = 20;

const TextValue emptyText{};
const TextValue oldSpecPrompt{"ENTER OLD FILE SPEC: "};
const TextValue newSpecPrompt{"ENTER NEW FILE SPEC: "};
const TextValue startPrompt{"STARTING LINE NUMBER: "};
const TextValue incrementPrompt{"LINE NUMBER INCREMENT: "};
const TextValue progressLine{"Renumbering the Line Numbers...   "};
const TextValue reminderHeading{"Reminders:"};
const TextValue donePrompt{"Done. Press <Enter>. "};

// One line through the line step; false at the end of the old model file. Both routes of the
// pass test for the end and read here only, so a fault of either is reported at one statement.
bool renumberNextLine(PassState& state, FileTable& files) {
    if (atEndOfFile(files, oldModelFile)) return false;
    readLineInto(files, oldModelFile, state.currentLine);
    processLine(state, files);
    checkForSignal();
    return true;
}

void printReport(Console& console, const ReminderFlags& flags) {
    printLine(console, emptyText);
    printLine(console, reminderHeading);
    printLine(console, emptyText);
    printReminders(console, flags);
    printLine(console, emptyText);
}

}  // namespace

void renumberModel(PassState& state, FileTable& files) {
    // Each line the pass over whole lines leaves goes through the line step, until the end.
    do {
        renumberWholeLines(state, files);
    } while (renumberNextLine(state, files));
}

void renumberModelLineByLine(PassState& state, FileTable& files) {
    while (renumberNextLine(state, files)) {
    }
}

void runRenumber(Console& console, FileTable& files, PassState& state) {
    printLine(console, emptyText);
    printLine(console, emptyText);
    state.oldFileSpec = enterText(console, oldSpecPrompt);
    state.newFileSpec = enterText(console, newSpecPrompt);
    openForReading(files, oldModelFile, state.oldFileSpec);
    openForWriting(files, newModelFile, state.newFileSpec);
    state.lineCounter = enterNumber(console, startPrompt);
    state.increment = enterNumber(console, incrementPrompt);

    clearScreen(console);
    placeCursor(console, progressRow, progressColumn);
    printLine(console, progressLine);
    printLine(console, emptyText);

    renumberModel(state, files);
    closeAllFiles(files);

    printReport(console, state.reminders);
    state.currentLine = enterLastText(console, donePrompt);
}

}  // namespace renumber
