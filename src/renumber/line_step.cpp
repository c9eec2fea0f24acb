#include "renumber/line_step.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "renumber/line_number.h"
#include "renumber/reminders.h"
#include "renumber/statement_keywords.h"
#include "services/files/model_files.h"

namespace renumber {

namespace {

constexpr Whole newModelFile = 2;

// The keywords by their first byte, so one walk over the line tests them all: at each position
// only the few keywords that begin with that byte are compared. Bytes that begin no keyword
// (digits, signs, blanks: all of a FUNCTION's data) cost one look-up.
struct KeywordIndex {
    std::array<bool, 256> beginsAKeyword{};
    std::array<std::vector<std::string_view>, 256> byFirstByte;
    KeywordIndex() {
        for (std::string_view keyword : StatementKeywords) {
            const auto first = static_cast<unsigned char>(keyword.front());
            beginsAKeyword[first] = true;
            byFirstByte[first].push_back(keyword);
        }
    }
};

const KeywordIndex& keywordIndex() {
    static const KeywordIndex index;
    return index;
}

bool isCommentLine(std::string_view line) {
    return line.starts_with(" *") || line.starts_with(" ;") || line.starts_with('*') ||
           line.starts_with(';');
}

}  // namespace

bool holdsStatementKeyword(std::string_view line) {
    const KeywordIndex& index = keywordIndex();
    for (std::size_t at = 0; at < line.size(); ++at) {
        const auto byte = static_cast<unsigned char>(line[at]);
        if (!index.beginsAKeyword[byte]) {
            continue;
        }
        for (std::string_view keyword : index.byFirstByte[byte]) {
            if (line.size() - at >= keyword.size() &&
                std::memcmp(line.data() + at, keyword.data(), keyword.size()) == 0) {
                return true;
            }
        }
    }
    return false;
}

bool stepLine(PassState& state) {
    TextValue& line = state.currentLine;
    if (textLength(line) == 0) {
        return false;
    }
    if (followerModeOn(state)) {
        if (!holdsStatementKeyword(line.view())) {
            // A data line of a FUNCTION: copied without a number, less one leading blank.
            if (line.view().front() == ' ') {
                // Built in the scratch text, so no line allocates anew.
                state.lineScratch.assign(line.view().substr(1));
                std::swap(line, state.lineScratch);
            }
            return true;
        }
        state.followerState = 0.0f;
    }
    if (isCommentLine(line.view())) {
        return true;
    }
    rewriteLineNumber(state);
    scanReminders(state);
    return true;
}

void processLine(PassState& state, FileTable& files) {
    if (stepLine(state)) {
        writeLine(files, newModelFile, state.currentLine);
    }
}

}  // namespace renumber
