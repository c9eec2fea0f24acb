// The reminder search of the line rules (line_rules.h) on rewritten statement lines: the
// program's table, and a scratch table of the kinds of rows the classifier once could not take.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "renumber/pass/line_rules.h"
#include "renumber/pass/reminder_words.h"
#include "support/reminder_sets.h"

namespace renumber {
namespace {

struct ScanCase {
    const char* line;  // as rewritten, new number included
    ReminderFlags flags;
    bool follower;
};

const ReminderFlags none;
const ReminderFlags randomFunction = reminderFlagsOf({"FUNCTION"});
const ReminderFlags fractional = reminderFlagsOf({"TRANSFER"});
const ReminderFlags variable = reminderFlagsOf({"VARIABLE"});
const ReminderFlags rmult = reminderFlagsOf({"RMULT"});

void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << "'" << c.line << "'";
}

// What the search makes of a rewritten line of the table `table`: the rows met, and whether
// the line holds FUNCTION.
struct Searched {
    line_rules::Rows met = 0;
    bool function = false;
};

// The search on a rewritten line whose new number takes its first `numberSize` bytes, the rest
// where the rules may read past it, as the line step gives it; the rest in one window too when
// it fits, as the pass over whole lines gives a short line.
template <const auto& table = reminderWords>
Searched searchRewritten(std::string_view line, std::size_t numberSize) {
    std::string padded(line);
    padded.append(line_rules::reach, '\0');
    const char* rest = padded.data() + numberSize;
    const char* end = padded.data() + line.size();
    line_rules::WordsFound<table> found = line_rules::wordsIn<table>(rest, end);
    Searched searched{line_rules::remindersMet<false, table>(found, rest, end, numberSize), false};
    if (line.size() < 56) {
        const line_rules::Rows inOneWindow = line_rules::remindersMet<true, table>(found, rest, end, numberSize);
        EXPECT_EQ(inOneWindow, searched.met) << line;
    }
    if constexpr (std::is_same_v<line_rules::WordsFound<table>, line_rules::WordsFound<>>) {
        searched.function = line_rules::startsFollowerMode(found);
    }
    return searched;
}

// The new number of a rewritten line of the cases: up to its first blank.
Searched searchRewritten(std::string_view line) {
    return searchRewritten(line, line.find(' ') + 1);
}

class ReminderSearch : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ReminderSearch, FindsTheConstructsOfTheLine) {
    const auto& c = GetParam();
    const Searched searched = searchRewritten(c.line);
    EXPECT_EQ(line_rules::flagsOf(searched.met), c.flags);
    EXPECT_EQ(searched.function, c.follower);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReminderSearch,
    ::testing::Values(ScanCase{"10 TIM FUNCTION RN1,C5", randomFunction, true},
                      ScanCase{"10 TIM FUNCTION X1,D2", none, true},
                      ScanCase{"10 TURN FUNCTION X,D2", none, true},
                      ScanCase{"1000 TURN FUNCTION X,D2", randomFunction, true},
                      ScanCase{"10 TRANSFER .25,,AWAY", fractional, false},
                      ScanCase{"10 TRANSFER BOTH,A,B", none, false},
                      ScanCase{"10 TRANSFER ,NEXT", none, false},
                      ScanCase{"1.5 TRANSFER ,NEXT", none, false},
                      ScanCase{"10 A TRANSFER ,B ;SEE 2.1", fractional, false},
                      ScanCase{"10 X FVARIABLE 2", variable, false},
                      ScanCase{"10 X BVARIABLE 2", variable, false},
                      ScanCase{"10 RMULT 123", rmult, false},
                      ScanCase{"10 rmult 1 function x variable", none, false},
                      ScanCase{"10 R MULT", none, false},
                      ScanCase{"10 FUNCTION", none, true},
                      ScanCase{"10 F FUNCTION RN1 TRANSFER .5 VARIABLE RMULT",
                               reminderFlagsOf({"FUNCTION", "TRANSFER", "VARIABLE", "RMULT"}), true}));

// Every reminder word, the texts that must follow them and pieces of the words, placed at
// every position of lines of many lengths, across the places where the search moves on to its
// next 64 bytes, against plain searches of the whole line.
TEST(ReminderSearch, AgreesWithPlainSearchesAtEveryPosition) {
    std::vector<std::string> words;
    std::string filler = " .,";
    for (const ReminderWord& reminder : reminderWords) {
        words.emplace_back(reminder.word);
        words.emplace_back(reminder.word.substr(0, reminder.word.size() - 1));
        if (!reminder.followUp.empty()) words.emplace_back(reminder.followUp);
        filler += reminder.word.substr(0, 2);
        filler += reminder.followUp;
    }
    std::mt19937 random(7);
    for (int length = 0; length <= 140; length += length < 70 ? 1 : 3) {
        for (const auto& word : words) {
            for (int at = 0; at + static_cast<int>(word.size()) <= length; ++at) {
                std::string line;
                for (int i = 0; i < length; ++i) line += filler[random() % filler.size()];
                line.replace(static_cast<std::size_t>(at), word.size(), word);
                // The line's first bytes stand for a number of that size, or of none.
                const std::size_t numberSize = line.size() % 9;
                line.replace(0, numberSize, std::string(numberSize, '1'));
                const Searched searched = searchRewritten(line, numberSize);
                EXPECT_EQ(line_rules::flagsOf(searched.met), remindersByPlainSearch(line)) << line;
                EXPECT_EQ(searched.function, line.find("FUNCTION") != std::string::npos) << line;
            }
        }
    }
}


TEST(ReminderSearch, FindsTheWordsOfAScratchTableAsPlainSearchesDo) {
    std::vector<std::string> pieces{" ", ",", ".", "1", "ALL,", "FIFO", "AB", "TR", "T", "MSAVEVALU", "FIF"};
    for (const ReminderWord& row : scratchReminderWords) {
        pieces.emplace_back(row.word);
        pieces.emplace_back(row.word.substr(0, row.word.size() - 1));
    }
    std::mt19937 random(23);
    int met = 0;
    for (int i = 0; i < 30000; ++i) {
        std::string line;
        const int count = static_cast<int>(random() % 12);
        for (int j = 0; j < count; ++j) line += pieces[random() % pieces.size()];
        const std::size_t numberSize = std::min<std::size_t>(line.size(), random() % 6);
        line.replace(0, numberSize, std::string(numberSize, '2'));
        const Searched searched = searchRewritten<scratchReminderWords>(line, numberSize);
        ASSERT_EQ(searched.met, rowsByPlainSearch(scratchReminderWords, line)) << "'" << line << "'";
        met += searched.met != 0;
    }
    EXPECT_GT(met, 10000);  // the pieces meet conditions often enough to be a test of them
}

}  // namespace
}  // namespace renumber
