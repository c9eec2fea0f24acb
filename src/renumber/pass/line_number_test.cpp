#include "renumber/pass/line_number.h"

#include <gtest/gtest.h>

#include <string>

#include "renumber/pass/line_rules.h"
#include "services/errors/run_error.h"
#include "support/old_numbers.h"
#include "support/raised_code.h"

namespace renumber {
namespace {

// The rewriting as the line step asks for it, with the old number the line rule finds.
void rewrite(PassState& state) {
    // The rule loads sixteen bytes at a time and may read past the line, so it gets a copy with
    // zeros behind it. A zero is no digit, point or blank, so it also ends a number that fills the
    // whole line. The copy only yields the length; the rewriting works on the state's own line.
    std::string padded(state.currentLine.view());
    padded.append(line_rules::reach, '\0');
    rewriteLineNumber(state, line_rules::oldNumberLength(padded.data(), byte_classes::lineStart(padded.data())));
}

// A line as read, the counter before the rewriting, and the line expected after it.
struct RewriteCase {
    const char* read;
    float counter;
    const char* written;
};

// googletest finds this through the argument's namespace and names a case by the line read.
void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << "'" << c.read << "'";
}

class RewriteLineNumber : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteLineNumber, ReplacesTheOldNumberAndAdvancesTheCounter) {
    const auto& c = GetParam();
    PassState state;
    state.currentLine = TextValue{c.read};
    state.lineCounter = c.counter;
    state.increment = 10.0f;
    rewrite(state);
    EXPECT_EQ(state.currentLine.view(), c.written) << "read '" << c.read << "'";
    // Exact equality holds because each counter in the table and its sum with 10 are representable
    // in single precision.
    EXPECT_EQ(state.lineCounter, c.counter + 10.0f);
}

// The worked examples of the rewriting, line by line with the counter going up by 10; the
// old numbers of every line of the shared table are checked below.
INSTANTIATE_TEST_SUITE_P(
    Lines, RewriteLineNumber,
    ::testing::Values(RewriteCase{"10 GENERATE 5,2", 10, "10 GENERATE 5,2"},
                      RewriteCase{"30   SEIZE CLERK", 30, "30  SEIZE CLERK"},
                      RewriteCase{"  TERMINATE 1", 50, "50   TERMINATE 1"},
                      RewriteCase{" 10 GENERATE", 60, "60  10 GENERATE"},
                      RewriteCase{"10  ", 110, "110 "},
                      RewriteCase{"10 5", 180, "180 "},
                      // The sign position goes, also the minus of a negative counter.
                      RewriteCase{"10 GENERATE 1", -5, "5 GENERATE 1"},
                      RewriteCase{"X", 0.5f, ".5 X"},
                      RewriteCase{"X", -0.5f, ".5 X"},
                      RewriteCase{"X", 10000000.0f, "1E+07 X"}));

// Every line of the table of old numbers loses exactly its old number.
TEST(RewriteLineNumberLines, LoseTheirOldNumbers) {
    for (const testing::OldNumberCase& c : testing::oldNumberCases) {
        PassState state;
        state.currentLine = TextValue{c.line};
        state.lineCounter = 7.0f;
        state.increment = 1.0f;
        rewrite(state);
        EXPECT_EQ(state.currentLine.view(), "7 " + std::string(c.line.substr(c.oldNumber))) << "'" << c.line << "'";
    }
}

// 16777216 is 2^24, from where singles lie 2 apart: adding 1 falls halfway and rounds back to the
// even neighbour, so each line gets the same number.
TEST(RewriteLineNumberCounter, SumsInSinglePrecisionAndStalls) {
    PassState state;
    state.lineCounter = 16777216.0f;
    state.increment = 1.0f;
    for (int i = 0; i < 3; ++i) {
        state.currentLine = TextValue{"X"};
        rewrite(state);
        EXPECT_EQ(state.currentLine.view(), "1.677722E+07 X");
    }
    EXPECT_EQ(state.lineCounter, 16777216.0f);
}

TEST(RewriteLineNumberCounter, DriftsWithATenth) {
    PassState state;
    state.increment = 0.1f;
    std::string eleventh;
    std::string thousandFirst;
    for (int line = 1; line <= 1001; ++line) {
        state.currentLine = TextValue{"X"};
        rewrite(state);
        if (line == 11) eleventh = std::string(state.currentLine.view());
        if (line == 1001) thousandFirst = std::string(state.currentLine.view());
    }
    EXPECT_EQ(eleventh, "1 X");
    EXPECT_EQ(thousandFirst, "99.99905 X");
}

// The sum, 6e38, exceeds the largest single, about 3.4e38. The addition comes last, so the line
// has already been rewritten when the error is raised.
TEST(RewriteLineNumberFailure, CounterBeyondTheLargestSingleIsAnOverflow) {
    PassState state;
    state.lineCounter = 3e38f;
    state.increment = 3e38f;
    state.currentLine = TextValue{"X"};
    EXPECT_EQ(testing::raisedCode([&] { rewrite(state); }), ErrorCode::Overflow);
}

TEST(RewriteLineNumberFailure, LineLongerThanATextMayBeIsIllegal) {
    PassState state;
    state.lineCounter = 1.0f;
    state.increment = 1.0f;
    // ' 1', a blank and 32,765 bytes make 32,768.
    state.currentLine = TextValue{std::string(32765, 'L')};
    // The length is checked before the line or the counter changes, so the same state serves for
    // the next case with the counter still at 1.
    EXPECT_EQ(testing::raisedCode([&] { rewrite(state); }), ErrorCode::IllegalFunctionCall);
    state.currentLine = TextValue{std::string(32764, 'L')};
    rewrite(state);
    // With 32,764 bytes the joined length is 32,767, which passes; dropping the sign position then
    // leaves 32,766.
    EXPECT_EQ(state.currentLine.size(), 32766u);
}

// Each failing statement of the pass names itself, and no other statement has its address.
TEST(RewriteLineNumberFailure, EachFailureNamesItsOwnStatementOfThePass) {
    PassState overflowing;
    overflowing.lineCounter = 3e38f;
    overflowing.increment = 3e38f;
    overflowing.currentLine = TextValue{"X"};
    const RunError overflow = testing::raisedError([&] { rewrite(overflowing); });
    PassState tooLong;
    tooLong.currentLine = TextValue{std::string(32765, 'L')};
    const RunError illegal = testing::raisedError([&] { rewrite(tooLong); });
    EXPECT_TRUE(std::string_view(overflow.where.file_name()).ends_with("line_number.cpp"));
    EXPECT_TRUE(std::string_view(illegal.where.file_name()).ends_with("line_number.cpp"));
    // Both errors come from the same file, so only the line tells the statements apart.
    EXPECT_NE(overflow.where.line(), illegal.where.line());
    // The failed call left the long line in place, so a second call fails at the same statement.
    EXPECT_EQ(testing::raisedError([&] { rewrite(tooLong); }).where.line(), illegal.where.line());
}

}  // namespace
}  // namespace renumber
