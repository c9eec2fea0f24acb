#include "renumber/pass/keyword_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "renumber/pass/statement_keywords.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // letters stand. With `readable` the 16 bytes from `at` may be read even past the end.
    bool keywordAt(const char* line, std::size_t length, std::size_t at, bool readable) const {
        const std::uint8_t slot = group[pairIndex(line + at)];
        if (slot == 0) return false;
        // The 16 bytes from `at`; those past the line's end are zeros, which no keyword holds.
        const std::size_t room = length - at;
        std::uint64_t low;
        std::uint64_t high;
        if (readable) {
            low = load64(line + at) & bytesBelow(room);
            high = load64(line + at + 8) & bytesBelow(room < 8 ? 0 : room - 8);
        } else {
            char window[16] = {};
            for (std::size_t i = 0; i < room && i < sizeof window; ++i) window[i] = line[at + i];
            low = load64(window);
            high = load64(window + 8);
        }
        for (const KeywordBytes& keyword : groups[slot - 1u]) {
            if (keyword.standsIn(low, high)) return true;
        }
        return false;
    }
};

const KeywordPairs keywordTable;

#if defined(__SSE2__)

// For sixteen places: where a one-byte keyword stands, and where two upper-case letters begin.
struct PlaceMasks {
    unsigned singles;
    unsigned pairs;
};

PlaceMasks placeMasks(const char* bytes) {
    const auto upperCase = [](__m128i v) {
        return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - 'A'))),
                              _mm_set1_epi8(static_cast<char>(-128 + letters)));
    };
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
    const __m128i singles = _mm_or_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(';')), _mm_cmpeq_epi8(here, _mm_set1_epi8('*')));
    return {static_cast<unsigned>(_mm_movemask_epi8(singles)),
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(upperCase(here), upperCase(next))))};
}

#endif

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

#if defined(__SSE2__)

// Sixteen places at a time; the last ones through a copy padded with zeros, which begin
// nothing.
bool holdsKeywordQuickly(std::string_view line) {
    const auto search = [&](const char* bytes, std::size_t offset, std::size_t count) {
        PlaceMasks found = placeMasks(bytes);
        const unsigned inLine = count >= 16 ? 0xFFFFu : (1u << count) - 1;
        if ((found.singles & inLine) != 0) return true;
        for (unsigned places = found.pairs & inLine; places != 0; places &= places - 1) {
            const std::size_t at = offset + static_cast<std::size_t>(__builtin_ctz(places));
            if (keywordTable.keywordAt(line.data(), line.size(), at, at + 16 <= line.size())) return true;
        }
        return false;
    };
    std::size_t at = 0;
    for (; at + 17 <= line.size(); at += 16) {
        if (search(line.data() + at, at, 16)) return true;
    }
    if (at == line.size()) return false;
    char padded[32] = {};
    std::memcpy(padded, line.data() + at, line.size() - at);
    return search(padded, at, line.size() - at);
}

bool holdsKeywordInPlace(const char* line, std::size_t length) {
    std::uint64_t singles = 0;
    std::uint64_t pairs = 0;
    for (unsigned i = 0; i < 64; i += 16) {
        const PlaceMasks found = placeMasks(line + i);
        singles |= std::uint64_t{found.singles} << i;
        pairs |= std::uint64_t{found.pairs} << i;
    }
    const std::uint64_t inLine = (std::uint64_t{1} << length) - 1;
    if ((singles & inLine) != 0) return true;
    for (pairs &= inLine; pairs != 0; pairs &= pairs - 1) {
        if (keywordTable.keywordAt(line, length, static_cast<std::size_t>(std::countr_zero(pairs)), true)) return true;
    }
    return false;
}

#else

bool holdsKeywordQuickly(std::string_view line) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        const auto byte = static_cast<unsigned char>(line[at]);
        if (byte == ';' || byte == '*') return true;
        if (at + 1 < line.size() && isUpperCase(byte) && isUpperCase(static_cast<unsigned char>(line[at + 1])) &&
            keywordTable.keywordAt(line.data(), line.size(), at, false)) {
            return true;
        }
    }
    return false;
}

bool holdsKeywordInPlace(const char* line, std::size_t length) {
    return holdsKeywordQuickly(std::string_view(line, length));
}

#endif

}  // namespace renumber
