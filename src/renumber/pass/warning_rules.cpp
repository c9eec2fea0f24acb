#include "renumber/pass/warning_rules.h"

#include <algorithm>
#include <array>

#include "renumber/pass/statement_keywords.h"

namespace renumber::warning_rules {

namespace {

constexpr std::array<std::string_view, 8> namedKeywords{
    "FUNCTION", "VARIABLE", "FVARIABLE", "BVARIABLE", "TABLE", "QTABLE", "MATRIX", "EQU",
};

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

bool isDigitOrPoint(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A keyword as the line step takes one, ";" and "*" included.
bool isKeyword(std::string_view word) {
    return std::find(StatementKeywords.begin(), StatementKeywords.end(), word) != StatementKeywords.end();
}

// The keyword `word` is in other case: the same letters, not all in capitals.
std::string_view keywordWrittenOtherwise(std::string_view word) {
    if (word.empty() || isKeyword(word)) return {};
    for (std::string_view keyword : StatementKeywords) {
        if (keyword.size() != word.size()) continue;
        if (std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char b) { return upper(a) == b; })) {
            return word;
        }
    }
    return {};
}

}  // namespace

std::string_view wordFrom(std::string_view text, std::size_t from) {
    std::size_t start = std::min(from, text.size());
    while (start < text.size() && isSpace(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !isSpace(text[end])) ++end;
    return text.substr(start, end - start);
}

std::string_view namedKeywordFirst(std::string_view rest) {
    if (rest.empty() || isSpace(rest.front())) return {};
    const std::string_view word = wordFrom(rest);
    for (std::string_view keyword : namedKeywords) {
        if (word == keyword) return keyword;
    }
    return {};
}

std::size_t numberGroups(std::string_view oldNumber) {
    std::size_t groups = 0;
    bool inGroup = false;
    for (const char c : oldNumber) {
        if (isDigitOrPoint(c) && !inGroup) ++groups;
        inGroup = isDigitOrPoint(c);
    }
    return groups;
}

std::string_view shownNumber(std::string_view oldNumber) {
    const std::size_t last = oldNumber.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : oldNumber.substr(0, last + 1);
}

std::string_view keywordInOtherCase(std::string_view words) {
    const std::string_view first = wordFrom(words);
    const std::string_view second = wordFrom(words, static_cast<std::size_t>(first.data() + first.size() - words.data()));
    // A word in other case holds a lower-case letter; most lines have none in these two.
    const auto lowerCase = [](std::string_view word) {
        return std::any_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    };
    if (!lowerCase(first) && !lowerCase(second)) return {};
    if (isKeyword(first) || isKeyword(second)) return {};
    if (const std::string_view found = keywordWrittenOtherwise(first); !found.empty()) return found;
    return keywordWrittenOtherwise(second);
}

bool looksLikeData(std::string_view line) {
    const std::string_view first = wordFrom(line);
    return first.find_first_of(",/") != std::string_view::npos;
}

std::string_view firstKeywordIn(std::string_view line) {
    std::string_view found;
    std::size_t at = std::string_view::npos;
    for (std::string_view keyword : StatementKeywords) {
        const std::size_t place = line.find(keyword);
        if (place == std::string_view::npos) continue;
        // The longest of those that begin first: SAVEVALUE rather than SAVE.
        if (place < at || (place == at && keyword.size() > found.size())) {
            at = place;
            found = line.substr(place, keyword.size());
        }
    }
    return found;
}

bool blanksOnly(std::string_view line) {
    return !line.empty() && std::all_of(line.begin(), line.end(), isSpace);
}

std::string_view spaceBeforeCommentMark(std::string_view line) {
    const std::size_t mark = line.find_first_not_of(" \t");
    if (mark == std::string_view::npos || (line[mark] != ';' && line[mark] != '*')) return {};
    const std::string_view space = line.substr(0, mark);
    if (space.find('\t') == std::string_view::npos && space.size() < 2) return {};
    return space;
}

}  // namespace renumber::warning_rules
