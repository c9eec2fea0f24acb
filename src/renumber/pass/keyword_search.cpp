#include "renumber/pass/keyword_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "renumber/pass/statement_keywords.h"


namespace renumber {

namespace {

constexpr unsigned letters = 26;

constexpr bool isUpperCase(unsigned char c) {
    return static_cast<unsigned>(c - 'A') < letters;
}

// The search below rests on this: every keyword is ";" or "*", or begins with two upper-case
// letters.
constexpr bool keywordsAreOfTwoKinds() {
    for (std::string_view keyword : StatementKeywords) {
        const bool oneByte = keyword == ";" || keyword == "*";
        const bool twoLetters = keyword.size() >= 2 && isUpperCase(keyword[0]) && isUpperCase(keyword[1]);
        if (!oneByte && !twoLetters) return false;
    }
    return true;
}
static_assert(keywordsAreOfTwoKinds());

std::uint64_t load64(const char* at) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

// The mask of the first `count` bytes of a word.
std::uint64_t bytesBelow(std::size_t count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// A keyword as the two words its bytes fill, and the masks of the bytes that count.
struct KeywordBytes {
    std::uint64_t low = 0, high = 0, lowMask = 0, highMask = 0;
    std::size_t size = 0;

    explicit KeywordBytes(std::string_view keyword) : size(keyword.size()) {
        char bytes[16] = {};
        char mask[16] = {};
        std::memcpy(bytes, keyword.data(), keyword.size());
        std::memset(mask, 0xFF, keyword.size());
        low = load64(bytes);
        high = load64(bytes + 8);
        lowMask = load64(mask);
        highMask = load64(mask + 8);
    }
    bool standsIn(std::uint64_t windowLow, std::uint64_t windowHigh) const {
        return ((windowLow & lowMask) == low) & ((windowHigh & highMask) == high);
    }
};
static_assert(std::ranges::all_of(StatementKeywords, [](std::string_view keyword) { return keyword.size() <= 16; }));

// The keywords by their first two letters, so that at each place where two upper-case letters
// stand only the few keywords that begin with them are compared, each with two loads.
struct KeywordPairs {
    std::array<std::uint8_t, letters * letters> group{};  // 0 when no keyword begins so, else 1 + its group
    std::vector<std::vector<KeywordBytes>> groups;

    KeywordPairs() {
        std::vector<std::string_view> seen;
        for (std::string_view keyword : StatementKeywords) {
            // One-byte keywords are looked for apart; a repeated one needs no second look.
            if (keyword.size() == 1 || std::ranges::find(seen, keyword) != seen.end()) continue;
            seen.push_back(keyword);
            std::uint8_t& slot = group[pairIndex(keyword.data())];
            if (slot == 0) {
                groups.emplace_back();
                slot = static_cast<std::uint8_t>(groups.size());
            }
            groups[slot - 1u].emplace_back(keyword);
        }
    }

    static std::size_t pairIndex(const char* pair) {
        return (static_cast<unsigned char>(pair[0]) - 'A') * letters + (static_cast<unsigned char>(pair[1]) - 'A');
    }

    // Whether a keyword begins at `at` in the `length` bytes of `line`, where two upper-case
    // letters stand; the 16 bytes from `at` may be read even past the end.
    bool keywordAt(const char* line, std::size_t length, std::size_t at) const {
        const std::uint8_t slot = group[pairIndex(line + at)];
        if (slot == 0) return false;
        // The 16 bytes from `at`; those past the line's end count as zeros, which no keyword holds.
        const std::size_t room = length - at;
        const std::uint64_t low = load64(line + at) & bytesBelow(room);
        const std::uint64_t high = load64(line + at + 8) & bytesBelow(room < 8 ? 0 : room - 8);
        for (const KeywordBytes& keyword : groups[slot - 1u]) {
            if (keyword.standsIn(low, high)) return true;
        }
        return false;
    }
};

const KeywordPairs keywordTable;

}  // namespace

bool statementKeywordAt(const char* line, std::size_t length, std::size_t at) {
    return keywordTable.keywordAt(line, length, at);
}

}  // namespace renumber
