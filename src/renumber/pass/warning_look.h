#pragma once
// The cheap look at a line that sends it to the warning watch: a few tests on what the pass
// already has of the line (the classes of its first 16 bytes, its old number), one more
// question of the classifier on those bytes, and its four bytes after the old number. It lets
// through every line where a warning's condition holds, but for a keyword in other case whose
// lower-case letters all lie past the line's first 16 bytes, and few others
// (warning_look_test.cpp).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "renumber/pass/byte_classes.h"
#include "renumber/pass/eight_bytes.h"
#include "renumber/pass/warning_rules.h"

namespace renumber::warning_look {

namespace detail {

// Whether the first word of the line of `length` bytes at `line` holds a comma or a slash; a tab
// among its first 16 bytes sends the line to the watch already. `afterBlanks` and `end` are
// the places of its first byte that is no blank and of its end. A first word that goes on past
// the 16 bytes is looked at whole.
inline bool looksLikeData(const char* line, std::size_t length, const byte_classes::LineStart& first,
                          std::uint64_t afterBlanks, std::uint64_t end) {
    const std::uint64_t afterWord = (first.blanks | end | 0x10000u) & ~((afterBlanks << 1) - 1);
    const std::uint64_t wordEnd = afterWord & (0 - afterWord);
    if (wordEnd == 0x10000u) return warning_rules::looksLikeData(std::string_view(line, length));
    const auto commas = static_cast<std::uint64_t>(byte_classes::placesOf<16>(line, ',') | byte_classes::placesOf<16>(line, '/'));
    return (commas & (wordEnd - afterBlanks)) != 0;
}

// The first four bytes of the keywords that need a name in the label field, EQU with the byte
// after it, each in a slot of its own by a multiplier found when the program is compiled.
struct NamePrefixes {
    static constexpr unsigned slotBits = 5;
    std::uint32_t multiplier = 0;
    std::uint32_t prefixOfSlot[1u << slotBits]{};

    static constexpr unsigned slotOf(std::uint32_t firstFour, std::uint32_t multiplier) {
        return (firstFour * multiplier) >> (32 - slotBits);
    }
};

constexpr NamePrefixes makeNamePrefixes() {
    // EQU with what may follow it: a blank, a tab, the line's end in a block or the zeros
    // after a line the line step pads.
    constexpr std::string_view prefixes[] = {"FUNC", "VARI", "FVAR", "BVAR", "TABL", "QTAB", "MATR",
                                             "EQU ", "EQU\t", "EQU\r", "EQU\n", std::string_view("EQU\0", 4)};
    NamePrefixes table;
    for (std::uint32_t multiplier = 0x9E3779B1u;; multiplier += 0x6A09E668u) {
        NamePrefixes tried;
        tried.multiplier = multiplier;
        bool apart = true;
        for (const std::string_view prefix : prefixes) {
            const auto word = static_cast<std::uint32_t>(bytesOf(prefix));
            std::uint32_t& slot = tried.prefixOfSlot[NamePrefixes::slotOf(word, multiplier)];
            apart = apart && slot == 0;
            slot = word;
        }
        if (!apart) continue;
        table = tried;
        break;
    }
    return table;
}

inline constexpr NamePrefixes namePrefixes = makeNamePrefixes();

// Whether a keyword that needs a name may begin at `at`, by its first four bytes.
[[gnu::always_inline]] inline bool mayBeginNameKeyword(const char* at) {
    std::uint32_t firstFour;
    std::memcpy(&firstFour, at, sizeof firstFour);
    return namePrefixes.prefixOfSlot[NamePrefixes::slotOf(firstFour, namePrefixes.multiplier)] == firstFour;
}

}  // namespace detail

/// The place of a line's end among the places from its start, as the looks below take it: bit
/// `length`, or none for a line of 64 bytes or more. One bit at most, so the places before it
/// are one less.
[[gnu::always_inline]] inline std::uint64_t endOfLine(std::size_t length) {
    return length < 64 ? std::uint64_t{1} << length : 0;
}

/// Whether the statement line of `length` bytes at `line` (of which 80 more may be read), whose
/// first 16 bytes have the classes `first` and whose old number takes `numberLength` bytes, may
/// meet the condition of a warning of its own (warning_watch.h): a name keyword right after
/// the old number, an old number of several groups, a line of blanks only, a comment mark
/// after blanks, a tab or a lower-case letter within the line's first 16 bytes, or, when it
/// ended a FUNCTION's data (`endedData`, rare), a first word that looks like data. Worked out
/// whole, with one branch at the end, which nearly always goes one way.
[[gnu::always_inline]] inline bool statementMayWarn(const char* line, std::size_t length,
                                                    const byte_classes::LineStart& first,
                                                    std::size_t numberLength, bool endedData) {
    const std::uint64_t end = endOfLine(length);
    // The places before the line's end: all of them for a line past the 64.
    const std::uint64_t beforeEnd = end - 1;
    // The first byte that is no blank. A mark there makes a comment line after one blank or
    // none, so a statement has it after two or more; the line's end there, a line of blanks;
    // past the 16 bytes, blanks that go on, looked at whole.
    const std::uint64_t afterBlanks = ~first.blanks & (first.blanks + 1);
    std::uint64_t odd = afterBlanks & (first.marks | end | 0x10000u);
    odd |= byte_classes::lowerCaseAndTabs(line) & beforeEnd;
    if (endedData) [[unlikely]] odd |= detail::looksLikeData(line, length, first, afterBlanks, end);
    // A blank with a digit or point after it within the old number begins a second group; a
    // number that goes on past the 16 bytes is looked at whole.
    odd |= ((first.blanks & (first.digits >> 1)) | 0x10000u) & ((std::uint64_t{1} << (numberLength & 63)) - 1);
    return (odd != 0) | (numberLength >= 64) | detail::mayBeginNameKeyword(line + numberLength);
}

/// Whether a FUNCTION's data line, ending at `end` (endOfLine), may hold a keyword in other
/// case among its first words: a lower-case letter (or a tab) in its first 16 bytes.
[[gnu::always_inline]] inline bool dataLineMayWarn(const char* line, std::uint64_t end) {
    return (byte_classes::lowerCaseAndTabs(line) & (end - 1)) != 0;
}

}  // namespace renumber::warning_look
