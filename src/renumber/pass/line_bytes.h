#pragma once
// Questions about the bytes of one line where it stands in a block, asked of sixteen bytes at
// a time where the processor allows: the comment marks and the old number at its start, the
// bytes of keywords, a byte or a pair anywhere. Each says how far past the line it may read.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace renumber::line_bytes {

/// Short lines are copied as one piece of this many bytes.
inline constexpr std::size_t shortCopy = 64;

[[gnu::always_inline]] inline bool isDigitOrPoint(char c) {
    return static_cast<unsigned char>(c - '0') < 10 || c == '.';
}

// As in the line step: digits and points, a single blank after any of them, and one further
// blank. The line's end byte stops the walk, so no length is needed.
inline std::size_t oldNumberLengthByBytes(const char* line) {
    std::size_t at = 0;
    while (isDigitOrPoint(line[at])) {
        ++at;
        if (line[at] == ' ') ++at;
    }
    if (at != 0 && line[at] == ' ') ++at;
    return at;
}

[[gnu::always_inline]] inline std::uint64_t load64(const char* at) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

// The bytes of a text of up to 8 as they lie in memory, for comparing with one load, and the
// mask of those that count.
constexpr std::uint64_t bytesOf(std::string_view text) {
    std::uint64_t bytes = 0;
    for (std::size_t i = text.size(); i-- > 0;) bytes = (bytes << 8) | static_cast<unsigned char>(text[i]);
    return bytes;
}
constexpr std::uint64_t maskOfBytes(std::size_t count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

#if defined(__SSE2__)

[[gnu::always_inline]] inline unsigned maskOf(__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}

// Bytes from `low` to `low + count - 1`.
[[gnu::always_inline]] inline __m128i inRange(__m128i v, char low, int count) {
    return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - low))),
                          _mm_set1_epi8(static_cast<char>(-128 + count)));
}

// What the first 16 bytes of a line tell, as bit masks: digits and points, blanks, and the
// marks of a comment. One look serves both the comment test and the old number.
struct LineStart {
    unsigned digits;
    unsigned blanks;
    unsigned marks;
};

[[gnu::always_inline]] inline LineStart lineStart(const char* line) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    return {maskOf(_mm_or_si128(inRange(v, '0', 10), _mm_cmpeq_epi8(v, _mm_set1_epi8('.')))),
            maskOf(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))),
            maskOf(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('*')), _mm_cmpeq_epi8(v, _mm_set1_epi8(';'))))};
}

// " *", " ;", "*" or ";" at the start (the byte after a one-byte line is its end byte). Worked
// out whole, with no branch on the first byte: a statement starts with a blank or not as it
// happens.
[[gnu::always_inline]] inline bool isCommentLine(const LineStart& bits) {
    return ((bits.marks | (bits.blanks & (bits.marks >> 1))) & 1u) != 0;
}

// The old number: a blank may stand only where a digit or point comes just before it, and the
// walk stops at the first byte that is neither; one more blank after it goes too.
[[gnu::always_inline]] inline std::size_t oldNumberLength(const char* line, const LineStart& bits) {
    const unsigned walked = bits.digits | (bits.blanks & (bits.digits << 1));
    const auto stop = static_cast<unsigned>(std::countr_zero(~walked));
    if (stop >= 16) return oldNumberLengthByBytes(line);  // a number that goes on past them
    return stop + ((bits.blanks >> stop) & bits.digits & 1u);
}

// Bit i for each of the 64 bytes from `at` that `classify` (sixteen bytes at a time) marks.
template <typename Classify>
[[gnu::always_inline]] inline std::uint64_t placesOf(const char* at, Classify classify) {
    std::uint64_t places = 0;
    for (unsigned i = 0; i < 64; i += 16) {
        places |= std::uint64_t{maskOf(classify(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i))))} << i;
    }
    return places;
}

// The places before the `count`th, for a count below 64; none for a count of 0 or less.
[[gnu::always_inline]] inline std::uint64_t placesBefore(std::ptrdiff_t count) {
    return count <= 0 ? 0 : (std::uint64_t{1} << count) - 1;
}

