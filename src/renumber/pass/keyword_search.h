#pragma once
// The statement keywords by their first two letters, for the rule that a line holding one
// ends follower mode (line_rules.h): where two upper-case letters stand, only the few keywords
// that begin with them are compared. The tables are made when the program is compiled, and
// the search is inline: it runs at every pair of capitals of the line that ends a FUNCTION's
// data, where a call and a walk through nested vectors cost about 1 % of the pass.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "renumber/pass/byte_classes.h"
#include "renumber/pass/statement_keywords.h"
#include "renumber/pass/word_bytes.h"

namespace renumber {

namespace keyword_search {

inline constexpr unsigned letters = 26;

// The search rests on this: every keyword is ";" or "*", or begins with two upper-case
// letters, and none is longer than the two words it is compared in.
constexpr bool keywordsAreOfTwoKinds() {
    for (std::string_view keyword : StatementKeywords) {
        const bool oneByte = keyword == ";" || keyword == "*";
        const bool twoLetters = keyword.size() >= 2 && byte_classes::scalar::isUpperCase(keyword[0]) &&
                                byte_classes::scalar::isUpperCase(keyword[1]);
        if ((!oneByte && !twoLetters) || keyword.size() > 16) return false;
    }
    return true;
}
static_assert(keywordsAreOfTwoKinds());

constexpr std::size_t pairIndex(unsigned char first, unsigned char second) {
    return (first - 'A') * std::size_t{letters} + (second - 'A');
}

// A keyword as the two words its bytes fill, and the masks of the bytes that count.
struct KeywordBytes {
    std::uint64_t low = 0, high = 0, lowMask = 0, highMask = 0;

    bool standsIn(std::uint64_t windowLow, std::uint64_t windowHigh) const {
        return ((windowLow & lowMask) == low) & ((windowHigh & highMask) == high);
    }
};

// The keywords of two letters or more, each once, in the order of their first two letters;
// for each pair, where its keywords begin among them and how many there are.
struct KeywordPairs {
    static constexpr std::size_t most = StatementKeywords.size();
    std::array<KeywordBytes, most> keywords{};
    std::array<std::uint8_t, letters * letters> first{};
    std::array<std::uint8_t, letters * letters> count{};
};

constexpr KeywordPairs makeKeywordPairs() {
    constexpr std::size_t pairs = letters * letters;
    // A keyword of one byte is looked for apart, and a repeated one needs no second look.
    std::array<bool, KeywordPairs::most> kept{};
    for (std::size_t k = 0; k < StatementKeywords.size(); ++k) {
        kept[k] = StatementKeywords[k].size() >= 2;
        for (std::size_t before = 0; before < k && kept[k]; ++before) {
            kept[k] = StatementKeywords[before] != StatementKeywords[k];
        }
    }
    const auto pairOf = [](std::string_view keyword) { return pairIndex(keyword[0], keyword[1]); };
    KeywordPairs table;
    for (std::size_t k = 0; k < StatementKeywords.size(); ++k) {
        if (kept[k]) ++table.count[pairOf(StatementKeywords[k])];
    }
    for (std::size_t pair = 0, taken = 0; pair < pairs; taken += table.count[pair++]) {
        table.first[pair] = static_cast<std::uint8_t>(taken);
    }
    std::array<std::uint8_t, pairs> placed{};
    for (std::size_t k = 0; k < StatementKeywords.size(); ++k) {
        if (!kept[k]) continue;
        const std::string_view keyword = StatementKeywords[k];
        const std::size_t pair = pairOf(keyword);
        table.keywords[table.first[pair] + placed[pair]++] = {bytesOf(keyword), bytesOf(keyword, 8),
                                                              maskOfBytes(keyword.size()),
                                                              maskOfBytes(keyword.size() < 8 ? 0 : keyword.size() - 8)};
    }
    return table;
}

inline constexpr KeywordPairs keywordPairs = makeKeywordPairs();

}  // namespace keyword_search

/// Whether a statement keyword other than ";" and "*" begins at `at` in the `length` bytes of
/// `line`, where two upper-case letters stand; the 16 bytes from `at` may be read, and those
/// past the line count for nothing.
[[gnu::always_inline]] inline bool statementKeywordAt(const char* line, std::size_t length, std::size_t at) {
    using namespace keyword_search;
    const std::size_t pair =
        pairIndex(static_cast<unsigned char>(line[at]), static_cast<unsigned char>(line[at + 1]));
    const unsigned count = keywordPairs.count[pair];
    if (count == 0) return false;
    // The 16 bytes from `at`; those past the line's end count as zeros, which no keyword holds.
    const std::size_t room = length - at;
    const std::uint64_t low = wordAt(line + at) & maskOfBytes(room);
    const std::uint64_t high = wordAt(line + at + 8) & maskOfBytes(room < 8 ? 0 : room - 8);
    const KeywordBytes* keywords = keywordPairs.keywords.data() + keywordPairs.first[pair];
    for (unsigned i = 0; i < count; ++i) {
        if (keywords[i].standsIn(low, high)) return true;
    }
    return false;
}

}  // namespace renumber
