#include "renumber/pass/block_scan.h"

#include <array>
#include <cstring>

#include "renumber/pass/reminder_words.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RENUMBER_SCAN_X86 1
#endif

namespace renumber {

namespace {

constexpr std::size_t wordBytes = 64;

bool isLineByte(unsigned char byte) {
    return byte == 13 || byte == 10 || byte == 0 || byte == 26;
}

bool beginsReminderWord(unsigned char first, unsigned char second) {
    for (const ReminderWord& reminder : reminderWords) {
        if (first == static_cast<unsigned char>(reminder.word[0]) && second == static_cast<unsigned char>(reminder.word[1])) {
            return true;
        }
    }
    return false;
}

// Tables for the byte shuffles of the wider scans, which tell a byte's class by looking it up
// instead of comparing it with each byte of the class.
//
// Line bytes by their low four bits (a byte with its top bit set looks up 0): the entry is the
// byte itself for 0, 10 and 13, and for the others one whose low bits point elsewhere, so no
// byte equals the entry it looks up. 26 shares its low bits with 10 and is compared apart.
constexpr std::array<char, 16> lineByteTable = [] {
    std::array<char, 16> table{};  // 0 is its own entry, and points elsewhere from the others
    table[10] = 10;
    table[13] = 13;
    return table;
}();

// The first bytes of the reminder words, by bits 1 to 4 of a byte, where their first bytes
// fall apart; and the byte that must follow each. Other entries hold a byte that points
// elsewhere.
constexpr unsigned wordIndexOf(unsigned char byte) {
    return (byte >> 1) & 15u;
}
constexpr bool firstBytesFallApart() {
    for (std::size_t row = 0; row < reminderCount; ++row) {
        const unsigned index = wordIndexOf(static_cast<unsigned char>(reminderWords[row].word[0]));
        if (index == 0) return false;  // the entry that points elsewhere
        for (std::size_t other = row + 1; other < reminderCount; ++other) {
            if (wordIndexOf(static_cast<unsigned char>(reminderWords[other].word[0])) == index) return false;
        }
    }
    return true;
}
static_assert(firstBytesFallApart());
constexpr std::array<char, 16> wordFirstTable = [] {
    std::array<char, 16> table{};
    table[0] = 2;  // 2 points to 1
    for (const ReminderWord& reminder : reminderWords) table[wordIndexOf(static_cast<unsigned char>(reminder.word[0]))] = reminder.word[0];
    return table;
}();
constexpr std::array<char, 16> wordSecondTable = [] {
    std::array<char, 16> table{};
    for (const ReminderWord& reminder : reminderWords) table[wordIndexOf(static_cast<unsigned char>(reminder.word[0]))] = reminder.word[1];
    return table;
}();
static_assert(wordIndexOf(2) != 0);

#if defined(RENUMBER_SCAN_X86) && defined(__SSE2__)

#define RENUMBER_IS(v, c) _mm_cmpeq_epi8(v, _mm_set1_epi8(c))

inline ScannedWord scanWordSse2(const char* bytes) noexcept {
    ScannedWord found{0, 0};
    for (std::size_t i = 0; i < wordBytes; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
        const __m128i lineBytes = _mm_or_si128(_mm_or_si128(RENUMBER_IS(a, 13), RENUMBER_IS(a, 10)),
                                               _mm_or_si128(RENUMBER_IS(a, 0), RENUMBER_IS(a, 26)));
        __m128i starts = _mm_setzero_si128();
        for (const ReminderWord& reminder : reminderWords) {
            starts = _mm_or_si128(starts, _mm_and_si128(RENUMBER_IS(a, reminder.word[0]), RENUMBER_IS(b, reminder.word[1])));
        }
        found.lineBytes |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lineBytes))) << i;
        found.wordStarts |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(starts))) << i;
    }
    return found;
}

#undef RENUMBER_IS
#define RENUMBER_IS(v, c) _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))

// Thirty-two bytes at a time where the processor has the instructions for it, each class
// looked up by a shuffle of a table of sixteen (the same in both halves of the register).
[[gnu::target("avx2")]] inline __m256i tableOf(const std::array<char, 16>& table) {
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data()));
    return _mm256_broadcastsi128_si256(half);
}

[[gnu::target("avx2")]] inline ScannedWord scanWordAvx2(const char* bytes) noexcept {
    const __m256i lineTable = tableOf(lineByteTable);
    const __m256i firstTable = tableOf(wordFirstTable);
    const __m256i secondTable = tableOf(wordSecondTable);
    const __m256i lowBits = _mm256_set1_epi8(15);
    ScannedWord found{0, 0};
    for (std::size_t i = 0; i < wordBytes; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 1));
        const __m256i lineBytes =
            _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(lineTable, a), a), RENUMBER_IS(a, 26));
        const __m256i index = _mm256_and_si256(_mm256_srli_epi16(a, 1), lowBits);
        const __m256i starts = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(firstTable, index), a),
                                                _mm256_cmpeq_epi8(_mm256_shuffle_epi8(secondTable, index), b));
        found.lineBytes |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lineBytes))) << i;
        found.wordStarts |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(starts))) << i;
    }
    return found;
}

