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
#include "renumber/pass/eight_bytes.h"
#include "renumber/pass/reminder_words.h"

namespace renumber::line_rules {

/// How far past a line's end the rules read: a window and the byte after it for a pair, begun
/// before the end, and the 16 bytes of a keyword begun before it.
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
// for the few lines where no keyword begins the first or second field. Out of line, so that
// the loop over the lines keeps its registers.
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
        // A statement's keyword mostly begins its first or second field, told by the pairs of
        // capitals (but for one at the window's last place, which the search after finds).
        // Both fields are looked at together, with no branch on either; a field that is not
        // there is looked for at the window's last place, which reach allows, and counts for
        // nothing.
        const std::uint64_t pairs = capitals & (capitals >> 1) & inLine;
        const std::uint64_t fields = pairs & ~(pairs << 1);
        const std::uint64_t laterFields = fields & (fields - 1);
        const auto first = static_cast<std::size_t>(std::countr_zero(fields | (std::uint64_t{1} << 63)));
        const auto second = static_cast<std::size_t>(std::countr_zero(laterFields | (std::uint64_t{1} << 63)));
        const bool inFirst = statementKeywordAt(line, length, at + first);
        const bool inSecond = statementKeywordAt(line, length, at + second);
        if (((fields != 0) & inFirst) | ((laterFields != 0) & inSecond)) return true;
        return detail::statementKeywordAtPairs(line, length, at, byte_classes::keywordPlaces(line + at).pairs & inLine);
    }
    return false;
}

/// What a FUNCTION's data line loses: one leading blank.
[[gnu::always_inline]] inline std::size_t dataLineSkip(const char* line) {
    return line[0] == ' ' ? 1 : 0;
}

// ---- The reminder searches, on a statement line as rewritten: its new number (`numberSize`
// bytes with the blank after it) and then its rest, which holds every place searched. Each is
// written over a table of reminder words (reminder_words.h), the program's unless one is named:
// the classifier marks the candidates of the words' openings, and these confirm them.

/// Rows of a table, a bit for each.
using Rows = std::uint64_t;

template <const auto& table = reminderWords>
inline constexpr Rows allRows = table.size() == 64 ? ~Rows{0} : (Rows{1} << table.size()) - 1;

/// The openings of the words of `rows` of `table`, each once.
template <const auto& table = reminderWords>
constexpr byte_classes::Openings openingsOf(Rows rows) {
    byte_classes::Openings openings;
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (((rows >> row) & 1u) != 0) openings.add(table[row].word[0], table[row].word[1]);
    }
    return openings;
}

/// The words found at the candidates in a statement's rest: a bit for each row whose word
/// stands there, and where the first of each stands (set only for the rows found: most lines
/// have none, and are not kept waiting for the stores).
template <const auto& table = reminderWords>
struct WordsFound {
    Rows words = 0;
    std::array<const char*, table.size()> at;
};

namespace detail {

// Calls each.template operator()<row>() for every row of the table, each row a constant.
template <const auto& table, typename Each>
[[gnu::always_inline]] inline void forEachRow(Each&& each) {
    [&]<std::size_t... rows>(std::index_sequence<rows...>) {
        (each.template operator()<rows>(), ...);
    }(std::make_index_sequence<table.size()>{});
}

// The rows whose word alone meets the condition.
template <const auto& table>
inline constexpr Rows wordAloneRows = [] {
    Rows rows = 0;
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (table[row].followUpFrom == FollowUpFrom::None) rows |= Rows{1} << row;
    }
    return rows;
}();

// Whether the bytes at `at` after its first eight are those of `text` after its first eight;
// the room for the whole text has been seen to.
template <std::size_t size>
[[gnu::always_inline]] inline bool restStandsAt(const char* at, const char* text) {
    if constexpr (size <= 8) {
        return true;
    } else {
        return std::memcmp(at + 8, text + 8, size - 8) == 0;
    }
}

