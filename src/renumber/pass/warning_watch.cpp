#include "renumber/pass/warning_watch.h"

#include "renumber/pass/warning_rules.h"

namespace renumber {

namespace {

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// "FUNCTION data" for ";", "'*'": how a message names a keyword or a mark.
std::string keywordShown(std::string_view keyword) {
    return keyword.size() == 1 ? quoted(keyword) : std::string(keyword);
}

}  // namespace

void WarningWatch::statementLine(std::string_view line, std::size_t numberLength, bool endedData,
                                 std::uint64_t oldOffset) {
    using namespace warning_rules;
    const std::string_view number = line.substr(0, numberLength);
    const std::string_view rest = line.substr(numberLength);
    std::string message;
    if (const std::string_view keyword = namedKeywordFirst(rest); !keyword.empty() && numberLength != 0) {
        message = std::string(keyword) + " lost its name " + quoted(shownNumber(number)) +
                  ", removed as the old line number";
    } else if (const std::size_t groups = numberGroups(number); groups > 1) {
        message = "old line number " + quoted(shownNumber(number)) + " of " + std::to_string(groups) +
                  " groups removed whole";
    } else if (endedData && looksLikeData(line)) {
        message = "FUNCTION data ended by " + keywordShown(firstKeywordIn(line)) +
                  " inside the line, which was numbered as a statement";
    } else if (blanksOnly(line)) {
        message = line.find('\t') == std::string_view::npos ? "line of blanks only numbered as a statement"
                                                            : "line of blanks and tabs only numbered as a statement";
    } else if (const std::string_view space = spaceBeforeCommentMark(line); !space.empty()) {
        const std::string_view mark = line.substr(space.size(), 1);
        message = quoted(mark) + (space.find('\t') != std::string_view::npos ? " after a tab" : " after " + std::to_string(space.size()) + " blanks") +
                  " begins no comment; the line was numbered as a statement";
    }
    if (!message.empty()) lines_.warning(lines_.lineAt(oldOffset), message);
    keywordsInCapitalsOnly(rest, oldOffset);
}

void WarningWatch::dataLine(std::string_view line, std::uint64_t oldOffset) {
    keywordsInCapitalsOnly(line, oldOffset);
}

void WarningWatch::keywordsInCapitalsOnly(std::string_view words, std::uint64_t oldOffset) {
    const std::string_view keyword = warning_rules::keywordInOtherCase(words);
    if (keyword.empty()) return;
    // Only the first is worded; a model in lower case has one at nearly every line.
    if (otherCase_.count != 0) {
        ++otherCase_.count;
        return;
    }
    gather(otherCase_, oldOffset, "keyword not in capitals: " + quoted(keyword) + " is not seen as one");
}

void WarningWatch::numberDidNotGrow(std::string_view number, std::uint64_t oldOffset) {
    if (notGrowing_.count != 0) {
        ++notGrowing_.count;
        return;
    }
    gather(notGrowing_, oldOffset, "new line number " + std::string(number) + " is not greater than the one before");
}

void WarningWatch::endedAtMark(std::uint64_t markOffset, bool counted, std::uint64_t bytesAfter) {
    std::string message = "the model ends at a byte 26 (Ctrl-Z) before the end of the file";
    if (counted) {
        message += bytesAfter == 1 ? "; the byte after it was not read"
                                   : "; the " + std::to_string(bytesAfter) + " bytes after it were not read";
    } else {
        message += "; the text after it was not read";
    }
    lines_.warning(lines_.lineAt(markOffset), message);
}

void WarningWatch::gather(Gathered& gathered, std::uint64_t oldOffset, std::string message) {
    if (gathered.count++ != 0) return;
    gathered.firstLine = lines_.lineAt(oldOffset);
    gathered.message = std::move(message);
}

void WarningWatch::tell(const Gathered& gathered) {
    if (gathered.count == 0) return;
    std::string message = gathered.message;
    if (gathered.count > 1) message += " (the first of " + std::to_string(gathered.count) + " such lines)";
    lines_.warning(gathered.firstLine, message);
}

void WarningWatch::finish() {
    tell(otherCase_);
    tell(notGrowing_);
}

}  // namespace renumber
