#include "renumber/pass/line_step.h"

#include <cstring>
#include <source_location>
#include <utility>

#include "renumber/pass/line_number.h"
#include "renumber/pass/line_rules.h"
#include "renumber/pass/renumber_line.h"
#include "renumber/pass/warning_look.h"
#include "renumber/pass/warning_watch.h"
#include "services/errors/run_error.h"
#include "services/files/file_table.h"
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

// The line step's part in renumberLine: the current line turned into what is written for it,
// on its padded copy `bytes`; every reminder searched for.
struct LineStepRoute {
    static constexpr bool oneWindow = false;
    PassState& state;
    const char* bytes;
    std::size_t length;
    line_rules::Rows met = 0;

    void copy(std::size_t from) {
        if (from == 0) return;
        // Built in the scratch text, so no line allocates anew.
        reportedAt(std::source_location::current(),
                   [&] { state.lineScratch.assign(state.currentLine.view().substr(from)); });
        std::swap(state.currentLine, state.lineScratch);
    }
    // The new number in front of the rest; it stops the run at a line too long or an overflow.
    std::size_t number(std::size_t rest) {
        const bool grew = state.numberGrew;
        rewriteLineNumber(state, rest);
        const std::size_t numberSize = state.currentLine.size() - (length - rest);
        if (!grew && state.warnings != nullptr) {
            state.warnings->numberDidNotGrow(state.currentLine.view().substr(0, numberSize - 1), state.lineOffset);
        }
        return numberSize;
    }
    bool mayWarn(const byte_classes::LineStart& first, std::size_t rest, bool endedData) const {
        return state.warnings != nullptr &&
               warning_look::statementMayWarn(bytes, length, first, rest, endedData);
    }
    // The old line is the padded copy's; the current line holds the new one by now.
    void warnAt(std::size_t rest, bool endedData) const {
        state.warnings->statementLine(std::string_view(bytes, length), rest, endedData, state.lineOffset);
    }
    // The rest is searched where it stands in the padded copy of the old line.
    line_rules::WordsFound<> wordsIn(std::size_t rest) const {
        return line_rules::wordsIn(bytes + rest, bytes + length);
    }
    line_rules::Rows wantedRows() const { return line_rules::allRows<>; }
    void meets(line_rules::Rows rows) { met = rows; }
    void copyRest(std::size_t) {}
};

}  // namespace

bool stepLine(PassState& state, ReminderFlags& met) {
    if (state.currentLine.empty()) return false;
    LineStepRoute route{state, padCurrentLine(state), state.currentLine.size()};
    const LineKind kind = renumberLine(route.bytes, route.length, state.followerMode, route);
    if (kind == LineKind::Data && state.warnings != nullptr && warning_look::dataLineMayWarn(route.bytes, warning_look::endOfLine(route.length))) {
        state.warnings->dataLine(std::string_view(route.bytes, route.length), state.lineOffset);
    }
    met = line_rules::flagsOf(route.met);
    state.reminders |= met;
    return true;
}

void processLine(PassState& state, FileTable& files) {
    // Where the line began, read by now: the warnings and the places name its old line by it.
    if (state.warnings != nullptr || state.places != nullptr) state.lineOffset = files.files[oldModelFile]->lineOffset;
    ReminderFlags met;
    if (!stepLine(state, met)) return;
    writeLine(files, newModelFile, state.currentLine);
    ++state.linesWritten;
    if (state.places != nullptr && met.any()) state.places->note(state.linesWritten, state.lineOffset, met);
}

}  // namespace renumber