#undef RENUMBER_IS

void scanWordsSse2(const char* bytes, std::size_t words, std::uint64_t* lineBytes, std::uint64_t* wordStarts) {
    for (std::size_t w = 0; w < words; ++w) {
        const ScannedWord found = scanWordSse2(bytes + w * wordBytes);
        lineBytes[w] = found.lineBytes;
        wordStarts[w] = found.wordStarts;
    }
}

[[gnu::target("avx2")]] void scanWordsAvx2(const char* bytes, std::size_t words, std::uint64_t* lineBytes,
                                           std::uint64_t* wordStarts) {
    for (std::size_t w = 0; w < words; ++w) {
        const ScannedWord found = scanWordAvx2(bytes + w * wordBytes);
        lineBytes[w] = found.lineBytes;
        wordStarts[w] = found.wordStarts;
    }
}

ScannedWord scanOneWord(const char* bytes) noexcept {
    return scanWordSse2(bytes);
}

#else

ScannedWord scanOneWord(const char* bytes) noexcept {
    return scanWordByBytes(bytes);
}

#endif

void scanWordsByBytes(const char* bytes, std::size_t words, std::uint64_t* lineBytes, std::uint64_t* wordStarts) {
    for (std::size_t w = 0; w < words; ++w) {
        const ScannedWord found = scanWordByBytes(bytes + w * wordBytes);
        lineBytes[w] = found.lineBytes;
        wordStarts[w] = found.wordStarts;
    }
}

using ScanWords = void (*)(const char*, std::size_t, std::uint64_t*, std::uint64_t*);

ScanWords scanWordsWith(ScanInstructions instructions) {
    switch (instructions) {
#if defined(RENUMBER_SCAN_X86) && defined(__SSE2__)
        case ScanInstructions::Sse2: return scanWordsSse2;
        case ScanInstructions::Avx2: return scanWordsAvx2;
#endif
        default: return scanWordsByBytes;
    }
}

ScanInstructions bestInstructions() {
    if (processorHas(ScanInstructions::Avx2)) return ScanInstructions::Avx2;
    if (processorHas(ScanInstructions::Sse2)) return ScanInstructions::Sse2;
    return ScanInstructions::Bytes;
}

// Chosen once, by what the processor running the program has.
const ScanWords bestScanWords = scanWordsWith(bestInstructions());

}  // namespace

bool processorHas(ScanInstructions instructions) {
    switch (instructions) {
#if defined(RENUMBER_SCAN_X86) && defined(__SSE2__)
        case ScanInstructions::Sse2: return true;
        case ScanInstructions::Avx2:
            // May run before the constructors that would otherwise have set up the answers.
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2");
#endif
        case ScanInstructions::Best:
        case ScanInstructions::Bytes: return true;
        default: return false;
    }
}

ScannedWord scanWordByBytes(const char* bytes) noexcept {
    ScannedWord found{0, 0};
    for (std::size_t i = 0; i < wordBytes; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        if (isLineByte(byte)) found.lineBytes |= std::uint64_t{1} << i;
        if (beginsReminderWord(byte, next)) found.wordStarts |= std::uint64_t{1} << i;
    }
    return found;
}

void BlockScan::scan(const char* block, std::size_t from, std::size_t end, ScanInstructions instructions) {
    base_ = from / wordBytes * wordBytes;
    const std::size_t size = end - base_;
    // Whole words while the byte after each is in the stretch as well.
    const std::size_t wholeWords = size > 0 ? (size - 1) / wordBytes : 0;
    const ScanWords scanWords = instructions == ScanInstructions::Best ? bestScanWords : scanWordsWith(instructions);
    scanWords(block + base_, wholeWords, lineBytes_, wordStarts_);
    std::size_t word = wholeWords;
    if (word * wordBytes < size) {
        // The last bytes go through a copy padded with zeros, which count as line bytes and
        // complete no pair: the end of the bytes reads as a line byte.
        char padded[wordBytes + 1] = {};
        std::memcpy(padded, block + base_ + word * wordBytes, size - word * wordBytes);
        const ScannedWord found = scanOneWord(padded);
        lineBytes_[word] = found.lineBytes;
        wordStarts_[word] = found.wordStarts;
        ++word;
    }
    // The end mark, and the word after it.
    for (const std::size_t last = word + 2; word < last; ++word) {
        lineBytes_[word] = ~std::uint64_t{0};
        wordStarts_[word] = 0;
    }
}

}  // namespace renumber
