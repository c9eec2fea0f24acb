#include "renumber/pass/warning_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace renumber {
namespace {

using namespace warning_rules;

TEST(WarningRules, WordsArePartedByBlanksAndTabs) {
    EXPECT_EQ(wordFrom("  TIM FUNCTION"), "TIM");
    EXPECT_EQ(wordFrom("TIM\tFUNCTION", 3), "FUNCTION");
    EXPECT_EQ(wordFrom("TIM ", 3), "");
    EXPECT_EQ(wordFrom("", 0), "");
    EXPECT_EQ(wordFrom("X", 5), "");
}

// Each rule once where it holds and once where a near case stays silent.
TEST(WarningRules, ANameKeywordFirstInTheRest) {
    const struct {
        const char* rest;
        const char* keyword;
    } cases[] = {
        {"FUNCTION P3,E2", "FUNCTION"},   {"VARIABLE X1+5", "VARIABLE"}, {"FVARIABLE (P1+3)/2", "FVARIABLE"},
        {"BVARIABLE F$A", "BVARIABLE"},   {"TABLE M1,0,10,20", "TABLE"}, {"QTABLE Q1,0,1,5", "QTABLE"},
        {"MATRIX MX,3,3", "MATRIX"},      {"EQU 5", "EQU"},              {"FUNCTION", "FUNCTION"},
        {"FUNCTION\tRN1,C5", "FUNCTION"},
        // After blanks the label field was empty in the old model as well.
        {" FUNCTION RN1,C5", ""},         {"\tFUNCTION RN1,C5", ""},
        // A label first, another keyword, a longer word, another case: the statement has its name.
        {"TIM FUNCTION RN1,C5", ""},      {"TABULATE TRAN", ""},         {"TABLES X", ""},
        {"EQUAL 5", ""},                  {"function rn1,c3", ""},       {"SEIZE CLERK", ""},
        {"", ""},                         {"FUNCTION,X", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(namedKeywordFirst(c.rest), c.keyword) << "'" << c.rest << "'";
}

TEST(WarningRules, TheGroupsOfAnOldNumber) {
    const struct {
        const char* number;
        std::size_t groups;
    } cases[] = {
        {"10 20 ", 2}, {"100 1 ", 2}, {"1 2 3 4 ", 4}, {"10 20", 2},
        {"10  ", 1},   {"10 ", 1},    {"1.2.3 ", 1},   {".5 ", 1},   {"10", 1}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(numberGroups(c.number), c.groups) << "'" << c.number << "'";
    EXPECT_EQ(shownNumber("100 1 "), "100 1");
    EXPECT_EQ(shownNumber("10  "), "10");
    EXPECT_EQ(shownNumber("7"), "7");
}

TEST(WarningRules, AKeywordInOtherCaseAmongTheFirstTwoWords) {
    const struct {
        const char* words;
        const char* found;
    } cases[] = {
        {"tim function rn1,c3", "function"}, {"seize clerk", "seize"},   {"Seize CLERK", "Seize"},
        {"TIM function RN1,C3", "function"}, {"  generate 5", "generate"}, {"X\tTransfer .5,A,B", "Transfer"},
        {"end", "end"},
        // Capitals; a label in other case before a keyword in capitals, or after one; a word
        // that only begins like a keyword; a keyword in other case from the third word on.
        {"TIM FUNCTION RN1,C3", ""},         {"Start GENERATE 5", ""},   {"QUEUE queue", ""},
        {"seizes clerk", ""},                {"X Y seize", ""},          {"0,0/.5,.7/1,3", ""},
        {"", ""},                            {"endless", ""},           {"; function", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(keywordInOtherCase(c.words), c.found) << "'" << c.words << "'";
}

TEST(WarningRules, DataLinesThatHoldAKeyword) {
    const struct {
        const char* line;
        bool data;
    } cases[] = {
        {" 0,0/.5,.7/1,3 ; cumulative", true}, {" 1,SEIZE1/2,SEIZE2", true}, {"0/1 SEIZE", true},
        {"SEIZE CLERK", false},                {"TIM FUNCTION RN1,C3", false}, {"10 SEIZE 1,2", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(looksLikeData(c.line), c.data) << "'" << c.line << "'";
}

TEST(WarningRules, TheKeywordThatEndedTheData) {
    EXPECT_EQ(firstKeywordIn(" 0,0/.5,.7/1,3 ; cumulative"), ";");
    EXPECT_EQ(firstKeywordIn(" 1,SEIZE1/2,SEIZE2"), "SEIZE");
    EXPECT_EQ(firstKeywordIn("1,SAVEVALUE3"), "SAVEVALUE");
    EXPECT_EQ(firstKeywordIn("1,2/3,4"), "");
}

TEST(WarningRules, LinesOfBlanksOnly) {
    const struct {
        const char* line;
        bool blanks;
    } cases[] = {
        {" ", true}, {"   ", true}, {"\t", true}, {" \t ", true},
        {"", false}, {" X", false}, {"  *", false}, {"10 ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(blanksOnly(c.line), c.blanks) << "'" << c.line << "'";
}

TEST(WarningRules, ACommentMarkAfterATabOrTwoBlanks) {
    const struct {
        const char* line;
        const char* space;
    } cases[] = {
        {"  *", "  "},       {"   ; remark", "   "}, {"\t* remark", "\t"}, {" \t;", " \t"},
        {" *", ""},          {"*", ""},             {"  X *", ""},        {"10  *", ""},
        {"  ", ""},          {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(spaceBeforeCommentMark(c.line), c.space) << "'" << c.line << "'";
}

}  // namespace
}  // namespace renumber
