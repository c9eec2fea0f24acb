// The cheap look lets through every line that the watch would warn of, by the watch's own
// rules, but for a keyword in other case that begins 16 bytes or more into the line; and it
// lets through few plain lines.

#include "renumber/pass/warning_look.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "renumber/pass/line_rules.h"
#include "renumber/pass/warning_rules.h"
#include "renumber/pass/warning_watch.h"

namespace renumber {
namespace {

struct CountedLines final : WarningLines {
    std::uint64_t lineAt(std::uint64_t) override { return 1; }
    void warning(std::uint64_t, std::string_view) override { ++told; }
    int told = 0;
};

// Whether the watch warns of `line`, a statement line, on its own or with a keyword in other
// case, as the pass would ask it.
bool watchWarns(std::string_view line, std::size_t numberLength, bool endedData) {
    CountedLines lines;
    WarningWatch watch(lines);
    watch.statementLine(line, numberLength, endedData, 0);
    watch.finish();
    return lines.told != 0;
}

// Where a keyword in other case begins in the line, as the rule finds it; npos for none.
std::size_t otherCasePlace(std::string_view line, std::size_t numberLength) {
    const std::string_view found = warning_rules::keywordInOtherCase(line.substr(numberLength));
    return found.empty() ? std::string_view::npos : static_cast<std::size_t>(found.data() - line.data());
}

// The line where the rules read it: in a block, the line end and then another line; `after`
// holds that line, lower-case letters and all, which the look must not count.
struct Placed {
    Placed(std::string_view line, std::string_view after) : bytes(line), length(line.size()) {
        bytes += "\r\n";
        bytes += after;
        bytes.append(line_rules::reach, '\0');
    }
    std::string bytes;
    std::size_t length;
};

// Pieces that lines of models are made of, traps among them.
const std::vector<std::string> pieces{
    "10",   "20",    "1.5",    " ",    "  ",     "\t",     "FUNCTION", "VARIABLE", "FVARIABLE", "BVARIABLE",
    "TABLE", "TABLES", "QTABLE", "MATRIX", "EQU", "EQUAL", "SEIZE",    "seize",    "Function",  "function",
    "TIM",  "tim",   "RN1,C3", "0,0/.5,.7", "/",  ",",     "*",        ";",        "X",         "TABULATE",
    "GENERATE", "generate", "end", "5",  "A,B",  "1,SEIZE1/2", "TRANSFER", ".25,,AWAY", "\xe4", "~",
};

TEST(WarningLook, LetsThroughEveryLineTheWatchWarnsOf) {
    std::mt19937 random(22);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> count(1, 6);
    int warned = 0;
    int plainLetThrough = 0;
    int plain = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string line;
        for (int k = count(random); k > 0; --k) {
            line += pieces[piece(random)];
            if (random() % 3 != 0) line += ' ';
        }
        const Placed placed(line, random() % 2 ? "* a comment in lower case" : "10 SEIZE A");
        const byte_classes::LineStart first = byte_classes::lineStart(placed.bytes.data());
        // Statement lines only: the pass asks the look of no other.
        if (line.empty() || line_rules::isCommentLine(first)) continue;
        const std::size_t numberLength = line_rules::oldNumberLength(placed.bytes.data(), first);
        const bool endedData = random() % 4 == 0;
        const bool look = warning_look::statementMayWarn(placed.bytes.data(), line.size(), first, numberLength, endedData);
        const bool warns = watchWarns(line, numberLength, endedData);
        if (warns) {
            ++warned;
            // A keyword in other case further on is the one the look leaves.
            const std::size_t place = otherCasePlace(line, numberLength);
            const bool onlyFarOtherCase =
                place != std::string_view::npos && place >= 15 && !watchWarns(line.substr(0, place), numberLength, endedData);
            if (!onlyFarOtherCase) {
                ASSERT_TRUE(look) << "'" << line << "'";
            }
        } else {
            ++plain;
            plainLetThrough += look;
        }
    }
    // The pieces make traps often, so both kinds of line are many.
    EXPECT_GT(warned, 10000);
    EXPECT_GT(plain, 10000);
    // Lines of these pieces hold lower-case letters and tabs often; still not every plain one
    // goes to the watch.
    EXPECT_LT(plainLetThrough, plain);
}

TEST(WarningLook, LetsThroughEveryDataLineWithAKeywordInOtherCase) {
    std::mt19937 random(26);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    int warned = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string line;
        for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k) line += pieces[piece(random)] + " ";
        const Placed placed(line, "seize");
        CountedLines lines;
        WarningWatch watch(lines);
        watch.dataLine(line, 0);
        watch.finish();
        if (lines.told == 0) continue;
        ++warned;
        if (otherCasePlace(line, 0) < 15) {
            ASSERT_TRUE(warning_look::dataLineMayWarn(placed.bytes.data(), warning_look::endOfLine(line.size())))
                << "'" << line << "'";
        }
    }
    EXPECT_GT(warned, 1000);
}

TEST(WarningLook, LetsThroughFewLinesOfAModelInCapitals) {
    const std::vector<std::string> lines{
        "10 GENERATE 5,2", "20  QUEUE LINE", "30   SEIZE CLERK", " TIM FUNCTION RN1,C5", "100 BACK ADVANCE 3,1",
        "  TERMINATE 1", "120 TABULATE TRAN", "130 MARK 2", "140 TEST E P1,K2,AWAY", "V1 VARIABLE X1+5*Q2",
        "150 TRANSFER .25,,AWAY", "160 RMULT 377,8779", "1234567 ENTER BAY,1", "10.5 LEAVE BAY,1",
    };
    for (const std::string& line : lines) {
        const Placed placed(line, "* a comment in lower case");
        const byte_classes::LineStart first = byte_classes::lineStart(placed.bytes.data());
        const std::size_t numberLength = line_rules::oldNumberLength(placed.bytes.data(), first);
        EXPECT_FALSE(warning_look::statementMayWarn(placed.bytes.data(), line.size(), first, numberLength, false))
            << "'" << line << "'";
    }
    // And a data line in capitals and digits, with the next line in lower case.
    const Placed data(" 0,0/.1,.104/.2,.222", "tim function");
    EXPECT_FALSE(warning_look::dataLineMayWarn(data.bytes.data(), warning_look::endOfLine(data.length)));
    const Placed lower(" generate 5", "X");
    EXPECT_TRUE(warning_look::dataLineMayWarn(lower.bytes.data(), warning_look::endOfLine(lower.length)));
}

}  // namespace
}  // namespace renumber
