#include "renumber/pass/warning_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace renumber {
namespace {

// Offsets stand for lines here: the line at offset N is line N + 1. Every offset asked is
// kept, so that the order the watch asks them in can be checked.
struct RecordedLines final : WarningLines {
    std::uint64_t lineAt(std::uint64_t oldOffset) override {
        asked.push_back(oldOffset);
        return oldOffset + 1;
    }
    void warning(std::uint64_t oldLine, std::string_view message) override {
        told.push_back(std::to_string(oldLine) + ": " + std::string(message));
    }
    std::vector<std::uint64_t> asked;
    std::vector<std::string> told;
};

struct StatementCase {
    const char* line;
    std::size_t numberLength;
    bool endedData;
    const char* warning;  // empty for none
};

TEST(WarningWatch, AStatementLineGetsAtMostOneWarningOfItsOwn) {
    const StatementCase cases[] = {
        {"1 FUNCTION P3,E2", 2, false, "FUNCTION lost its name '1', removed as the old line number"},
        {"100 1 FUNCTION RN1,D2", 6, false, "FUNCTION lost its name '100 1', removed as the old line number"},
        {"7  EQU 5", 3, false, "EQU lost its name '7', removed as the old line number"},
        {"10 20 SEIZE", 6, false, "old line number '10 20' of 2 groups removed whole"},
        {"0,0/.5,.7/1,3 ; cumulative", 1, true, "FUNCTION data ended by ';' inside the line, which was numbered as a statement"},
        {" 1,SEIZE1/2,SEIZE2", 0, true, "FUNCTION data ended by SEIZE inside the line, which was numbered as a statement"},
        {"   ", 0, false, "line of blanks only numbered as a statement"},
        {" \t", 0, false, "line of blanks and tabs only numbered as a statement"},
        {"  * remark", 0, false, "'*' after 2 blanks begins no comment; the line was numbered as a statement"},
        {"\t; remark", 0, false, "';' after a tab begins no comment; the line was numbered as a statement"},
        // The near cases: a name before the keyword, no number, one group, a keyword that is
        // not data, a line that ended data but is not data-like, a mark after one blank.
        {"10 TIM FUNCTION RN1,C5", 3, false, ""},
        {" FUNCTION RN1,C5", 0, false, ""},
        {"10  SEIZE CLERK", 4, false, ""},
        {"1.2.3 LEAVE", 6, false, ""},
        {"SEIZE CLERK", 0, true, ""},
        {"0,0/.5,.7/1,3 ; cumulative", 1, false, ""},
        {" X", 0, false, ""},
        {"10  *", 4, false, ""},
    };
    for (const StatementCase& c : cases) {
        RecordedLines lines;
        WarningWatch watch(lines);
        watch.statementLine(c.line, c.numberLength, c.endedData, 4);
        watch.finish();
        const std::vector<std::string> expected =
            *c.warning ? std::vector<std::string>{"5: " + std::string(c.warning)} : std::vector<std::string>{};
        EXPECT_EQ(lines.told, expected) << "'" << c.line << "'";
    }
}

TEST(WarningWatch, KeywordsNotInCapitalsAreToldOnceAtTheFirst) {
    RecordedLines lines;
    WarningWatch watch(lines);
    watch.statementLine("tim function rn1,c3", 0, false, 0);
    watch.statementLine("0,0/.5,.7/1,3", 1, false, 20);
    watch.statementLine("10 seize clerk", 3, false, 34);
    watch.dataLine("generate 5", 50);
    watch.statementLine("Start GENERATE 5", 0, false, 61);
    EXPECT_TRUE(lines.told.empty());
    watch.finish();
    EXPECT_EQ(lines.told, std::vector<std::string>{
                              "1: keyword not in capitals: 'function' is not seen as one (the first of 3 such lines)"});
    // Only the first place was looked up.
    EXPECT_EQ(lines.asked, std::vector<std::uint64_t>{0});
}

TEST(WarningWatch, OneKeywordNotInCapitalsIsToldWithoutACount) {
    RecordedLines lines;
    WarningWatch watch(lines);
    watch.dataLine("1,10/2,20", 0);
    watch.dataLine("generate 5", 10);
    watch.finish();
    EXPECT_EQ(lines.told, std::vector<std::string>{"11: keyword not in capitals: 'generate' is not seen as one"});
}

TEST(WarningWatch, NumbersThatDoNotGrowAreToldOnceWithTheirCount) {
    RecordedLines lines;
    WarningWatch watch(lines);
    for (std::uint64_t offset = 30; offset < 72; ++offset) watch.numberDidNotGrow("10", offset);
    watch.finish();
    EXPECT_EQ(lines.told, std::vector<std::string>{
                              "31: new line number 10 is not greater than the one before (the first of 42 such lines)"});
    EXPECT_EQ(lines.asked, std::vector<std::uint64_t>{30});
}

TEST(WarningWatch, TextAfterAByte26) {
    RecordedLines lines;
    WarningWatch watch(lines);
    watch.endedAtMark(99, true, 1234);
    watch.endedAtMark(9, true, 1);
    watch.endedAtMark(0, false, 0);
    EXPECT_EQ(lines.told,
              (std::vector<std::string>{
                  "100: the model ends at a byte 26 (Ctrl-Z) before the end of the file; the 1234 bytes after it were not read",
                  "10: the model ends at a byte 26 (Ctrl-Z) before the end of the file; the byte after it was not read",
                  "1: the model ends at a byte 26 (Ctrl-Z) before the end of the file; the text after it was not read"}));
}

TEST(WarningWatch, AModelWithoutFaultsGetsNoWarning) {
    RecordedLines lines;
    WarningWatch watch(lines);
    watch.statementLine("10 GENERATE 18,6", 3, false, 0);
    watch.statementLine(" TIM FUNCTION RN1,C3", 0, false, 20);
    watch.dataLine(" 0,0/.5,.7/1,3", 40);
    watch.statementLine("120 SEIZE BARB", 4, true, 56);
    watch.finish();
    EXPECT_TRUE(lines.told.empty());
    EXPECT_TRUE(lines.asked.empty());
}

}  // namespace
}  // namespace renumber