[[gnu::always_inline]] inline __m128i keywordBytes(__m128i v) {
    return _mm_or_si128(inRange(v, 'A', 26),
                        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')), _mm_cmpeq_epi8(v, _mm_set1_epi8('*'))));
}

// The searches of a short line look at all of its bytes at once, with no branch on where they
// find something: the 64 bytes from where they start, and one more for a pair, may be read.
[[gnu::always_inline]] inline bool mayHoldKeywordShort(const char* line, std::size_t length) {
    return (placesOf(line, keywordBytes) & placesBefore(static_cast<std::ptrdiff_t>(length))) != 0;
}

[[gnu::always_inline]] inline bool holdsByteShort(const char* from, const char* end, char c) {
    const __m128i sought = _mm_set1_epi8(c);
    return (placesOf(from, [&](__m128i v) { return _mm_cmpeq_epi8(v, sought); }) & placesBefore(end - from)) != 0;
}

[[gnu::always_inline]] inline bool holdsPairShort(const char* from, const char* end, char first, char second) {
    const __m128i firsts = _mm_set1_epi8(first);
    const __m128i seconds = _mm_set1_epi8(second);
    const std::uint64_t pairs = placesOf(from, [&](__m128i v) { return _mm_cmpeq_epi8(v, firsts); }) &
                                placesOf(from + 1, [&](__m128i v) { return _mm_cmpeq_epi8(v, seconds); });
    return (pairs & placesBefore(end - from - 1)) != 0;
}

// Every statement keyword holds an upper-case letter, ";" or "*": a line with none of them, as
// a FUNCTION's data lines are, needs no keyword search.
[[gnu::always_inline]] inline bool mayHoldKeyword(const char* line, std::size_t length, std::size_t readable) {
    std::size_t at = 0;
    for (; at + 16 <= length; at += 16) {
        if (maskOf(keywordBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at)))) != 0) return true;
    }
    if (at == length) return false;
    if (at + 16 > readable) return true;
    const unsigned inLine = (1u << (length - at)) - 1;
    return (maskOf(keywordBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at)))) & inLine) != 0;
}

// Whether `c` stands from `from` to before `end`; up to 15 bytes past `end` are read.
inline bool holdsByte(const char* from, const char* end, char c) {
    const __m128i sought = _mm_set1_epi8(c);
    for (; from < end; from += 16) {
        const unsigned found = maskOf(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), sought));
        const auto left = static_cast<std::size_t>(end - from);
        if ((left >= 16 ? found : found & ((1u << left) - 1)) != 0) return true;
    }
    return false;
}

// Whether `first` and then `second` stand from `from` to before `end`; up to 16 bytes past
// `end` are read.
inline bool holdsPair(const char* from, const char* end, char first, char second) {
    const __m128i firsts = _mm_set1_epi8(first);
    const __m128i seconds = _mm_set1_epi8(second);
    for (; from + 1 < end; from += 16) {
        const unsigned found =
            maskOf(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), firsts),
                                 _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 1)), seconds)));
        const auto left = static_cast<std::size_t>(end - from - 1);  // places where a pair fits
        if ((left >= 16 ? found : found & ((1u << left) - 1)) != 0) return true;
    }
    return false;
}

#else

inline bool holdsByte(const char* from, const char* end, char c) {
    return std::memchr(from, c, static_cast<std::size_t>(end - from)) != nullptr;
}

inline bool holdsPair(const char* from, const char* end, char first, char second) {
    for (; from + 1 < end; ++from) {
        if (from[0] == first && from[1] == second) return true;
    }
    return false;
}

struct LineStart {
    char first;
    char second;
};

inline LineStart lineStart(const char* line) {
    return {line[0], line[1]};
}

[[gnu::always_inline]] inline bool isCommentLine(const LineStart& bytes) {
    const bool marks = (bytes.first == '*') | (bytes.first == ';');
    const bool blankThenMark = (bytes.first == ' ') & ((bytes.second == '*') | (bytes.second == ';'));
    return marks | blankThenMark;
}

inline std::size_t oldNumberLength(const char* line, const LineStart&) {
    return oldNumberLengthByBytes(line);
}

inline bool mayHoldKeyword(const char*, std::size_t, std::size_t) {
    return true;
}

[[gnu::always_inline]] inline bool mayHoldKeywordShort(const char*, std::size_t) {
    return true;
}

[[gnu::always_inline]] inline bool holdsByteShort(const char* from, const char* end, char c) {
    return holdsByte(from, end, c);
}

[[gnu::always_inline]] inline bool holdsPairShort(const char* from, const char* end, char first, char second) {
    return holdsPair(from, end, first, second);
}

#endif

// Copies the `shortCopy` bytes from `from`, written out in moves of sixteen bytes: left to
// itself, the compiler turns a copy of this size into a string move, which takes far longer to
// start than these four.
[[gnu::always_inline]] inline void copyShort(char* to, const char* from) {
#if defined(__SSE2__)
    for (std::size_t at = 0; at < shortCopy; at += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    }
#else
    std::memcpy(to, from, shortCopy);
#endif
}

}  // namespace renumber::line_bytes
