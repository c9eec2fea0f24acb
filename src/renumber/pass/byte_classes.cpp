#include "renumber/pass/byte_classes.h"

#include <array>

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

constexpr bool beginsReminderWord(unsigned char first, unsigned char second) {
    bool found = false;
    for (const ReminderWord& reminder : reminderWords) {
        found |= first == static_cast<unsigned char>(reminder.word[0]) &&
                 second == static_cast<unsigned char>(reminder.word[1]);
    }
    return found;
}

}  // namespace

BlockWord scalar::blockWord(const char* at) {
    BlockWord found{0, 0};
    for (std::size_t i = 0; i < wordBytes; ++i) {
        const auto byte = static_cast<unsigned char>(at[i]);
        found.lineBytes |= std::uint64_t{isLineByte(byte)} << i;
        found.wordStarts |= std::uint64_t{beginsReminderWord(byte, static_cast<unsigned char>(at[i + 1]))} << i;
    }
    return found;
}

namespace {

template <BlockWord (*classify)(const char*)>
void classifyWordsWith(const char* at, std::size_t words, std::uint64_t* lineBytes, std::uint64_t* wordStarts) {
    for (std::size_t w = 0; w < words; ++w) {
        const BlockWord found = classify(at + w * wordBytes);
        lineBytes[w] = found.lineBytes;
        wordStarts[w] = found.wordStarts;
    }
}

#if defined(RENUMBER_SSE2)

// Sixteen bytes at a time, each class compared byte value by byte value.
[[gnu::always_inline]] inline BlockWord blockWordSse2(const char* at) {
    BlockWord found{0, 0};
    for (std::size_t i = 0; i < wordBytes; i += 16) {
        const __m128i a = sse2::load(at + i);
        const __m128i b = sse2::load(at + i + 1);
        __m128i ends = _mm_setzero_si128();
        for (const char lineByte : lineBytes) ends = _mm_or_si128(ends, sse2::equal(a, lineByte));
        __m128i starts = _mm_setzero_si128();
        for (const ReminderWord& reminder : reminderWords) {
            starts = _mm_or_si128(starts, _mm_and_si128(sse2::equal(a, reminder.word[0]), sse2::equal(b, reminder.word[1])));
        }
        found.lineBytes |= sse2::maskOf(ends) << i;
        found.wordStarts |= sse2::maskOf(starts) << i;
    }
    return found;
}

#endif

#if defined(RENUMBER_AVX2)

// Thirty-two bytes at a time where the processor has the instructions for it. A byte's
// classes are looked up by its two halves, each in a table of sixteen by a byte shuffle, and
// the two answers anded: a class bit for each reminder word's first byte (and, apart, its
// second), and one for each high half among the line bytes. A byte has the class exactly when
// both of its halves do.
struct NibbleTables {
    std::array<char, 16> low{};
    std::array<char, 16> high{};
    constexpr void add(unsigned char byte, unsigned bit) {
        low[byte & 15u] = static_cast<char>(low[byte & 15u] | (1u << bit));
        high[byte >> 4] = static_cast<char>(high[byte >> 4] | (1u << bit));
    }
};

constexpr NibbleTables lineByteTables = [] {
    NibbleTables tables;
    // One bit for each high half: two line bytes that share it share the bit.
    std::array<int, 16> bitOfHigh{};
    bitOfHigh.fill(-1);
    unsigned bits = 0;
    for (const char lineByte : lineBytes) {
        const auto byte = static_cast<unsigned char>(lineByte);
        if (bitOfHigh[byte >> 4] < 0) bitOfHigh[byte >> 4] = static_cast<int>(bits++);
        tables.add(byte, static_cast<unsigned>(bitOfHigh[byte >> 4]));
    }
    return tables;
}();

// A line byte's class bit stands for its high half, so a byte whose halves both hold bits of
// the line bytes must be one of them: no false byte shares a bit of both halves.
constexpr bool lineByteTablesAreExact() {
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool looked = (lineByteTables.low[byte & 15u] & lineByteTables.high[byte >> 4]) != 0;
        if (looked != isLineByte(static_cast<unsigned char>(byte))) return false;
    }
    return true;
}
static_assert(lineByteTablesAreExact());

