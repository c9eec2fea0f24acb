#include "renumber/renumber_driver.h"

#include "renumber/line_step.h"
#include "renumber/reminders.h"
#include "services/console/console.h"
#include "services/errors/signals.h"
#include "services/files/model_files.h"

namespace renumber {

namespace {

constexpr Whole oldModelFile = 1;
constexpr Whole newModelFile = 2;
constexpr Whole progressRow = 5;
constexpr Whole progressColumn = 20;

const TextValue emptyText{};
const TextValue oldSpecPrompt{"ENTER OLD FILE SPEC: "};
const TextValue newSpecPrompt{"ENTER NEW FILE SPEC: "};
const TextValue startPrompt{"STARTING LINE NUMBER: "};
const TextValue incrementPrompt{"LINE NUMBER INCREMENT: "};
const TextValue progressLine{"Renumbering the Line Numbers...   "};
const TextValue reminderHeading{"Reminders:"};
const TextValue donePrompt{"Done. Press <Enter>. "};

void printReport(Console& console, const ReminderFlags& flags) {
    printLine(console, emptyText);
    printLine(console, reminderHeading);
    printLine(console, emptyText);
    printReminders(console, flags);
    printLine(console, emptyText);
}

}  // namespace

void renumberModel(PassState& state, FileTable& files) {
    while (!atEndOfFile(files, oldModelFile)) {
        readLineInto(files, oldModelFile, state.currentLine);
        processLine(state, files);
        renumberWholeLines(state, files);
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
    state.currentLine = enterText(console, donePrompt);
}

// Kept below the rest, so the call sites above stay where they were: an error report names
// the line of the call that failed.
void renumberModelLineByLine(PassState& state, FileTable& files) {
    while (!atEndOfFile(files, oldModelFile)) {
        readLineInto(files, oldModelFile, state.currentLine);
        processLine(state, files);
        checkForSignal();
    }
}

}  // namespace renumber
