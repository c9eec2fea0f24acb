#include "renumber/pass/line_number.h"

#include <cstddef>
#include <source_location>
#include <string_view>
#include <utility>

#include "services/errors/run_error.h"
#include "services/text/number_text.h"

namespace renumber {

namespace {

bool isDigitOrPoint(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

// The old number is the longest leading run of digits and points in which a single blank may
// follow any of them, plus one further blank. A line that is nothing but its number leaves an
// empty rest.
std::size_t oldNumberLength(std::string_view line) {
    std::size_t at = 0;
    if (at == line.size() || !isDigitOrPoint(line[at])) {
        return 0;
    }
    while (at < line.size() && isDigitOrPoint(line[at])) {
        ++at;
        if (at < line.size() && line[at] == ' ') {
            ++at;
        }
    }
    if (at < line.size() && line[at] == ' ') {
        ++at;
    }
    return at;
}

}  // namespace

void rewriteLineNumber(PassState& state) {
    const std::string_view line = state.currentLine.view();
    const std::string_view rest = line.substr(oldNumberLength(line));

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
