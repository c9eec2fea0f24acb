#pragma once
// The rules of a line, each written once over the classifier's masks: the line step and the
// pass over whole lines both ask them. A rule is given the line where its bytes stand and may
// read up to `reach` bytes past its end: the pass over whole lines reads the block around the
// line, the line step a copy of its line padded with zeros.

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "renumber/pass/byte_classes.h"
#include "renumber/pass/keyword_search.h"
#include "renumber/pass/word_bytes.h"
#include "renumber/pass/reminder_words.h"

namespace renumber::line_rules {

/// How far past a line's end the rules read: a window of 64 bytes and the one after it for a
/// pair, begun before the end, and the 16 bytes of a keyword begun before it.
inline constexpr std::size_t reach = 80;

/// The places before the `count`th of a window of 64; all of them from 64 on.
[[gnu::always_inline]] inline std::uint64_t placesBefore(std::size_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// ---- Comment lines and old numbers, from the classes of a line's first 16 bytes.

/// " *", " ;", "*" or ";" at the start (the byte after a one-byte line is its end byte).
/// Worked out whole, with no branch on the first byte.
[[gnu::always_inline]] inline bool isCommentLine(const byte_classes::LineStart& start) {
    return ((start.marks | (start.blanks & (start.marks >> 1))) & 1u) != 0;
}

/// The old number: the longest leading run of digits and points in which a single blank may
/// follow any of them, plus one further blank. A byte that is none of these (the line's end
/// byte, or the padding) ends it. `start` is lineStart(line).
[[gnu::always_inline]] inline std::size_t oldNumberLength(const char* line, const byte_classes::LineStart& start) {
    byte_classes::LineStart bits = start;
    std::size_t at = 0;
    std::uint32_t digitBefore = 0;  // of the byte before the window
    for (;;) {
        const std::uint32_t walked = bits.digits | (bits.blanks & ((bits.digits << 1) | digitBefore));
        const auto stop = static_cast<unsigned>(std::countr_zero(~walked));
        if (stop < 16) return at + stop + ((bits.blanks >> stop) & start.digits & 1u);
        // A number that goes on past the window.
        digitBefore = (bits.digits >> 15) & 1u;
        at += 16;
        bits = byte_classes::lineStart(line + at);
    }
}

// ---- Statement keywords, which end follower mode.

namespace detail {

// The places of pairs of capitals from `pairs`, of the window at `at`, on, window by window:
// for the few lines where no keyword begins the first or second word. Out of line, so that the
// loop over the lines keeps its registers.
[[gnu::noinline]] inline bool statementKeywordAtPairs(const char* line, std::size_t length, std::size_t at,
                                                       std::uint64_t pairs) {
    for (;;) {
        for (; pairs != 0; pairs &= pairs - 1) {
            if (statementKeywordAt(line, length, at + static_cast<std::size_t>(std::countr_zero(pairs)))) return true;
        }
        at += 64;
        if (at >= length) return false;
        const std::uint64_t inLine = placesBefore(length - at);
        const byte_classes::KeywordPlaces places = byte_classes::keywordPlaces(line + at);
        if ((places.singles & inLine) != 0) return true;
        pairs = places.pairs & inLine;
    }
}

}  // namespace detail

/// Whether the `length` bytes at `line` hold a statement keyword anywhere: ";" or "*" alone,
/// or one of the others where two upper-case letters begin.
[[gnu::always_inline]] inline bool holdsStatementKeyword(const char* line, std::size_t length) {
    for (std::size_t at = 0; at < length; at += 64) {
        const std::uint64_t inLine = placesBefore(length - at);
        // Most lines searched, a FUNCTION's data, hold none of the bytes of a keyword.
        const std::uint64_t keywordBytes = byte_classes::keywordBytes(line + at) & inLine;
        if (keywordBytes == 0) continue;
        const std::uint64_t capitals = byte_classes::capitals(line + at);
        if ((keywordBytes & ~capitals) != 0) return true;  // ";" or "*"
        // A statement's keyword mostly begins its first or second word, told by the pairs of
        // capitals (but for one at the window's last place, which the search after finds).
        // Both words are looked at together, with no branch on either; a word that is not there
        // is looked for at the window's last place, which reach allows, and counts for nothing.
        const std::uint64_t pairs = capitals & (capitals >> 1) & inLine;
        const std::uint64_t words = pairs & ~(pairs << 1);
        const std::uint64_t laterWords = words & (words - 1);
        const auto first = static_cast<std::size_t>(std::countr_zero(words | (std::uint64_t{1} << 63)));
        const auto second = static_cast<std::size_t>(std::countr_zero(laterWords | (std::uint64_t{1} << 63)));
        const bool inFirst = statementKeywordAt(line, length, at + first);
        const bool inSecond = statementKeywordAt(line, length, at + second);
        if (((words != 0) & inFirst) | ((laterWords != 0) & inSecond)) return true;
        return detail::statementKeywordAtPairs(line, length, at, byte_classes::keywordPlaces(line + at).pairs & inLine);
    }
    return false;
}

/// What a FUNCTION's data line loses: one leading blank.
[[gnu::always_inline]] inline std::size_t dataLineSkip(const char* line) {
    return line[0] == ' ' ? 1 : 0;
}

// ---- The reminder searches, on a statement line as rewritten: its new number (`numberSize`
// bytes with the blank after it) and then its rest, which holds every place searched.

inline constexpr std::size_t functionRow = reminderRow("FUNCTION");

/// The words found at the places of a statement's rest: a bit for each row whose word stands
/// there, and where the first of each stands.
struct WordsFound {
    unsigned words = 0;
    std::array<const char*, reminderCount> at{};
};

/// The row of the reminder word that a place may begin, told by its first byte, since no two
/// words share one; reminderCount for a byte that begins none.
inline constexpr std::array<std::uint8_t, 256> rowOfFirstByte = [] {
    std::array<std::uint8_t, 256> rows{};
    rows.fill(static_cast<std::uint8_t>(reminderCount));
    for (std::size_t row = 0; row < reminderCount; ++row) {
        rows[static_cast<unsigned char>(reminderWords[row].word.front())] = static_cast<std::uint8_t>(row);
    }
    return rows;
}();

/// A row's word as one load compares it: its bytes, the mask of those that count, and its
/// size. The row after the last matches nothing.
struct WordBytes {
    std::uint64_t bytes = 1;
    std::uint64_t mask = 0;
    std::size_t size = 0;
};
inline constexpr std::array<WordBytes, reminderCount + 1> wordBytesOfRow = [] {
    std::array<WordBytes, reminderCount + 1> rows{};
    for (std::size_t row = 0; row < reminderCount; ++row) {
        const std::string_view word = reminderWords[row].word;
        rows[row] = {bytesOf(word), maskOfBytes(word.size()), word.size()};
    }
    return rows;
}();

namespace detail {

// The rows whose word alone meets the condition, a bit for each.
inline constexpr unsigned wordAloneRows = [] {
    unsigned rows = 0;
    for (std::size_t row = 0; row < reminderCount; ++row) {
        if (reminderWords[row].followUpFrom == FollowUpFrom::None) rows |= 1u << row;
    }
    return rows;
}();

// Calls each.template operator()<row>() for every row of the table, each row a constant.
template <typename Each>
[[gnu::always_inline]] inline void forEachRow(Each&& each) {
    [&]<std::size_t... rows>(std::index_sequence<rows...>) {
        (each.template operator()<rows>(), ...);
    }(std::make_index_sequence<reminderCount>{});
}

// Whether `text`, of one or two bytes, begins from `from` to before `end`: within the 64
// places from `from` when `oneWindow` (the text of a short line), sixteen at a time as far as
// the places go, since what follows a word mostly lies in the first sixteen; otherwise window
// by window of 64.
template <bool oneWindow, std::size_t row>
[[gnu::always_inline]] inline bool followUpBetween(const char* from, const char* end) {
    constexpr std::string_view text = reminderWords[row].followUp;
    static_assert(text.size() == 1 || text.size() == 2);
    constexpr unsigned window = oneWindow ? 16 : 64;
    const std::ptrdiff_t places = end - from - static_cast<std::ptrdiff_t>(text.size() - 1);
    const std::ptrdiff_t searched = oneWindow ? std::min<std::ptrdiff_t>(places, 64) : places;
    for (std::ptrdiff_t at = 0; at < searched; at += window) {
        const std::uint64_t found = text.size() == 1
                                        ? byte_classes::placesOf<window>(from + at, text[0])
                                        : byte_classes::pairPlacesOf<window>(from + at, text[0], text[text.size() - 1]);
        if ((found & placesBefore(static_cast<std::size_t>(places - at))) != 0) return true;
    }
    return false;
}

}  // namespace detail

/// Notes the reminder word that stands at `at`, where the classifier saw the first two bytes of
/// one, before `end`: the first byte tells which it may be, and one compare whether it is. No
/// branch decides which: what a line holds is anyone's guess. The 8 bytes at `at` may be read.
[[gnu::always_inline]] inline void noteWordsAt(const char* at, const char* end, WordsFound& found) {
    const std::uint64_t bytes = wordAt(at);
    const std::size_t row = rowOfFirstByte[static_cast<unsigned char>(bytes)];
    const WordBytes& word = wordBytesOfRow[row];
    const auto room = static_cast<std::size_t>(end - at);
    const unsigned first = (found.words >> row & 1u) ^ 1u;
    const unsigned here = unsigned{room >= word.size} & unsigned{(bytes & word.mask) == word.bytes} & first;
    // A place that begins no word writes the last row's place back as it was.
    const std::size_t slot = std::min(row, reminderCount - 1);
    found.at[slot] = here != 0 ? at : found.at[slot];
    found.words |= here << row;
}

/// The words found in a statement's rest, from `rest` to `end`, at the places the classifier
/// marks, 64 at a time.
inline WordsFound wordsIn(const char* rest, const char* end) {
    WordsFound found;
    for (const char* window = rest; window < end; window += 64) {
        std::uint64_t starts = byte_classes::classifyWord(byte_classes::Form::Best, window).wordStarts &
                               placesBefore(static_cast<std::size_t>(end - window));
        for (; starts != 0; starts &= starts - 1) noteWordsAt(window + std::countr_zero(starts), end, found);
    }
    return found;
}

/// The reminders whose condition the statement meets, from the words found in its rest, which
/// runs from `rest` to `end`: each word with the text that must follow it, searched from the
/// word or from a position of the rewritten line. `oneWindow`: the rest and what may follow
/// a position lie in the 64 bytes from where each search starts.
template <bool oneWindow>
[[gnu::always_inline]] inline ReminderFlags remindersMet(const WordsFound& found, const char* rest, const char* end,
                                                         std::size_t numberSize) {
    // The words that meet their conditions alone, all at once; then a search for each other one.
    ReminderFlags met{std::bitset<reminderCount>(found.words & detail::wordAloneRows)};
    detail::forEachRow([&]<std::size_t row>() {
        constexpr ReminderWord reminder = reminderWords[row];
        if constexpr (reminder.followUpFrom != FollowUpFrom::None) {
            if ((found.words >> row & 1u) == 0) return;
            const char* from = found.at[row];
            if constexpr (reminder.followUpFrom == FollowUpFrom::Position) {
                // Positions count from 1 on the rewritten line, whose rest starts after the number.
                from = rest + (reminder.position > numberSize + 1 ? reminder.position - numberSize - 1 : 0);
            }
            if (detail::followUpBetween<oneWindow, row>(from, end)) met.add(row);
        }
    });
    return met;
}

/// A FUNCTION statement switches follower mode on: its data lines follow.
[[gnu::always_inline]] inline bool startsFollowerMode(const WordsFound& found) {
    return (found.words >> functionRow & 1u) != 0;
}

// The searches look at the rest only: nothing they look for begins with a byte of the number
// text ("-", digits, ".", "E", "+" and its blank), so nothing begins in it.
consteval bool numberTextHoldsNoWord() {
    constexpr std::string_view numberBytes = "0123456789.E+- ";
    for (const ReminderWord& reminder : reminderWords) {
        if (numberBytes.find(reminder.word[0]) != std::string_view::npos) return false;
        if (reminder.followUpFrom == FollowUpFrom::Position && numberBytes.find(reminder.followUp[0]) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}
static_assert(numberTextHoldsNoWord());

}  // namespace renumber::line_rules
