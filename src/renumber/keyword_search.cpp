#include "renumber/keyword_search.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "renumber/statement_keywords.h"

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

// The keywords by their first two letters, so that at each place where two upper-case letters
// stand only the few keywords that begin with them are compared.
struct KeywordPairs {
    std::array<std::uint8_t, letters * letters> group{};  // 0 when no keyword begins so, else 1 + its group
    std::vector<std::vector<std::string_view>> groups;

    KeywordPairs() {
        for (std::string_view keyword : StatementKeywords) {
            if (keyword.size() == 1) continue;
            std::uint8_t& slot = group[pairIndex(keyword.data())];
            if (slot == 0) {
                groups.emplace_back();
                slot = static_cast<std::uint8_t>(groups.size());
            }
            groups[slot - 1u].push_back(keyword);
        }
    }

    static std::size_t pairIndex(const char* pair) {
        return (static_cast<unsigned char>(pair[0]) - 'A') * letters + (static_cast<unsigned char>(pair[1]) - 'A');
    }

    // Whether a keyword begins at `at`, where two upper-case letters stand.
    bool keywordAt(std::string_view line, std::size_t at) const {
        const std::uint8_t slot = group[pairIndex(line.data() + at)];
        if (slot == 0) return false;
        for (std::string_view keyword : groups[slot - 1u]) {
            if (line.size() - at >= keyword.size() && std::memcmp(line.data() + at, keyword.data(), keyword.size()) == 0) {
                return true;
            }
        }
        return false;
    }
};

const KeywordPairs& keywordPairs() {
    static const KeywordPairs pairs;
    return pairs;
}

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

}  // namespace

#if defined(__SSE2__)

// Sixteen places at a time; the last ones through a copy padded with zeros, which begin
// nothing.
bool holdsStatementKeyword(std::string_view line) {
    const KeywordPairs& pairs = keywordPairs();
    const auto search = [&](const char* bytes, std::size_t offset, std::size_t count) {
        PlaceMasks found = placeMasks(bytes);
        const unsigned inLine = count >= 16 ? 0xFFFFu : (1u << count) - 1;
        if ((found.singles & inLine) != 0) return true;
        for (unsigned places = found.pairs & inLine; places != 0; places &= places - 1) {
            if (pairs.keywordAt(line, offset + static_cast<std::size_t>(__builtin_ctz(places)))) return true;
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

#else

bool holdsStatementKeyword(std::string_view line) {
    const KeywordPairs& pairs = keywordPairs();
    for (std::size_t at = 0; at < line.size(); ++at) {
        const auto byte = static_cast<unsigned char>(line[at]);
        if (byte == ';' || byte == '*') return true;
        if (at + 1 < line.size() && isUpperCase(byte) && isUpperCase(static_cast<unsigned char>(line[at + 1])) &&
            pairs.keywordAt(line, at)) {
            return true;
        }
    }
    return false;
}

#endif

}  // namespace renumber
