/*
 * Holds the fast keyword searches to the answers of a plain substring search over the same keyword
 * list. One test places each keyword at twenty offsets, whole and cut short; the other compares
 * the searches on random lines made of keywords' pieces, where near misses are common.
 */
#include "renumber/pass/keyword_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "renumber/pass/line_step.h"
#include "renumber/pass/statement_keywords.h"

namespace renumber {
namespace {

// The reference answer: one substring search per keyword, with no windows, masks or reads past the
// line.
bool holdsKeywordPlainly(std::string_view line) {
    for (std::string_view keyword : StatementKeywords) {
        if (line.find(keyword) != std::string_view::npos) return true;
    }
    return false;
}

TEST(KeywordSearch, FindsEveryKeywordAnywhereAndNothingElse) {
    for (std::string_view keyword : StatementKeywords) {
        // Offsets 0 to 19 carry the keyword's start across the 8 and 16 byte boundaries.
        for (std::size_t before = 0; before < 20; ++before) {
            const std::string line = std::string(before, '1') + std::string(keyword) + ",2";
            EXPECT_TRUE(holdsKeywordQuickly(line)) << line;
            // All but its last byte is no keyword, unless a shorter one is left in it.
            const std::string cut = std::string(before, '1') + std::string(keyword.substr(0, keyword.size() - 1));
            EXPECT_EQ(holdsKeywordQuickly(cut), holdsKeywordPlainly(cut)) << cut;
        }
    }
}

TEST(KeywordSearch, AgreesWithAPlainSearchOnLinesMadeOfKeywordPieces) {
    // A fixed seed, reduced with % alone, gives the same lines on each run, so a failure can be
    // repeated.
    std::mt19937 random(11);
    const std::string pieces[] = {"GENER", "ATE", "EN", "D", "SE", "IZE", "FUNC", "TION", "0,0/.5", " ", "generate",
                                  "AVAIL", "FAV", "UNTRAC", "E", "MICROWIN", "DOW", "TABL", "Q", "ANITRAC", "X"};
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        // A count of 0 leaves the line empty, which must hold no keyword.
        const int count = static_cast<int>(random() % 8);
        for (int j = 0; j < count; ++j) line += pieces[random() % std::size(pieces)];
        if (random() % 50 == 0) line += random() % 2 == 0 ? ";" : "*";
        ASSERT_EQ(holdsKeywordQuickly(line), holdsKeywordPlainly(line)) << line;
        ASSERT_EQ(holdsStatementKeyword(line), holdsKeywordPlainly(line)) << line;
        if (line.size() < 64) {
            // In place, with bytes that could complete a keyword right after the line.
            std::string roomy = line + "ND" + std::string(96, 'S');
            // Only the line's own length is passed, so a line ending in "E" must not be taken for
            // one holding "END".
            ASSERT_EQ(holdsKeywordInPlace(roomy.data(), line.size()), holdsKeywordPlainly(line)) << line;
        }
    }
}

}  // namespace
}  // namespace renumber
