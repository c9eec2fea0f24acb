#include "renumber/pass/line_number.h"

#include <cstddef>
#include <source_location>
#include <string_view>
#include <utility>

#include "renumber/pass/counter_text.h"
#include "services/errors/run_error.h"

namespace renumber {

void rewriteLineNumber(PassState& state, std::size_t oldNumberLength) {
    const std::string_view rest = state.currentLine.view().substr(oldNumberLength);
    // The counter's number text less its sign position, and a blank, as in front of every
    // statement line. The number text, the blank and the rest are joined first, and only then
    // is the sign dropped: the sign position counts towards the longest line.
    char number[CounterText::readable];
    const std::size_t numberSize = statementNumberText(state.lineCounter, number);
    if (1 + numberSize + rest.size() > TextValue::maxLength) {
        raiseRunError(ErrorCode::IllegalFunctionCall, std::source_location::current());
    }
    TextValue& rewritten = state.lineScratch;
    reportedAt(std::source_location::current(), [&] {
        rewritten.assign(std::string_view(number, numberSize));
        rewritten.append(rest);
    });
    std::swap(state.currentLine, rewritten);

    // The counter moves on once the line is built.
    state.lineCounter = addNumbers(state.lineCounter, state.increment);
    if (state.warnings != nullptr) {
        char next[CounterText::readable];
        const std::size_t nextSize = statementNumberText(state.lineCounter, next);
        state.numberGrew = showsMoreThan(std::string_view(next, nextSize), std::string_view(number, numberSize));
    }
}

}  // namespace renumber
