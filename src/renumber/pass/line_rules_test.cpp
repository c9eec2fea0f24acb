#include "renumber/pass/line_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "renumber/pass/statement_keywords.h"
#include "support/old_numbers.h"
#include "support/plain_pass.h"
#include "support/reminder_sets.h"

namespace renumber {
namespace {

using namespace line_rules;

// A line where the rules may read past it, as both routes give it to them: followed by
// `after` (the bytes that come next in a block) and then by zeros.
struct Placed {
    explicit Placed(std::string_view line, std::string_view after = "") : bytes(line), length(line.size()) {
        bytes += after;
        bytes.append(reach, '\0');
    }
    const char* data() const { return bytes.data(); }
    std::string bytes;
    std::size_t length;
};

TEST(LineRules, CommentLinesStartWithAMarkOrABlankAndAMark) {
    const struct {
        const char* line;
        bool comment;
    } cases[] = {
        {"*", true},         {";", true},          {"* uses RMULT", true}, {" *", true},   {" ;FUNCTION", true},
        {";x", true},        {"  *", false},       {"10 * X", false},      {"X*", false},  {" ", false},
        {"\t*", false},      {"10 GENERATE", false}, {" 10", false},       {"**", true},   {" * ", true},
    };
    for (const auto& c : cases) {
        // What follows the line's end byte in the block must not count.
        const Placed placed(c.line, "\r*;");
        EXPECT_EQ(isCommentLine(byte_classes::lineStart(placed.data())), c.comment) << "'" << c.line << "'";
    }
}

TEST(LineRules, TheOldNumberIsDigitsAndPointsWithSingleBlanksAndOneMore) {
    for (const testing::OldNumberCase& c : testing::oldNumberCases) {
        // The line's end byte ends a number that is the whole line, however it goes on after.
        const Placed placed(c.line, "\r\n12");
        EXPECT_EQ(oldNumberLength(placed.data(), byte_classes::lineStart(placed.data())), c.oldNumber)
            << "'" << c.line << "'";
        EXPECT_EQ(testing::plainOldNumberLength(c.line), c.oldNumber) << "'" << c.line << "'";
    }
    // A number that is a whole line of 40 digits, ended by the padding.
    const std::string digits(40, '7');
    const Placed padded(digits);
    EXPECT_EQ(oldNumberLength(padded.data(), byte_classes::lineStart(padded.data())), 40u);
}

bool holdsKeywordPlainly(std::string_view line) {
    for (std::string_view keyword : StatementKeywords) {
        if (line.find(keyword) != std::string_view::npos) return true;
    }
    return false;
}

bool holdsKeyword(std::string_view line, std::string_view after = "ND") {
    const Placed placed(line, after);
    return holdsStatementKeyword(placed.data(), placed.length);
}

TEST(LineRules, AStatementKeywordAnywhereIsFoundByteForByte) {
    const struct {
        const char* line;
        bool holds;
    } cases[] = {
        {"SPEND", true},  {"xxANITRACE", true}, {"a;b", true},    {"ADVANC ADVANCE", true}, {"ADVANC", false},
        {"generate", false}, {"0,0/.5,1.2", false}, {"", false}, {"EN", false}, {"1,2*3", true}, {"E", false},
        // Past the first two words, and within a word.
        {"BACK TRAN TABLE M1", true}, {"AWAY NEXT XSEIZE", true}, {"AB CD EF GH", false}, {"AWAY, NEXT, BAY", false},
    };
    for (const auto& c : cases) {
        // "ND" after the line would complete "END" and "EN" + "D...": the line's end counts.
        EXPECT_EQ(holdsKeyword(c.line), c.holds) << "'" << c.line << "'";
    }
}

TEST(LineRules, AKeywordInTheBytesAfterTheLineCountsForNothing) {
    for (const char* line : {"AB", "AB CD", "1,2", "NEXT", ".5,.69/.6,.915"}) {
        for (std::size_t gap = 0; gap + 5 < reach; ++gap) {
            const std::string after = std::string(gap, 'x') + "SEIZE";
            EXPECT_FALSE(holdsKeyword(line, after)) << "'" << line << "' with SEIZE " << gap << " bytes after it";
        }
    }
}

TEST(LineRules, EveryKeywordIsFoundAtEveryPlaceAndNoShorterPieceOfIt) {
    for (std::string_view keyword : StatementKeywords) {
        for (std::size_t before = 0; before < 140; before += before < 20 ? 1 : 13) {
            const std::string line = std::string(before, '1') + std::string(keyword) + ",2";
            EXPECT_TRUE(holdsKeyword(line)) << line;
            // All but its last byte is no keyword, unless a shorter one is left in it.
            const std::string cut = std::string(before, '1') + std::string(keyword.substr(0, keyword.size() - 1));
            EXPECT_EQ(holdsKeyword(cut, keyword.substr(keyword.size() - 1)), holdsKeywordPlainly(cut)) << cut;
        }
    }
}

TEST(LineRules, KeywordSearchAgreesWithAPlainSearchOnLinesMadeOfKeywordPieces) {
    std::mt19937 random(11);
    const std::string pieces[] = {"GENER", "ATE", "EN", "D", "SE", "IZE", "FUNC", "TION", "0,0/.5", " ", "generate",
                                  "AVAIL", "FAV", "UNTRAC", "E", "MICROWIN", "DOW", "TABL", "Q", "ANITRAC", "X"};
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const int count = static_cast<int>(random() % 24);
        for (int j = 0; j < count; ++j) line += pieces[random() % std::size(pieces)];
        if (random() % 50 == 0) line += random() % 2 == 0 ? ";" : "*";
        ASSERT_EQ(holdsKeyword(line), holdsKeywordPlainly(line)) << line;
    }
}

// Whether a keyword other than ";" and "*" begins at `at` of `line`, by comparing each.
bool keywordBeginsPlainly(std::string_view line, std::size_t at) {
    for (std::string_view keyword : StatementKeywords) {
        if (keyword.size() > 1 && line.substr(at, keyword.size()) == keyword) return true;
    }
    return false;
}

TEST(LineRules, AKeywordIsToldAtAPlaceExactlyWhereOneBegins) {
    // Lines of pieces of keywords, and keywords that share their first letters.
    std::vector<std::string> pieces;
    for (std::string_view keyword : StatementKeywords) {
        for (std::size_t size = 1; size <= keyword.size(); ++size) pieces.emplace_back(keyword.substr(0, size));
    }
    for (const char* other : {" ", ",", "1", "x", "SAVA", "RESU", "TRAC", "EQ", "DO"}) pieces.emplace_back(other);
    std::mt19937 random(5);
    for (int i = 0; i < 3000; ++i) {
        std::string line;
        const int count = 1 + static_cast<int>(random() % 8);
        for (int j = 0; j < count; ++j) line += pieces[random() % pieces.size()];
        // What follows the line in the block never counts.
        const Placed placed(line, pieces[random() % pieces.size()]);
        for (std::size_t at = 0; at < line.size(); ++at) {
            ASSERT_EQ(statementKeywordAt(placed.data(), placed.length, at), keywordBeginsPlainly(line, at))
                << "'" << line << "' at " << at;
        }
    }
}

TEST(LineRules, ADataLineLosesOneLeadingBlank) {
    EXPECT_EQ(dataLineSkip(" 0,0/1,1"), 1u);
    EXPECT_EQ(dataLineSkip("  .7,3"), 1u);
    EXPECT_EQ(dataLineSkip("0,0/1,1"), 0u);
    EXPECT_EQ(dataLineSkip("\t1,2"), 0u);
}

}  // namespace
}  // namespace renumber
