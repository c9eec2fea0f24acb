#include "renumber/pass/byte_classes.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "renumber/pass/line_rules.h"
#include "renumber/pass/reminder_words.h"
#include "support/reminder_sets.h"

namespace renumber {
namespace {

using namespace byte_classes;


// Sets of openings the scan is asked for: none, the program's, FUNCTION's alone, the scratch
// table's, and more than the scans of a few openings are made for.
std::vector<Openings> openingSets() {
    Openings many;
    for (char c = 'A'; c <= 'Z'; ++c) many.add(c, static_cast<char>('Z' - (c - 'A')));
    return {Openings{}, line_rules::openingsOf(line_rules::allRows<>),
            line_rules::openingsOf(line_rules::Rows{1} << line_rules::functionRow),
            line_rules::openingsOf<scratchReminderWords>(line_rules::allRows<scratchReminderWords>), many};
}

// Bytes of every class the classifier tells apart, often, among any others: digits, points,
// blanks, the marks, capitals and their neighbours, the line bytes and bytes near them, the
// openings of the words of both tables.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::string interesting{'0', '9', '/', ':', '.', ' ', '*', ';', 'A', 'Z', '@', '[', 'N', 'R', 13, 10, 0, 26, 16, 29};
    const auto addOpening = [&](const ReminderWord& reminder) {
        interesting.push_back(reminder.word[0]);
        interesting.push_back(reminder.word[1]);
    };
    for (const ReminderWord& reminder : reminderWords) addOpening(reminder);
    for (const ReminderWord& reminder : scratchReminderWords) addOpening(reminder);
    std::mt19937 random(seed);
    std::string bytes(size, ' ');
    for (char& byte : bytes) {
        byte = random() % 3 == 0 ? static_cast<char>(random() % 256) : interesting[random() % interesting.size()];
    }
    return bytes;
}

// The line questions in the form the build answers them in, against the scalar one, which is
// the definition, at every offset of many random stretches.
TEST(ByteClasses, TheLineQuestionsAreAnsweredAsTheScalarFormAnswersThem) {
    const std::vector<Openings> sets = openingSets();
    for (unsigned seed = 0; seed < 200; ++seed) {
        const std::string bytes = randomBytes(200, seed);
        for (std::size_t at = 0; at + 65 <= bytes.size(); at += 7) {
            const char* p = bytes.data() + at;
            const LineStart vector = baseline::lineStart(p);
            const LineStart plain = scalar::lineStart(p);
            ASSERT_EQ(vector.digits, plain.digits);
            ASSERT_EQ(vector.blanks, plain.blanks);
            ASSERT_EQ(vector.marks, plain.marks);
            ASSERT_EQ(baseline::keywordPlaces(p).singles, scalar::keywordPlaces(p).singles);
            ASSERT_EQ(baseline::keywordPlaces(p).pairs, scalar::keywordPlaces(p).pairs);
            ASSERT_EQ(baseline::keywordBytes(p), scalar::keywordBytes(p));
            ASSERT_EQ(baseline::capitals(p), scalar::capitals(p));
            ASSERT_EQ(baseline::placesOf(p, '.'), scalar::placesOf(p, '.'));
            ASSERT_EQ(baseline::pairPlacesOf(p, 'R', 'N'), scalar::pairPlacesOf(p, 'R', 'N'));
            ASSERT_EQ(baseline::placesOf<16>(p, '.'), scalar::placesOf<16>(p, '.'));
            ASSERT_EQ(baseline::pairPlacesOf<16>(p, 'R', 'N'), scalar::pairPlacesOf<16>(p, 'R', 'N'));
            for (const Openings& openings : sets) {
                ASSERT_EQ(baseline::candidatesOf(p, openings), scalar::candidatesOf(p, openings));
            }
        }
    }
}

// Every form of the scan of windows that the processor has, on every set of openings, the
// scratch table's among them, against the scalar form.
TEST(ByteClasses, EveryFormOfTheScanMarksWhatTheScalarFormMarks) {
    const std::vector<Openings> sets = openingSets();
    for (unsigned seed = 0; seed < 40; ++seed) {
        const std::string bytes = randomBytes(64 * 9 + 1, seed);
        for (const Openings& openings : sets) {
            std::uint64_t plainLines[9], plainCandidates[9];
            classifyWindows(Form::Scalar, bytes.data(), 9, plainLines, plainCandidates, openings);
            for (const Form form : byte_vectors::allForms) {
                if (!processorHas(form)) continue;
                std::uint64_t lines[9], candidates[9];
                classifyWindows(form, bytes.data(), 9, lines, candidates, openings);
                for (std::size_t w = 0; w < 9; ++w) {
                    ASSERT_EQ(lines[w], plainLines[w]) << "form " << static_cast<int>(form) << " window " << w;
                    ASSERT_EQ(candidates[w], plainCandidates[w])
                        << "form " << static_cast<int>(form) << " window " << w << ", " << openings.count << " openings";
                }
            }
            std::uint64_t lines[9], candidates[9];
            classifyWindows(bytes.data(), 9, lines, candidates, openings);
            ASSERT_EQ(std::vector(lines, lines + 9), std::vector(plainLines, plainLines + 9)) << "the chosen form";
            ASSERT_EQ(std::vector(candidates, candidates + 9), std::vector(plainCandidates, plainCandidates + 9));
        }
    }
}

// What a portable build is for: the scalar forms run everywhere, the block scan's too.
TEST(ByteClasses, APortableBuildRunsTheScalarFormsOnly) {
#if defined(RENUMBER_PORTABLE)
    EXPECT_FALSE(processorHas(Form::Sse2));
    EXPECT_FALSE(processorHas(Form::Avx2));
    EXPECT_EQ(byte_vectors::chosenForm(), Form::Scalar);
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
    // "RM", the opening of RMULT, over the edge; "RN" opens no reminder word.
    std::uint64_t lines = 0, candidates = 0;
    classifyWindows(Form::Scalar, bytes.data(), 1, &lines, &candidates, line_rules::openingsOf(line_rules::allRows<>));
    EXPECT_EQ(lines, 1u << 11);
    EXPECT_EQ(candidates, std::uint64_t{1} << 62);
}

// The openings of a table, each once: TRANSFER and TRACE share theirs, TABLE has its own.
TEST(ByteClasses, OpeningsAreTakenOnce) {
    const Openings openings = line_rules::openingsOf<scratchReminderWords>(line_rules::allRows<scratchReminderWords>);
    ASSERT_EQ(openings.count, 6u);
    EXPECT_EQ(std::string(openings.first.data(), 6), "TTMLGR");
    EXPECT_EQ(std::string(openings.second.data(), 6), "RASIAM");
}

}  // namespace
}  // namespace renumber
