#include "renumber/pass/line_step.h"

#include <source_location>
#include <utility>

#include "renumber/pass/line_number.h"
#include "renumber/pass/reminders.h"
#include "services/errors/run_error.h"
#include "services/files/line_writing.h"

namespace renumber {

namespace {

constexpr int newModelFile = 2;

bool isCommentLine(std::string_view line) {
    return line.starts_with(" *") || line.starts_with(" ;") || line.starts_with('*') ||
           line.starts_with(';');
}

}  // namespace

bool stepLine(PassState& state, ReminderFlags& met) {
    TextValue& line = state.currentLine;
    if (line.empty()) {
        return false;
    }
    if (state.followerMode) {
        if (!holdsStatementKeyword(line.view())) {
            // A data line of a FUNCTION: copied without a number, less one leading blank.
            if (line.view().front() == ' ') {
                // Built in the scratch text, so no line allocates anew.
                reportedAt(std::source_location::current(),
                           [&] { state.lineScratch.assign(line.view().substr(1)); });
                std::swap(line, state.lineScratch);
            }
            return true;
        }
        state.followerMode = false;
    }
    if (isCommentLine(line.view())) {
        return true;
    }
    rewriteLineNumber(state);
    met = scanReminders(state);
    return true;
}

bool stepLine(PassState& state) {
    ReminderFlags met;
    return stepLine(state, met);
}

void processLine(PassState& state, FileTable& files) {
    ReminderFlags met;
    if (!stepLine(state, met)) return;
    writeLine(files, newModelFile, state.currentLine);
    ++state.linesWritten;
    if (state.places != nullptr && met.any()) state.places->note(state.linesWritten, met);
}

}  // namespace renumber
