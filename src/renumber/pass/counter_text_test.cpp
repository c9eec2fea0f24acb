#include "renumber/pass/counter_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace renumber {
namespace {

// What the line step writes in front of a statement line: the number text without its sign
// position, then a blank.
std::string expectedText(Number counter) {
    return std::string(numberText(counter).view().substr(1)) + " ";
}

std::string textOf(const CounterText& counter) {
    return std::string(counter.bytes(), counter.size());
}

// Steps the counter `steps` times beside single-precision addition, comparing the value, to
// the bit, and the text at every step.
void expectSameAsSinglePrecision(Number start, Number increment, int steps) {
    CounterText counter(start, increment);
    Number reference = start;
    for (int i = 0; i <= steps; ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(counter.value()), std::bit_cast<std::uint32_t>(reference))
            << "start " << start << ", increment " << increment << ", step " << i;
        ASSERT_EQ(textOf(counter), expectedText(reference))
            << "start " << start << ", increment " << increment << ", step " << i;
        ASSERT_TRUE(counter.advance());
        reference = addNumbers(reference, increment);
    }
}

TEST(CounterText, FollowsSinglePrecisionAcrossTheEdgesOfItsForms) {
    const struct {
        Number start;
        Number increment;
        int steps;
    } cases[] = {
        {10, 10, 2000},              // the usual case, across 100 and 1000
        {0, 1, 1200},                // from zero, through every digit count up to four
        {9999990, 1, 30},            // the last plain texts and the first of the exponent form
        {9999999, 1, 3},             // ' 9999999' then ' 1E+07'
        {10000000, 10, 200},         // '1E+07', '1.000001E+07': the eighth digit rounds
        {12345665, 1, 20},           // exact halves round up: 12345665 gives '1.234567E+07'
        {16777200, 1, 40},           // the stall at 16,777,216 with an increment of 1
        {16777000, 3, 200},          // odd steps past 2^24 are rounded to even
        {16777210, 10, 5000},        // even steps past 2^24 stay exact
        {33554400, 10, 100},         // past 2^25, steps of 10 are rounded to multiples of 4
        {99999904, 16, 20},          // past 10^8 the digits no longer fit and numberText takes over
        {-5, 1, 20},                 // negative counters lose their minus sign, and count through 0
        {5, -1, 20},                 // down through zero
        {1000, -7, 300},             // down with a step that crosses digit counts
        {-10000005, 1, 20},          // a negative counter in the exponent form
        {-9999995, -1, 20},          // and growing into it
        {25, 0, 5},                  // an increment of 0 keeps the counter
        {1, 0.5f, 20},               // not whole: numberText and addNumbers all the way
        {0, 0.1f, 1001},             // the drift of 0.1: the 1001st line is numbered 99.99905
        {0.5f, 1, 10},               // a counter that is not whole with a whole increment
        {3, 1e9f, 4},                // an increment too large for the digits
        {-0.0f, 1, 3},               // negative zero
        {0, -0.0f, 3},               // an increment of negative zero
        {-0.0f, -0.0f, 3},
        {1e-30f, 1, 3},              // a counter that becomes whole after one step
        {16777216, -1, 10},          // down from 2^24
        {16777218, -2, 10},
        {33554432, -1, 10},          // down from 2^25, with steps the range above cannot hold
    };
    for (const auto& c : cases) expectSameAsSinglePrecision(c.start, c.increment, c.steps);
}

// The number a statement's text shows, read by the C library: the definition the counter's own
// reading of its texts is checked against.
double shownNumber(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

TEST(CounterText, TellsWhetherItsTextShowsMoreThanTheOneBefore) {
    const struct {
        Number start;
        Number increment;
        int steps;
    } cases[] = {
        {10, 10, 200},         {-50, 10, 12},      {-5, 20, 3},      {100, -10, 15},   {25, 0, 5},
        {9999990, 1, 30},      {10000000, 1, 30},  {10000000, 5, 30}, {12345660, 1, 20}, {16777200, 1, 40},
        {16777000, 3, 100},    {33554400, 10, 50}, {99999904, 16, 20}, {-10000005, 1, 20}, {-9999995, -1, 20},
        {1, 0.5f, 20},         {999999, 0.5f, 10}, {0, 1e-8f, 5},    {-1, 0.25f, 12},  {0.5f, 1, 10},
        {-0.0f, 1, 3},         {3, 1e9f, 4},       {16777216, -1, 10},
    };
    for (const auto& c : cases) {
        CounterText counter(c.start, c.increment);
        std::string before = textOf(counter);
        for (int i = 0; i < c.steps; ++i) {
            ASSERT_TRUE(counter.advance());
            const std::string text = textOf(counter);
            ASSERT_EQ(counter.grew(), shownNumber(text) > shownNumber(before))
                << "start " << c.start << ", increment " << c.increment << ": '" << text << "' after '" << before << "'";
            before = text;
        }
    }
    // What was told of the text it starts with is kept.
    EXPECT_FALSE(CounterText(10, 10, false).grew());
    EXPECT_TRUE(CounterText(10, 10).grew());
}

TEST(CounterText, ReadsTheNumbersOfItsTexts) {
    const struct {
        std::string_view text;
        std::string_view before;
        bool more;
    } cases[] = {
        {"20 ", "10 ", true},   {"10", "10", false},           {"9.5", "10", false},     {".5", "0", true},
        {"0", ".5", false},     {"1E+07", "9999999", true},    {"1E+07", "1E+07", false}, {"1.000001E+07", "1E+07", true},
        {".05", ".5", false},   {"1E-08", "0", true},          {"1.5E-07", "1E-07", true}, {"100", "99.99905", true},
        {"1E+10", "9.999999E+09", true}, {"0", "0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(showsMoreThan(c.text, c.before), c.more) << c.text << " after " << c.before;
}

TEST(CounterText, WritesTheTextsThatStandInFrontOfStatementLines) {
    const struct {
        Number counter;
        std::string_view text;
    } cases[] = {
        {10, "10 "},       {0, "0 "},          {-10, "10 "},          {9999999, "9999999 "},
        {1e7f, "1E+07 "},  {12345678, "1.234568E+07 "}, {16777216, "1.677722E+07 "},
        {0.5f, ".5 "},     {-0.5f, ".5 "},     {1.5f, "1.5 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(CounterText(c.counter, 1)), c.text) << c.counter;
    }
}

TEST(CounterText, ASumBeyondTheLargestSingleLeavesTheCounterAsItWas) {
    CounterText counter(3e38f, 3e38f);
    EXPECT_FALSE(counter.advance());
    EXPECT_EQ(counter.value(), 3e38f);
    EXPECT_EQ(textOf(counter), expectedText(3e38f));
    CounterText below(-3e38f, -3e38f);
    EXPECT_FALSE(below.advance());
    EXPECT_EQ(below.value(), -3e38f);
}

}  // namespace
}  // namespace renumber
