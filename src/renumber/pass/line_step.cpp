#include "renumber/pass/line_step.h"

#include <cstring>
#include <source_location>
#include <utility>

#include "renumber/pass/byte_classes.h"
#include "renumber/pass/line_number.h"
#include "renumber/pass/line_rules.h"
#include "renumber/pass/reminders.h"
#include "services/errors/run_error.h"
#include "services/files/line_writing.h"

namespace renumber {

namespace {

// The current line where the line rules can read past its end: copied, with zeros after it,
// which end an old number and begin nothing.
const char* padCurrentLine(PassState& state) {
    std::unique_ptr<char[]>& padded = state.paddedLine;
    if (!padded) {
        // Once for the longest line, so no line allocates anew; only what a line uses is set.
        reportedAt(std::source_location::current(),
                   [&] { padded.reset(new char[TextValue::maxLength + line_rules::reach]); });
    }
    const std::string_view line = state.currentLine.view();
    std::memcpy(padded.get(), line.data(), line.size());
    std::memset(padded.get() + line.size(), 0, line_rules::reach);
    return padded.get();
}

}  // namespace

bool stepLine(PassState& state, ReminderFlags& met) {
    TextValue& line = state.currentLine;
    if (line.empty()) {
        return false;
    }
    const std::size_t length = line.size();
    const char* bytes = padCurrentLine(state);
    if (state.followerMode) {
        if (!line_rules::holdsStatementKeyword(bytes, length)) {
            // A data line of a FUNCTION: copied without a number, less one leading blank.
            if (const std::size_t skip = line_rules::dataLineSkip(bytes); skip != 0) {
                // Built in the scratch text, so no line allocates anew.
                reportedAt(std::source_location::current(),
                           [&] { state.lineScratch.assign(line.view().substr(skip)); });
                std::swap(line, state.lineScratch);
            }
            return true;
        }
        state.followerMode = false;
    }
    const byte_classes::LineStart start = byte_classes::lineStart(bytes);
    if (line_rules::isCommentLine(start)) {
        return true;
    }
    const std::size_t numberLength = line_rules::oldNumberLength(bytes, start);
    rewriteLineNumber(state, numberLength);
    // The rest of the line is searched where it stands in the padded copy of the old line.
    met = scanReminders(state, bytes + numberLength, bytes + length, line.size() - (length - numberLength));
    return true;
}

void processLine(PassState& state, FileTable& files) {
    ReminderFlags met;
    if (!stepLine(state, met)) return;
    writeLine(files, newModelFile, state.currentLine);
    ++state.linesWritten;
    if (state.places != nullptr && met.any()) state.places->note(state.linesWritten, met);
}

}  // namespace renumber