static_assert(reminderCount <= 8, "a class bit for each reminder word in a byte");
constexpr NibbleTables firstByteTables = [] {
    NibbleTables tables;
    for (std::size_t row = 0; row < reminderCount; ++row) tables.add(static_cast<unsigned char>(reminderWords[row].word[0]), static_cast<unsigned>(row));
    return tables;
}();
constexpr NibbleTables secondByteTables = [] {
    NibbleTables tables;
    for (std::size_t row = 0; row < reminderCount; ++row) tables.add(static_cast<unsigned char>(reminderWords[row].word[1]), static_cast<unsigned>(row));
    return tables;
}();

[[gnu::target("avx2")]] inline __m256i tableOf(const std::array<char, 16>& table) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

struct Avx2Tables {
    __m256i lineLow, lineHigh, firstLow, firstHigh, secondLow, secondHigh, lowHalf;
};

[[gnu::target("avx2")]] inline Avx2Tables avx2Tables() {
    return {tableOf(lineByteTables.low),   tableOf(lineByteTables.high),   tableOf(firstByteTables.low),
            tableOf(firstByteTables.high), tableOf(secondByteTables.low), tableOf(secondByteTables.high),
            _mm256_set1_epi8(15)};
}

[[gnu::target("avx2")]] inline __m256i classesOf(__m256i low, __m256i high, __m256i lowTable, __m256i highTable) {
    return _mm256_and_si256(_mm256_shuffle_epi8(lowTable, low), _mm256_shuffle_epi8(highTable, high));
}

[[gnu::target("avx2")]] inline BlockWord blockWordAvx2(const char* at, const Avx2Tables& t) {
    BlockWord found{0, 0};
    const __m256i zero = _mm256_setzero_si256();
    for (std::size_t i = 0; i < wordBytes; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i + 1));
        const __m256i aLow = _mm256_and_si256(a, t.lowHalf);
        const __m256i aHigh = _mm256_and_si256(_mm256_srli_epi16(a, 4), t.lowHalf);
        const __m256i bLow = _mm256_and_si256(b, t.lowHalf);
        const __m256i bHigh = _mm256_and_si256(_mm256_srli_epi16(b, 4), t.lowHalf);
        const __m256i ends = classesOf(aLow, aHigh, t.lineLow, t.lineHigh);
        const __m256i starts = _mm256_and_si256(classesOf(aLow, aHigh, t.firstLow, t.firstHigh),
                                                classesOf(bLow, bHigh, t.secondLow, t.secondHigh));
        // The bytes with no class bit, inverted.
        const auto noEnd = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(ends, zero)));
        const auto noStart = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(starts, zero)));
        found.lineBytes |= std::uint64_t{~noEnd} << i;
        found.wordStarts |= std::uint64_t{~noStart} << i;
    }
    return found;
}

[[gnu::target("avx2")]] void classifyWordsAvx2(const char* at, std::size_t words, std::uint64_t* lineBytes,
                                               std::uint64_t* wordStarts) {
    const Avx2Tables tables = avx2Tables();
    for (std::size_t w = 0; w < words; ++w) {
        const BlockWord found = blockWordAvx2(at + w * wordBytes, tables);
        lineBytes[w] = found.lineBytes;
        wordStarts[w] = found.wordStarts;
    }
}

[[gnu::target("avx2")]] BlockWord classifyWordAvx2(const char* at) {
    return blockWordAvx2(at, avx2Tables());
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

#if defined(RENUMBER_SSE2)
BlockWord sse2::blockWord(const char* at) {
    return blockWordSse2(at);
}
#endif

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

void classifyWords(Form form, const char* at, std::size_t words, std::uint64_t* lineBytes, std::uint64_t* wordStarts) {
    switch (form == Form::Best ? chosenForm : form) {
#if defined(RENUMBER_AVX2)
        case Form::Avx2: return classifyWordsAvx2(at, words, lineBytes, wordStarts);
#endif
#if defined(RENUMBER_SSE2)
        case Form::Sse2: return classifyWordsWith<blockWordSse2>(at, words, lineBytes, wordStarts);
#endif
        default: return classifyWordsWith<scalar::blockWord>(at, words, lineBytes, wordStarts);
    }
}

BlockWord classifyWord(Form form, const char* at) {
    switch (form == Form::Best ? chosenForm : form) {
#if defined(RENUMBER_AVX2)
        case Form::Avx2: return classifyWordAvx2(at);
#endif
#if defined(RENUMBER_SSE2)
        case Form::Sse2: return blockWordSse2(at);
#endif
        default: return scalar::blockWord(at);
    }
}

}  // namespace renumber::byte_classes