// Whether the follow-up text of `row` begins from `from` to before `end`: within the 64
// places from `from` when `oneWindow` (the text of a short line), sixteen at a time as far as
// the places go, since what follows a word mostly lies in the first sixteen; otherwise window
// by window. The classifier marks where its first byte, or its first two, stand; a longer text
// is confirmed there.
template <const auto& table, std::size_t row, bool oneWindow>
[[gnu::always_inline]] inline bool followUpBetween(const char* from, const char* end) {
    constexpr std::string_view text = table[row].followUp;
    constexpr unsigned window = oneWindow ? 16 : 64;
    const std::ptrdiff_t places = end - from - static_cast<std::ptrdiff_t>(text.size() - 1);
    const std::ptrdiff_t searched = oneWindow ? std::min<std::ptrdiff_t>(places, 64) : places;
    for (std::ptrdiff_t at = 0; at < searched; at += window) {
        std::uint64_t found = text.size() == 1 ? byte_classes::placesOf<window>(from + at, text[0])
                                               : byte_classes::pairPlacesOf<window>(from + at, text[0], text[1]);
        found &= placesBefore(static_cast<std::size_t>(places - at));
        if constexpr (text.size() <= 2) {
            if (found != 0) return true;
        } else {
            for (; found != 0; found &= found - 1) {
                const char* candidate = from + at + std::countr_zero(found);
                if (std::memcmp(candidate + 2, text.data() + 2, text.size() - 2) == 0) return true;
            }
        }
    }
    return false;
}

}  // namespace detail

/// Notes the reminder words that stand at `at`, a candidate before `end`: each row's word is
/// compared there, with no branch on which of them it may be (what a line holds is anyone's
/// guess), and the first place of each kept. The 8 bytes at `at` may be read.
template <const auto& table = reminderWords>
[[gnu::always_inline]] inline void noteWordsAt(const char* at, const char* end, WordsFound<table>& found) {
    const std::uint64_t eight = eightBytesAt(at);
    const auto room = static_cast<std::size_t>(end - at);
    detail::forEachRow<table>([&]<std::size_t row>() {
        constexpr std::string_view word = table[row].word;
        constexpr std::uint64_t bytes = bytesOf(word);
        constexpr std::uint64_t mask = maskOfBytes(word.size());
        const bool first = ((found.words >> row) & 1u) == 0;
        const bool here = (((eight & mask) == bytes) & (room >= word.size()) & first) &&
                          detail::restStandsAt<word.size()>(at, word.data());
        // Until the word is found its place counts for nothing, so it is written then whatever
        // stands here, and kept once the word is found.
        found.at[row] = first ? at : found.at[row];
        found.words |= Rows{here} << row;
    });
}

/// The words found in a statement's rest, from `rest` to `end`, at the candidates the
/// classifier marks, a window at a time.
template <const auto& table = reminderWords>
inline WordsFound<table> wordsIn(const char* rest, const char* end) {
    static constexpr byte_classes::Openings openings = openingsOf<table>(allRows<table>);
    WordsFound<table> found;
    for (const char* window = rest; window < end; window += 64) {
        std::uint64_t candidates =
            byte_classes::candidatesOf(window, openings) & placesBefore(static_cast<std::size_t>(end - window));
        for (; candidates != 0; candidates &= candidates - 1) {
            noteWordsAt<table>(window + std::countr_zero(candidates), end, found);
        }
    }
    return found;
}

/// The reminders whose condition the statement meets, from the words found in its rest, which
/// runs from `rest` to `end`: each word with the text that must follow it, searched from the
/// word or from a position of the rewritten line. `oneWindow`: the rest and what may follow
/// a position lie in the 64 bytes from where each search starts. A bit for each row.
template <bool oneWindow, const auto& table = reminderWords>
[[gnu::always_inline]] inline Rows remindersMet(const WordsFound<table>& found, const char* rest, const char* end,
                                                std::size_t numberSize) {
    // The words that meet their conditions alone, all at once; then a search for each other one.
    Rows met = found.words & detail::wordAloneRows<table>;
    detail::forEachRow<table>([&]<std::size_t row>() {
        constexpr ReminderWord reminder = table[row];
        if constexpr (reminder.followUpFrom != FollowUpFrom::None) {
            if (((found.words >> row) & 1u) == 0) return;
            const char* from = found.at[row];
            if constexpr (reminder.followUpFrom == FollowUpFrom::Position) {
                // Positions count from 1 on the rewritten line, whose rest starts after the number.
                from = rest + (reminder.position > numberSize + 1 ? reminder.position - numberSize - 1 : 0);
            }
            if (detail::followUpBetween<table, row, oneWindow>(from, end)) met |= Rows{1} << row;
        }
    });
    return met;
}

/// The flags of the rows of `met`.
inline ReminderFlags flagsOf(Rows met) {
    return ReminderFlags{std::bitset<reminderCount>(met)};
}

inline constexpr std::size_t functionRow = reminderRow("FUNCTION");

/// A FUNCTION statement switches follower mode on: its data lines follow.
[[gnu::always_inline]] inline bool startsFollowerMode(const WordsFound<>& found) {
    return ((found.words >> functionRow) & 1u) != 0;
}

}  // namespace renumber::line_rules
