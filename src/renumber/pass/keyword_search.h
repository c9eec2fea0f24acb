#pragma once
// The statement keywords, for the rule that a line holding one ends follower mode
// (line_rules.h): whether one begins at a place of a line is told without a branch. A keyword
// of four letters or more is known by its first four, which a hash sends to a slot of its own;
// one of three letters is compared whole. The table is made when the program is compiled,
// with the multiplier of the hash. A branch on which keyword might stand cost the line that
// ends a FUNCTION's data about a tenth of the pass.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "renumber/pass/byte_classes.h"
#include "renumber/pass/statement_keywords.h"
#include "renumber/pass/eight_bytes.h"

namespace renumber {

namespace keyword_search {

// The search rests on this: every keyword is ";" or "*", or begins with two capitals, where
// the search looks, and has from three to sixteen bytes, the two halves of eight it is
// compared in.
constexpr bool keywordsAreOfTwoKinds() {
    for (std::string_view keyword : StatementKeywords) {
        const bool oneByte = keyword == ";" || keyword == "*";
        const bool twoLetters = keyword.size() >= 3 && byte_classes::isCapital(keyword[0]) &&
                                byte_classes::isCapital(keyword[1]);
        if ((!oneByte && !twoLetters) || keyword.size() > 16) return false;
    }
    return true;
}
static_assert(keywordsAreOfTwoKinds());

// A keyword as the two halves of eight its bytes fill, the masks of the bytes that count, and
// its size.
struct KeywordBytes {
    std::uint64_t low = 0, high = 0, lowMask = 0, highMask = 0, size = 0;

    // Whether it begins the 16 bytes `firstEight` and `nextEight`, of which `room` are the line's.
    bool standsIn(std::uint64_t firstEight, std::uint64_t nextEight, std::size_t room) const {
        return ((firstEight & lowMask) == low) & ((nextEight & highMask) == high) & (size <= room);
    }
};

struct KeywordTable {
    // Twice as many slots as keywords and more, so that a multiplier is soon found.
    static constexpr unsigned slotBits = 10;
    std::uint32_t multiplier = 0;  // 0 until one is found
    // Each slot's keyword in `entries`; entry 0 matches nothing.
    std::array<std::uint8_t, std::size_t{1} << slotBits> entryOfSlot{};
    std::array<KeywordBytes, StatementKeywords.size() + 1> entries{};
    std::array<std::uint32_t, StatementKeywords.size()> threeLetters{};
    std::size_t threeLetterCount = 0;

    static constexpr unsigned slotOf(std::uint32_t firstFour, std::uint32_t multiplier) {
        return (firstFour * multiplier) >> (32 - slotBits);
    }
};
static_assert(StatementKeywords.size() < 255, "an entry's index must fit in a slot's byte");

constexpr KeywordTable makeKeywordTable() {
    KeywordTable table;
    // The keywords of four letters or more that no other one begins: where a longer one
    // stands, the shorter one that begins it stands too.
    std::array<std::string_view, StatementKeywords.size()> kept{};
    std::size_t keptCount = 0;
    for (std::string_view keyword : StatementKeywords) {
        if (keyword.size() == 3) table.threeLetters[table.threeLetterCount++] = static_cast<std::uint32_t>(bytesOf(keyword));
        if (keyword.size() < 4) continue;
        bool begun = false;
        for (std::string_view other : StatementKeywords) {
            begun = begun || (other.size() >= 4 && other.size() < keyword.size() && keyword.starts_with(other));
        }
        for (std::size_t k = 0; k < keptCount; ++k) begun = begun || kept[k] == keyword;
        if (!begun) kept[keptCount++] = keyword;
    }
    // Two kept keywords with the same first four letters would need one slot each.
    for (std::size_t a = 0; a < keptCount; ++a) {
        for (std::size_t b = a + 1; b < keptCount; ++b) {
            if (kept[a].substr(0, 4) == kept[b].substr(0, 4)) return table;
        }
    }
    // The first multiplier of a fixed sequence under which every kept keyword has a slot of its own.
    for (std::uint32_t multiplier = 0x9E3779B1u;; multiplier += 0x6A09E668u) {
        std::array<std::uint8_t, std::size_t{1} << KeywordTable::slotBits> slots{};
        bool apart = true;
        for (std::size_t k = 0; k < keptCount && apart; ++k) {
            const unsigned slot = KeywordTable::slotOf(static_cast<std::uint32_t>(bytesOf(kept[k])), multiplier);
            apart = slots[slot] == 0;
            slots[slot] = static_cast<std::uint8_t>(k + 1);
        }
        if (!apart) continue;
        table.multiplier = multiplier;
        table.entryOfSlot = slots;
        break;
    }
    table.entries[0] = {1, 1, 0, 0, 0};  // nothing masked to nothing is 1
    for (std::size_t k = 0; k < keptCount; ++k) {
        const std::string_view keyword = kept[k];
        table.entries[k + 1] = {bytesOf(keyword), bytesOf(keyword, 8), maskOfBytes(keyword.size()),
                                maskOfBytes(keyword.size() < 8 ? 0 : keyword.size() - 8), keyword.size()};
    }
    return table;
}

inline constexpr KeywordTable keywordTable = makeKeywordTable();
static_assert(keywordTable.multiplier != 0, "keywords with the same first four letters must begin one another");

}  // namespace keyword_search

/// Whether a statement keyword other than ";" and "*" begins at `at` in the `length` bytes of
/// `line`, worked out without a branch. The 16 bytes from `at` may be read; an `at` past the
/// line's end gives an answer of no meaning.
[[gnu::always_inline]] inline bool statementKeywordAt(const char* line, std::size_t length, std::size_t at) {
    using namespace keyword_search;
    const std::size_t room = length - at;
    const std::uint64_t low = eightBytesAt(line + at);
    const std::uint64_t high = eightBytesAt(line + at + 8);
    const auto firstFour = static_cast<std::uint32_t>(low);
    const KeywordBytes& entry =
        keywordTable.entries[keywordTable.entryOfSlot[KeywordTable::slotOf(firstFour, keywordTable.multiplier)]];
    bool threeLetters = false;
    for (std::size_t k = 0; k < keywordTable.threeLetterCount; ++k) {
        threeLetters |= (firstFour & 0xFFFFFFu) == keywordTable.threeLetters[k];
    }
    const bool fourOrMore = entry.standsIn(low, high, room);
    return fourOrMore | (threeLetters & (room >= 3));
}

}  // namespace renumber
