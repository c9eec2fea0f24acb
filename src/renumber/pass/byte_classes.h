#pragma once
// The classifier: bytes in, bit masks of the byte classes the line rules ask about out, bit i
// for byte i. It is the only code of the pass that differs between processors. Each question
// has a scalar form, the definition, and an SSE2 form where the processor has it; the scan of
// whole blocks also has an AVX2 form, chosen when the program starts. A portable build
// (RENUMBER_PORTABLE) leaves the vector forms out.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "renumber/pass/reminder_words.h"

#if defined(__SSE2__) && !defined(RENUMBER_PORTABLE)
#define RENUMBER_SSE2 1
#include <emmintrin.h>
#endif

namespace renumber::byte_classes {

/// The 16 bytes from a line's start: digits and points, blanks, and the marks "*" and ";".
struct LineStart {
    std::uint32_t digits;
    std::uint32_t blanks;
    std::uint32_t marks;
};

/// The 64 places from `at`: where ";" or "*" stands, and where two upper-case letters begin
/// (the 65th byte is read for the last pair).
struct KeywordPlaces {
    std::uint64_t singles;
    std::uint64_t pairs;
};

/// Also of the 64 places from `at`: the bytes a statement keyword is made of, upper-case
/// letters, ";" and "*" (keywordBytes), and the upper-case letters alone (capitals).

/// One 64-byte word of a block: its bytes 13, 10, 0 and 26, and the places where a reminder
/// word's first two bytes stand (the 65th byte is read for the last pair), of the words of the
/// rows asked for.
struct BlockWord {
    std::uint64_t lineBytes;
    std::uint64_t wordStarts;
};

/// Reminder rows, a bit for each: those whose words a block's scan marks.
using WordRows = unsigned;
inline constexpr WordRows allWordRows = (1u << reminderCount) - 1;
static_assert(reminderCount < 8 * sizeof(WordRows));

namespace scalar {

[[gnu::always_inline]] inline bool isDigitOrPoint(unsigned char c) {
    return static_cast<unsigned char>(c - '0') < 10 || c == '.';
}
[[gnu::always_inline]] constexpr bool isUpperCase(unsigned char c) {
    return static_cast<unsigned char>(c - 'A') < 26;
}

inline LineStart lineStart(const char* at) {
    LineStart found{0, 0, 0};
    for (unsigned i = 0; i < 16; ++i) {
        const auto c = static_cast<unsigned char>(at[i]);
        found.digits |= std::uint32_t{isDigitOrPoint(c)} << i;
        found.blanks |= std::uint32_t{c == ' '} << i;
        found.marks |= std::uint32_t{c == '*' || c == ';'} << i;
    }
    return found;
}

inline KeywordPlaces keywordPlaces(const char* at) {
    KeywordPlaces found{0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(at[i]);
        found.singles |= std::uint64_t{c == '*' || c == ';'} << i;
        found.pairs |= std::uint64_t{isUpperCase(c) && isUpperCase(static_cast<unsigned char>(at[i + 1]))} << i;
    }
    return found;
}

inline std::uint64_t keywordBytes(const char* at) {
    std::uint64_t found = 0;
    for (unsigned i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(at[i]);
        found |= std::uint64_t{isUpperCase(c) || c == '*' || c == ';'} << i;
    }
    return found;
}

inline std::uint64_t capitals(const char* at) {
    std::uint64_t found = 0;
    for (unsigned i = 0; i < 64; ++i) found |= std::uint64_t{isUpperCase(static_cast<unsigned char>(at[i]))} << i;
    return found;
}

// Where `c` stands, or the pair `first` `second` begins, among the `places` from `at`.
template <unsigned places = 64>
inline std::uint64_t placesOf(const char* at, char c) {
    std::uint64_t found = 0;
    for (unsigned i = 0; i < places; ++i) found |= std::uint64_t{at[i] == c} << i;
    return found;
}

template <unsigned places = 64>
inline std::uint64_t pairPlacesOf(const char* at, char first, char second) {
    std::uint64_t found = 0;
    for (unsigned i = 0; i < places; ++i) found |= std::uint64_t{at[i] == first && at[i + 1] == second} << i;
    return found;
}

BlockWord blockWord(const char* at, WordRows rows = allWordRows);

}  // namespace scalar

#if defined(RENUMBER_SSE2)

namespace sse2 {

[[gnu::always_inline]] inline std::uint64_t maskOf(__m128i bytes) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
}
[[gnu::always_inline]] inline __m128i load(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
[[gnu::always_inline]] inline __m128i equal(__m128i v, char c) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}
// Bytes from `low` to `low + count - 1`.
[[gnu::always_inline]] inline __m128i inRange(__m128i v, char low, int count) {
    return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - low))),
                          _mm_set1_epi8(static_cast<char>(-128 + count)));
}
// Bit i for each of the `count` bytes from `at` (64 unless told, a multiple of sixteen) that
// `classify` (sixteen at a time) marks.
template <unsigned count = 64, typename Classify>
[[gnu::always_inline]] inline std::uint64_t places64(const char* at, Classify classify) {
    static_assert(count % 16 == 0 && count <= 64);
    std::uint64_t places = 0;
    for (unsigned i = 0; i < count; i += 16) places |= maskOf(classify(at + i)) << i;
    return places;
}

