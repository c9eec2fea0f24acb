#include "renumber/renumber_driver.h"

#include "renumber/pass/model_pass.h"
#include "renumber/pass/reminder_words.h"
#include "services/console/console.h"
#include "services/console/dialogue.h"
#include "services/errors/signals.h"
#include "services/files/file_table.h"
#include "services/files/model_files.h"

namespace renumber {

namespace {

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
const TextValue compatibility{compatibilityReminder};

void printReport(Console& console, const ReminderFlags& flags) {
    printLine(console, emptyText);
    printLine(console, reminderHeading);
    printLine(console, emptyText);
    forEachReminder(flags, [&](std::string_view message) { printLine(console, TextValue(message)); });
    printLine(console, compatibility);
    printLine(console, emptyText);
}

}  // namespace

void runRenumber(Console& console, FileTable& files, PassState& state) {
    printLine(console, emptyText);
    printLine(console, emptyText);
    const TextValue oldFileSpec = enterText(console, oldSpecPrompt);
    const TextValue newFileSpec = enterText(console, newSpecPrompt);
    openForReading(files, oldModelFile, oldFileSpec);
    openForWriting(files, newModelFile, newFileSpec);
    state.lineCounter = enterNumber(console, startPrompt);
    state.increment = enterNumber(console, incrementPrompt);

    clearScreen(console);
    placeCursor(console, progressRow, progressColumn);
    printLine(console, progressLine);
    printLine(console, emptyText);

    // The keyboard is in raw mode, so Ctrl+C is a key: it is looked for between the blocks of
    // the old model, and once more at its end.
    files.betweenBlocks = [&console] { breakIfTyped(console); };
    renumberModel(state, files);
    breakIfTyped(console);
    // A signal that came as the old model ended (Ctrl+C kills the writer of a pipe too) stops
    // the run before the new model takes the place of an existing one.
    checkForSignal();
    closeAllFiles(files);

    printReport(console, state.reminders);
    state.currentLine = enterLastText(console, donePrompt);
}

}  // namespace renumber
