/*
 * Turns a block of bytes into two bit maps, one 64-bit word for 64 bytes, with bit i standing for
 * byte i. BlockScan::scan() goes through the block word by word with scanWord(), which compares 16
 * bytes at a time where SSE2 is there and otherwise uses the byte loop; both forms must give equal
 * bits. The end of the bytes is marked as a line byte, so a search finds a stop there.
 */
#include "renumber/block_scan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace renumber {

namespace {

constexpr std::size_t wordBytes = 64;

bool isLineByte(unsigned char byte) {
    return byte == 13 || byte == 10 || byte == 0 || byte == 26;
}

bool beginsReminderWord(unsigned char first, unsigned char second) {
    return (first == 'R' && second == 'M') || (first == 'V' && second == 'A') ||
           (first == 'T' && second == 'R') || (first == 'F' && second == 'U');
}

}  // namespace

ScannedWord scanWordByBytes(const char* bytes) noexcept {
    ScannedWord found{0, 0};
    for (std::size_t i = 0; i < wordBytes; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // At i = 63 this reads bytes[64], so 65 bytes must be readable.
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        if (isLineByte(byte)) found.lineBytes |= std::uint64_t{1} << i;
        if (beginsReminderWord(byte, next)) found.wordStarts |= std::uint64_t{1} << i;
    }
    return found;
}

#if defined(__SSE2__)

ScannedWord scanWord(const char* bytes) noexcept {
    const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    ScannedWord found{0, 0};
    for (std::size_t i = 0; i < wordBytes; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // Loaded one byte further on, so each lane holds the successor of the same lane in a, also
        // across the 16-byte steps.
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
        const __m128i lineBytes = _mm_or_si128(_mm_or_si128(is(a, 13), is(a, 10)),
                                               _mm_or_si128(is(a, 0), is(a, 26)));
        const __m128i starts = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(is(a, 'R'), is(b, 'M')), _mm_and_si128(is(a, 'V'), is(b, 'A'))),
            _mm_or_si128(_mm_and_si128(is(a, 'T'), is(b, 'R')), _mm_and_si128(is(a, 'F'), is(b, 'U'))));
        // Each mask has 16 bits, moved to its quarter of the word: lane 3 at i = 32 becomes bit
        // 35.
        found.lineBytes |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lineBytes))) << i;
        found.wordStarts |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(starts))) << i;
    }
    return found;
}

#else

ScannedWord scanWord(const char* bytes) noexcept {
    return scanWordByBytes(bytes);
}

#endif

void BlockScan::scan(const char* block, std::size_t from, std::size_t fill) {
    // One word more than the bytes take, for the end mark past them.
    const std::size_t words = fill / wordBytes + 1;
    // Growing may move the maps, which ends the use of pointers given out by scanned().
    if (lineBytes_.size() < words) {
        lineBytes_.resize(words);
        wordStarts_.resize(words);
    }
    // Map words are stored whole, so the start is rounded down: from = 100 begins at 64.
    std::size_t at = from / wordBytes * wordBytes;
    // Strictly less, because scanWord() also reads the byte after its 64: with fill = 128 the word
    // at 64 goes through the padded copy.
    for (; at + wordBytes < fill; at += wordBytes) {
        const ScannedWord found = scanWord(block + at);
        lineBytes_[at / wordBytes] = found.lineBytes;
        wordStarts_[at / wordBytes] = found.wordStarts;
    }
    if (at < fill) {
        // The last bytes go through a copy padded with zeros, which count as line bytes and
        // complete no pair: the end of the bytes reads as a line byte.
        char padded[wordBytes + 1] = {};
        std::memcpy(padded, block + at, fill - at);
        const ScannedWord found = scanWord(padded);
        lineBytes_[at / wordBytes] = found.lineBytes;
        wordStarts_[at / wordBytes] = found.wordStarts;
        at += wordBytes;
    }
    // Holds only when fill is a multiple of 64, where no padding marks the end: fill = 128 sets
    // all of word 2, while fill = 100 has bits 36 to 63 of word 1 set by the zeros.
    if (at == fill) {
        lineBytes_[at / wordBytes] = ~std::uint64_t{0};
        wordStarts_[at / wordBytes] = 0;
    }
}

}  // namespace renumber