[[gnu::always_inline]] inline LineStart lineStart(const char* at) {
    const __m128i v = load(at);
    return {static_cast<std::uint32_t>(maskOf(_mm_or_si128(inRange(v, '0', 10), equal(v, '.')))),
            static_cast<std::uint32_t>(maskOf(equal(v, ' '))),
            static_cast<std::uint32_t>(maskOf(_mm_or_si128(equal(v, '*'), equal(v, ';'))))};
}

[[gnu::always_inline]] inline KeywordPlaces keywordPlaces(const char* at) {
    return {places64(at, [](const char* p) { const __m128i v = load(p); return _mm_or_si128(equal(v, '*'), equal(v, ';')); }),
            places64(at, [](const char* p) { return _mm_and_si128(inRange(load(p), 'A', 26), inRange(load(p + 1), 'A', 26)); })};
}

[[gnu::always_inline]] inline std::uint64_t keywordBytes(const char* at) {
    return places64(at, [](const char* p) {
        const __m128i v = load(p);
        return _mm_or_si128(inRange(v, 'A', 26), _mm_or_si128(equal(v, '*'), equal(v, ';')));
    });
}

[[gnu::always_inline]] inline std::uint64_t capitals(const char* at) {
    return places64(at, [](const char* p) { return inRange(load(p), 'A', 26); });
}

template <unsigned places = 64>
[[gnu::always_inline]] inline std::uint64_t placesOf(const char* at, char c) {
    return places64<places>(at, [c](const char* p) { return equal(load(p), c); });
}

template <unsigned places = 64>
[[gnu::always_inline]] inline std::uint64_t pairPlacesOf(const char* at, char first, char second) {
    return places64<places>(at, [=](const char* p) { return _mm_and_si128(equal(load(p), first), equal(load(p + 1), second)); });
}

}  // namespace sse2

namespace best = sse2;

#else

namespace best = scalar;

#endif

// The forms the pass uses, the best this build has for a line's questions.
using best::capitals;
using best::keywordBytes;
using best::keywordPlaces;
using best::lineStart;
using best::pairPlacesOf;
using best::placesOf;

/// The forms of the block scan.
enum class Form { Best, Scalar, Sse2, Avx2 };
/// Whether this build and the processor running it have `form`.
bool processorHas(Form form);
/// Classifies the `words` 64-byte words from `at` (and the byte after them) with `form`,
/// marking the words of `rows`.
void classifyWords(Form form, const char* at, std::size_t words, std::uint64_t* lineBytes, std::uint64_t* wordStarts,
                   WordRows rows = allWordRows);
/// One word with `form`, for the last bytes of a stretch, padded.
BlockWord classifyWord(Form form, const char* at, WordRows rows = allWordRows);

/// Copies the 64 bytes from `from` as four moves of sixteen: left to itself, the compiler turns
/// a copy of this size into a string move, which takes far longer to start.
[[gnu::always_inline]] inline void copy64(char* to, const char* from) {
#if defined(RENUMBER_SSE2)
    for (std::size_t at = 0; at < 64; at += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), sse2::load(from + at));
    }
#else
    std::memcpy(to, from, 64);
#endif
}

}  // namespace renumber::byte_classes
