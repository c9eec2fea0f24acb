#include "renumber/pass/byte_classes.h"

#include <array>
#include <string_view>

#include "renumber/pass/reminder_words.h"
#include "services/files/byte_scan.h"

#if defined(RENUMBER_SSE2) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define RENUMBER_AVX2 1
#endif

namespace renumber::byte_classes {

namespace {

constexpr std::size_t wordBytes = 64;

constexpr bool isLineByte(unsigned char byte) {
    bool found = false;
    for (const char lineByte : lineBytes) found |= byte == static_cast<unsigned char>(lineByte);
    return found;
}

constexpr bool beginsReminderWord(unsigned char first, unsigned char second, WordRows rows) {
    bool found = false;
    for (std::size_t row = 0; row < reminderCount; ++row) {
        const std::string_view word = reminderWords[row].word;
        found |= ((rows >> row) & 1u) != 0 && first == static_cast<unsigned char>(word[0]) &&
                 second == static_cast<unsigned char>(word[1]);
    }
    return found;
}

}  // namespace

BlockWord scalar::blockWord(const char* at, WordRows rows) {
    BlockWord found{0, 0};
    for (std::size_t i = 0; i < wordBytes; ++i) {
        const auto byte = static_cast<unsigned char>(at[i]);
        found.lineBytes |= std::uint64_t{isLineByte(byte)} << i;
        found.wordStarts |= std::uint64_t{beginsReminderWord(byte, static_cast<unsigned char>(at[i + 1]), rows)} << i;
    }
    return found;
}

namespace {

template <BlockWord (*classify)(const char*, WordRows)>
void classifyWordsWith(const char* at, std::size_t words, std::uint64_t* lineBytes, std::uint64_t* wordStarts,
                       WordRows rows) {
    for (std::size_t w = 0; w < words; ++w) {
        const BlockWord found = classify(at + w * wordBytes, rows);
        lineBytes[w] = found.lineBytes;
        wordStarts[w] = found.wordStarts;
    }
}

#if defined(RENUMBER_SSE2)

// Sixteen bytes at a time, each class compared byte value by byte value.
[[gnu::always_inline]] inline BlockWord blockWordSse2(const char* at, WordRows rows) {
    BlockWord found{0, 0};
    for (std::size_t i = 0; i < wordBytes; i += 16) {
        const __m128i a = sse2::load(at + i);
        const __m128i b = sse2::load(at + i + 1);
        __m128i ends = _mm_setzero_si128();
        for (const char lineByte : lineBytes) ends = _mm_or_si128(ends, sse2::equal(a, lineByte));
        __m128i starts = _mm_setzero_si128();
        for (std::size_t row = 0; row < reminderCount; ++row) {
            if (((rows >> row) & 1u) == 0) continue;
            const std::string_view word = reminderWords[row].word;
            starts = _mm_or_si128(starts, _mm_and_si128(sse2::equal(a, word[0]), sse2::equal(b, word[1])));
        }
        found.lineBytes |= sse2::maskOf(ends) << i;
        found.wordStarts |= sse2::maskOf(starts) << i;
    }
    return found;
}

#endif

#if defined(RENUMBER_AVX2)

// Thirty-two bytes at a time where the processor has the instructions for it, each class
// looked up by a byte shuffle of a table of sixteen instead of compared value by value.
//
// Both classes are looked up by one index folded from a byte's bits, ((b >> s) ^ b) & 15, for
// the first fold `s` under which the reminder words' first bytes fall apart. The line bytes'
// table holds each line byte at its index, so a byte is one exactly when it equals the entry
// it looks up; a line byte whose index another has taken is compared apart. The words' table
// holds each first byte at its index, and beside it the byte that must follow it. Every other
// entry holds a byte of another index, which equals no byte that looks it up.
constexpr unsigned foldedIndex(unsigned char byte, unsigned fold) {
    return ((byte >> fold) ^ byte) & 15u;
}
constexpr unsigned wordFold = [] {
    for (unsigned fold = 1; fold <= 4; ++fold) {
        std::array<bool, 16> taken{};
        bool apart = true;
        for (const ReminderWord& reminder : reminderWords) {
            const unsigned index = foldedIndex(static_cast<unsigned char>(reminder.word[0]), fold);
            apart = apart && !taken[index];
            taken[index] = true;
        }
        if (apart) return fold;
    }
    return 0u;
}();
static_assert(wordFold != 0, "the first bytes of the reminder words must fall apart under one of the folds");

// A byte whose index is not `index`.
constexpr char otherThanIndex(unsigned index) {
    unsigned other = 0;
    while (foldedIndex(static_cast<unsigned char>(other), wordFold) == index) ++other;
    return static_cast<char>(other);
}

struct LineByteTable {
    std::array<char, 16> entries{};
    std::array<char, lineBytes.size()> apart{};
    std::size_t apartCount = 0;
};
constexpr LineByteTable lineByteTable = [] {
    LineByteTable table;
    std::array<bool, 16> taken{};
    for (unsigned i = 0; i < 16; ++i) table.entries[i] = otherThanIndex(i);
    for (const char lineByte : lineBytes) {
        const unsigned index = foldedIndex(static_cast<unsigned char>(lineByte), wordFold);
        if (taken[index]) {
            table.apart[table.apartCount++] = lineByte;
        } else {
            taken[index] = true;
            table.entries[index] = lineByte;
        }
    }
    return table;
}();

struct WordTables {
    std::array<char, 16> first{};
    std::array<char, 16> second{};
};
// The tables for each set of rows: a word left out keeps the entry that no byte matches.
constexpr std::array<WordTables, allWordRows + 1> wordTablesOfRows = [] {
    std::array<WordTables, allWordRows + 1> all{};
    for (WordRows rows = 0; rows <= allWordRows; ++rows) {
        WordTables& tables = all[rows];
        for (unsigned i = 0; i < 16; ++i) tables.first[i] = otherThanIndex(i);
        for (std::size_t row = 0; row < reminderCount; ++row) {
            if (((rows >> row) & 1u) == 0) continue;
            const std::string_view word = reminderWords[row].word;
            const unsigned index = foldedIndex(static_cast<unsigned char>(word[0]), wordFold);
            tables.first[index] = word[0];
            tables.second[index] = word[1];
        }
    }
    return all;
}();

[[gnu::target("avx2")]] inline __m256i tableOf(const std::array<char, 16>& table) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

struct Avx2Tables {
    __m256i lineEntries, firsts, seconds, lowBits;
};

[[gnu::target("avx2")]] inline Avx2Tables avx2Tables(WordRows rows) {
    const WordTables& words = wordTablesOfRows[rows & allWordRows];
    return {tableOf(lineByteTable.entries), tableOf(words.first), tableOf(words.second), _mm256_set1_epi8(15)};
}

[[gnu::target("avx2")]] inline BlockWord blockWordAvx2(const char* at, const Avx2Tables& t) {
    BlockWord found{0, 0};
    for (std::size_t i = 0; i < wordBytes; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i + 1));
        // The shift of sixteen-bit lanes moves a byte's neighbour only into bits the index drops.
        const __m256i index = _mm256_and_si256(_mm256_xor_si256(a, _mm256_srli_epi16(a, wordFold)), t.lowBits);
        __m256i ends = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(t.lineEntries, index), a);
        for (std::size_t k = 0; k < lineByteTable.apartCount; ++k) {
            ends = _mm256_or_si256(ends, _mm256_cmpeq_epi8(a, _mm256_set1_epi8(lineByteTable.apart[k])));
        }
        const __m256i starts = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(t.firsts, index), a),
                                                _mm256_cmpeq_epi8(_mm256_shuffle_epi8(t.seconds, index), b));
        found.lineBytes |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(ends))} << i;
        found.wordStarts |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(starts))} << i;
    }
    return found;
}

