#include "services/files/byte_scan.h"

#include <array>
#include <bit>

#if defined(__SSE2__) && !defined(RENUMBER_PORTABLE)
#include <emmintrin.h>
#endif

namespace renumber {

namespace {

// Per byte value: 1 for the bytes special on any file, 2 for the end-of-file mark.
constexpr std::array<unsigned char, 256> lineByteClass = [] {
    std::array<unsigned char, 256> classes{};
    for (const char byte : lineBytes) classes[static_cast<unsigned char>(byte)] = byte == endOfFileMark ? 2 : 1;
    return classes;
}();

}  // namespace

std::size_t nextLineByteByTable(const char* block, std::size_t from, std::size_t size, bool withEndMark) noexcept {
    const unsigned char wanted = withEndMark ? 3 : 1;
    while (from < size && (lineByteClass[static_cast<unsigned char>(block[from])] & wanted) == 0) ++from;
    return from;
}

#if defined(__SSE2__) && !defined(RENUMBER_PORTABLE)

// Sixteen bytes are compared with each special value at once; the bytes after the last whole
// group of sixteen go through the table, so nothing beyond the block is read.
std::size_t nextLineByte(const char* block, std::size_t from, std::size_t size, bool withEndMark) noexcept {
    const __m128i carriageReturns = _mm_set1_epi8(carriageReturn);
    const __m128i lineFeeds = _mm_set1_epi8(lineFeed);
    const __m128i zeros = _mm_setzero_si128();
    // Without the end mark, a second compare with 13 stands in for it.
    const __m128i marks = _mm_set1_epi8(withEndMark ? endOfFileMark : carriageReturn);
    while (size - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + from));
        const __m128i found = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturns), _mm_cmpeq_epi8(bytes, lineFeeds)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, zeros), _mm_cmpeq_epi8(bytes, marks)));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found));
        if (mask != 0) return from + static_cast<std::size_t>(std::countr_zero(mask));
        from += 16;
    }
    return nextLineByteByTable(block, from, size, withEndMark);
}

#else

std::size_t nextLineByte(const char* block, std::size_t from, std::size_t size, bool withEndMark) noexcept {
    return nextLineByteByTable(block, from, size, withEndMark);
}

#endif

}  // namespace renumber
