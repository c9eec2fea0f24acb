#include "renumber/pass/byte_classes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "renumber/pass/reminder_words.h"

namespace renumber {
namespace {

using namespace byte_classes;

#if defined(RENUMBER_SSE2)
// Bytes of every class the classifier tells apart, often, among any others: digits, points,
// blanks, the marks, upper-case letters and their neighbours, the line bytes and the bytes that
// share a half with one, the first two of each reminder word.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::string interesting{'0', '9', '/', ':', '.', ' ', '*', ';', 'A', 'Z', '@', '[', 'N', 'R', 13, 10, 0, 26, 16, 29};
    for (const ReminderWord& reminder : reminderWords) interesting += reminder.word.substr(0, 2);
    std::mt19937 random(seed);
    std::string bytes(size, ' ');
    for (char& byte : bytes) {
        byte = random() % 3 == 0 ? static_cast<char>(random() % 256) : interesting[random() % interesting.size()];
    }
    return bytes;
}
#endif

// Each vector form against the scalar one, which is the definition, at every offset of many
// random stretches.
TEST(ByteClasses, TheVectorFormsGiveWhatTheScalarFormGives) {
#if defined(RENUMBER_SSE2)
    for (unsigned seed = 0; seed < 200; ++seed) {
        const std::string bytes = randomBytes(200, seed);
        for (std::size_t at = 0; at + 65 <= bytes.size(); at += 7) {
            const char* p = bytes.data() + at;
            const LineStart vector = sse2::lineStart(p);
            const LineStart plain = scalar::lineStart(p);
            ASSERT_EQ(vector.digits, plain.digits);
            ASSERT_EQ(vector.blanks, plain.blanks);
            ASSERT_EQ(vector.marks, plain.marks);
            ASSERT_EQ(sse2::keywordPlaces(p).singles, scalar::keywordPlaces(p).singles);
            ASSERT_EQ(sse2::keywordPlaces(p).pairs, scalar::keywordPlaces(p).pairs);
            ASSERT_EQ(sse2::keywordBytes(p), scalar::keywordBytes(p));
            ASSERT_EQ(sse2::capitals(p), scalar::capitals(p));
            ASSERT_EQ(sse2::placesOf(p, '.'), scalar::placesOf(p, '.'));
            ASSERT_EQ(sse2::pairPlacesOf(p, 'R', 'N'), scalar::pairPlacesOf(p, 'R', 'N'));
            ASSERT_EQ(sse2::placesOf<16>(p, '.'), scalar::placesOf<16>(p, '.'));
            ASSERT_EQ(sse2::pairPlacesOf<16>(p, 'R', 'N'), scalar::pairPlacesOf<16>(p, 'R', 'N'));
            for (const Form form : {Form::Sse2, Form::Avx2}) {
                if (!processorHas(form)) continue;
                for (WordRows rows = 0; rows <= allWordRows; ++rows) {
                    const BlockWord vector = classifyWord(form, p, rows);
                    const BlockWord plain = scalar::blockWord(p, rows);
                    ASSERT_EQ(vector.lineBytes, plain.lineBytes) << static_cast<int>(form) << " rows " << rows;
                    ASSERT_EQ(vector.wordStarts, plain.wordStarts) << static_cast<int>(form) << " rows " << rows;
                }
            }
        }
    }
#else
    GTEST_SKIP() << "a portable build has only the scalar form";
#endif
}

// What a portable build is for: the scalar forms run everywhere, the block scan's too.
TEST(ByteClasses, APortableBuildRunsTheScalarFormsOnly) {
#if defined(RENUMBER_PORTABLE)
    EXPECT_FALSE(processorHas(Form::Sse2));
    EXPECT_FALSE(processorHas(Form::Avx2));
#if defined(RENUMBER_SSE2)
    ADD_FAILURE() << "the SSE2 forms are built";
#endif
#else
    GTEST_SKIP() << "not a portable build";
#endif
}

// The scalar form against the classes as the rules name them.
TEST(ByteClasses, TheScalarFormMarksEachClass) {
    const std::string bytes = "12.5 *;AB c" + std::string(1, 13) + "RN" + std::string(48, 'x') + "RMQ";
    const LineStart start = scalar::lineStart(bytes.data());
    EXPECT_EQ(start.digits, 0b1111u);
    EXPECT_EQ(start.blanks, (1u << 4) | (1u << 9));
    EXPECT_EQ(start.marks, (1u << 5) | (1u << 6));
    const KeywordPlaces keywords = scalar::keywordPlaces(bytes.data());
    EXPECT_EQ(keywords.singles, (1u << 5) | (1u << 6));
    // "AB", "RN", "RM" and "MQ", the last over the edge.
    EXPECT_EQ(keywords.pairs, (1u << 7) | (1u << 12) | (std::uint64_t{3} << 62));
    EXPECT_EQ(scalar::keywordBytes(bytes.data()) & 0x3FFF, (0b11u << 5) | (0b11u << 7) | (0b11u << 12));
    EXPECT_EQ(scalar::capitals(bytes.data()) & 0x3FFF, (0b11u << 7) | (0b11u << 12));
    EXPECT_EQ(scalar::placesOf(bytes.data(), '.'), 1u << 2);
    EXPECT_EQ(scalar::pairPlacesOf(bytes.data(), 'R', 'N'), 1u << 12);
    // Sixteen places see the "RN" at 12 and the first two of the 48 "x" from 14, no more.
    EXPECT_EQ(scalar::pairPlacesOf<16>(bytes.data(), 'R', 'N'), 1u << 12);
    EXPECT_EQ(scalar::placesOf<16>(bytes.data(), 'x'), 0xC000u);
    const BlockWord word = scalar::blockWord(bytes.data());
    EXPECT_EQ(word.lineBytes, 1u << 11);
    EXPECT_EQ(word.wordStarts, std::uint64_t{1} << 62);  // "RM", the first bytes of "RMULT"
}

// A scan marks the words of the rows it is asked for, and no others.
TEST(ByteClasses, TheScanMarksTheWordsOfTheRowsAskedFor) {
    // Each word's first two bytes at a place of its own: 8 apart, from 1.
    std::string bytes(65, 'x');
    for (std::size_t row = 0; row < reminderCount; ++row) bytes.replace(1 + 8 * row, 2, reminderWords[row].word.substr(0, 2));
    for (WordRows rows = 0; rows <= allWordRows; ++rows) {
        std::uint64_t expected = 0;
        for (std::size_t row = 0; row < reminderCount; ++row) {
            if (((rows >> row) & 1u) != 0) expected |= std::uint64_t{1} << (1 + 8 * row);
        }
        EXPECT_EQ(scalar::blockWord(bytes.data(), rows).wordStarts, expected) << "rows " << rows;
        for (const Form form : {Form::Scalar, Form::Sse2, Form::Avx2}) {
            if (!processorHas(form)) continue;
            EXPECT_EQ(classifyWord(form, bytes.data(), rows).wordStarts, expected) << "rows " << rows;
        }
    }
}

}  // namespace
}  // namespace renumber