[[gnu::target("avx2")]] void classifyWordsAvx2(const char* at, std::size_t words, std::uint64_t* lineBytes,
                                               std::uint64_t* wordStarts, WordRows rows) {
    const Avx2Tables tables = avx2Tables(rows);
    for (std::size_t w = 0; w < words; ++w) {
        const BlockWord found = blockWordAvx2(at + w * wordBytes, tables);
        lineBytes[w] = found.lineBytes;
        wordStarts[w] = found.wordStarts;
    }
}

[[gnu::target("avx2")]] BlockWord classifyWordAvx2(const char* at, WordRows rows) {
    return blockWordAvx2(at, avx2Tables(rows));
}

#endif

Form bestForm() {
    if (processorHas(Form::Avx2)) return Form::Avx2;
    if (processorHas(Form::Sse2)) return Form::Sse2;
    return Form::Scalar;
}

// Chosen once, by what the processor running the program has.
const Form chosenForm = bestForm();

}  // namespace

bool processorHas(Form form) {
    switch (form) {
        case Form::Best:
        case Form::Scalar: return true;
#if defined(RENUMBER_SSE2)
        case Form::Sse2: return true;
#endif
#if defined(RENUMBER_AVX2)
        case Form::Avx2:
            // May run before the constructors that would otherwise have set up the answers.
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2");
#endif
        default: return false;
    }
}

void classifyWords(Form form, const char* at, std::size_t words, std::uint64_t* lineBytes, std::uint64_t* wordStarts,
                   WordRows rows) {
    switch (form == Form::Best ? chosenForm : form) {
#if defined(RENUMBER_AVX2)
        case Form::Avx2: return classifyWordsAvx2(at, words, lineBytes, wordStarts, rows);
#endif
#if defined(RENUMBER_SSE2)
        case Form::Sse2: return classifyWordsWith<blockWordSse2>(at, words, lineBytes, wordStarts, rows);
#endif
        default: return classifyWordsWith<scalar::blockWord>(at, words, lineBytes, wordStarts, rows);
    }
}

BlockWord classifyWord(Form form, const char* at, WordRows rows) {
    switch (form == Form::Best ? chosenForm : form) {
#if defined(RENUMBER_AVX2)
        case Form::Avx2: return classifyWordAvx2(at, rows);
#endif
#if defined(RENUMBER_SSE2)
        case Form::Sse2: return blockWordSse2(at, rows);
#endif
        default: return scalar::blockWord(at, rows);
    }
}

}  // namespace renumber::byte_classes
