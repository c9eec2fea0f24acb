#include "renumber/renumber_driver.h"

#include "renumber/model_run.h"
#include "renumber/pass/reminder_words.h"
#include "services/console/console.h"
#include "services/console/dialogue.h"
#include "services/files/file_table.h"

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
// Made from a constexpr text, so it does not depend on the order in which static objects are
// initialised.
const TextValue compatibility{compatibilityReminder};

// The heading and the compatibility line are printed even when no flag is set, so the report
// always holds at least one reminder.
void printReport(Console& console, const ReminderFlags& flags) {
    printLine(console, emptyText);
    printLine(console, reminderHeading);
    printLine(console, emptyText);
    forEachReminder(flags, [&](std::string_view message) { printLine(console, TextValue(message)); });
    printLine(console, compatibility);
    printLine(console, emptyText);
}

// The dialogue's steps: the numbers asked for once both files are open, and the screen cleared
// for the pass.
class DialogueSteps final : public RunSteps {
public:
    explicit DialogueSteps(Console& console) : console_(console) {}

    CounterStart counterStart() override {
        const Number start = enterNumber(console_, startPrompt);
        return {start, enterNumber(console_, incrementPrompt)};
    }

    void beforePass(FileTable& files) override {
        clearScreen(console_);
        placeCursor(console_, progressRow, progressColumn);
        printLine(console_, progressLine);
        printLine(console_, emptyText);
        // A new model that is the file of standard output itself comes after the dialogue so far.
        flushOutput(console_);
        // The keyboard is in raw mode, so Ctrl+C is a key: it is looked for between the blocks
        // of the old model, and once more at its end.
        files.betweenBlocks = [this] { breakIfTyped(console_); };
    }

    void afterPass(FileTable&) override { breakIfTyped(console_); }

private:
    Console& console_;
};

}  // namespace

void runRenumber(Console& console, FileTable& files, PassState& state) {
    printLine(console, emptyText);
    printLine(console, emptyText);
    const TextValue oldFileSpec = enterText(console, oldSpecPrompt);
    const TextValue newFileSpec = enterText(console, newSpecPrompt);
    DialogueSteps steps(console);
    renumberModels(state, files, oldFileSpec, newFileSpec, steps);

    printReport(console, state.reminders);
    state.currentLine = enterLastText(console, donePrompt);
}

}  // namespace renumber
