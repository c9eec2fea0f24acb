#include "support/plain_pass.h"

#include <array>
#include <cmath>

#include "renumber/pass/statement_keywords.h"
#include "services/text/number_text.h"
#include "services/text/text_value.h"
#include "support/model_lines.h"

namespace renumber::testing {

namespace {

// Whether `word` stands in `line` from `at`, a byte at a time: memcmp is a call that the
// sanitizers and the fuzzer's compare hooks look into.
bool standsAt(std::string_view line, std::size_t at, std::string_view word) {
    if (line.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (line[at + i] != word[i]) return false;
    }
    return true;
}

// Whether a statement keyword stands anywhere in the line: at each place, the keywords that
// begin with its byte are tried. A library search for each keyword in turn took a sixth of
// the fuzz target's time, in the calls it makes.
bool holdsKeyword(std::string_view line) {
    static const auto keywordsByFirstByte = [] {
        std::array<std::vector<std::string_view>, 256> table;
        for (std::string_view keyword : StatementKeywords) {
            table[static_cast<unsigned char>(keyword.front())].push_back(keyword);
        }
        return table;
    }();
    for (std::size_t at = 0; at < line.size(); ++at) {
        for (std::string_view keyword : keywordsByFirstByte[static_cast<unsigned char>(line[at])]) {
            if (standsAt(line, at, keyword)) return true;
        }
    }
    return false;
}

bool isComment(std::string_view line) {
    return line.starts_with('*') || line.starts_with(';') || line.starts_with(" *") || line.starts_with(" ;");
}

bool isDigitOrPoint(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

void write(PlainPass& pass, std::string_view line) {
    pass.output.append(line);
    pass.output.append("\r\n");
    ++pass.linesWritten;
}

void stopWith(PlainPass& pass, ErrorCode code) {
    pass.stops = true;
    pass.code = code;
}

}  // namespace

std::size_t plainOldNumberLength(std::string_view line) {
    std::string_view rest = line;
    if (rest.empty() || !isDigitOrPoint(rest.front())) return 0;
    while (!rest.empty() && isDigitOrPoint(rest.front())) {
        rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return line.size() - rest.size();
}

std::string plainStatement(std::string_view line, Number counter) {
    return std::string(numberText(counter).view().substr(1)) + " " + std::string(line.substr(plainOldNumberLength(line)));
}

PlainPass plainPass(std::string_view model, Number start, Number increment) {
    PlainPass pass;
    Number counter = start;
    bool follower = false;
    // The lines one by one, none of them kept: false stops at a line the pass stops at.
    const bool endsInTooLongLine = forEachModelLine(model, [&](std::string_view line) {
        if (line.empty()) return true;
        if (follower) {
            if (!holdsKeyword(line)) {
                write(pass, line.front() == ' ' ? line.substr(1) : line);
                return true;
            }
            follower = false;
        }
        if (isComment(line)) {
            write(pass, line);
            return true;
        }
        // The number text with its sign position counts towards the longest line.
        const std::string written = plainStatement(line, counter);
        if (written.size() + 1 > TextValue::maxLength) {
            stopWith(pass, ErrorCode::IllegalFunctionCall);
            return false;
        }
        const Number next = counter + increment;
        if (std::isinf(next)) {
            stopWith(pass, ErrorCode::Overflow);
            return false;
        }
        counter = next;
        write(pass, written);
        const ReminderFlags met = remindersByPlainSearch(written);
        if (written.find("FUNCTION") != std::string::npos) follower = true;
        pass.flags |= met;
        if (met.any()) pass.places.push_back({pass.linesWritten, met});
        return true;
    });
    if (!pass.stops && endsInTooLongLine) stopWith(pass, ErrorCode::IllegalFunctionCall);
    pass.lineCounter = counter;
    pass.followerMode = follower;
    return pass;
}

}  // namespace renumber::testing
