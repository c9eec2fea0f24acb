#include "renumber/pass/line_number.h"

#include <cstddef>
#include <source_location>
#include <string_view>
#include <utility>

#include "services/errors/run_error.h"
#include "services/text/number_text.h"

namespace renumber {

void rewriteLineNumber(PassState& state, std::size_t oldNumberLength) {
    const std::string_view line = state.currentLine.view();
    const std::string_view rest = line.substr(oldNumberLength);

    numberTextInto(state.lineCounter, state.numberScratch);
    const std::string_view number = state.numberScratch.view();
    // The number text, a blank and the rest are joined first; only then is the sign dropped.
    if (number.size() + 1 + rest.size() > TextValue::maxLength) {
        raiseRunError(ErrorCode::IllegalFunctionCall, std::source_location::current());
    }
    TextValue& rewritten = state.lineScratch;
    reportedAt(std::source_location::current(), [&] {
        rewritten.assign(number.substr(1));  // the sign position, a blank or "-", is always >= 32
        rewritten.append(" ");
        rewritten.append(rest);
    });
    std::swap(state.currentLine, rewritten);

    state.lineCounter = addNumbers(state.lineCounter, state.increment);
}

}  // namespace renumber
