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

void renumberNextLine(PassState& state, FileTable& files) {
    readLineInto(files, oldModelFile, state.currentLine);
    processLine(state, files);
    checkForSignal();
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
    WholeLinePass wholeLines;
    while (!atEndOfFile(files, oldModelFile)) {
        renumberWholeLines(wholeLines, state, files);
        if (atEndOfFile(files, oldModelFile)) break;
        renumberNextLine(state, files);
    }
}

void renumberModelLineByLine(PassState& state, FileTable& files) {
    while (!atEndOfFile(files, oldModelFile)) renumberNextLine(state, files);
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

}  // namespace renumber
