// The scan for line bytes must find the first one from any offset, as reading moves on by
// runs and by single bytes, whether it lies in a vector or in the bytes after the last whole
// one. Every form the processor has is held to the same, the chosen one among them; the line
// end rule with them.

#include "services/files/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace renumber {
namespace {

struct NamedScan {
    std::string name;
    LineByteSearch scan;
};

// Each form the processor has, and the one the program runs.
const std::vector<NamedScan> scans = [] {
    std::vector<NamedScan> all{{"chosen", nextLineByte}};
    for (const byte_vectors::Form form : byte_vectors::allForms) {
        if (!byte_vectors::processorHas(form)) continue;
        all.push_back({"form " + std::to_string(static_cast<int>(form)),
                       lineByteSearches[static_cast<std::size_t>(form)]});
    }
    return all;
}();

std::size_t slowNextLineByte(const std::string& block, std::size_t from, bool withEndMark) {
    while (from < block.size()) {
        const char c = block[from];
        if (c == 0 || c == 10 || c == 13 || (withEndMark && c == 26)) return from;
        ++from;
    }
    return block.size();
}

TEST(LineByteScan, FindsEachLineByteWhereverItStands) {
    for (const NamedScan& s : scans) {
        for (char special : {'\0', '\n', '\r', '\x1a'}) {
            // The byte is met in the first group of sixteen, in later ones and in the last few
            // bytes; a tab before it is a control byte as well, but not special.
            for (std::size_t offset = 0; offset < 140; ++offset) {
                std::string block(141, 'a');
                block[offset / 2] = '\t';
                block[offset] = special;
                block[offset + 1] = '\r';  // a later one must not win
                EXPECT_EQ(s.scan(block.data(), 0, block.size(), true), offset)
                    << s.name << ": " << int(special) << " at " << offset;
            }
        }
    }
}

TEST(LineByteScan, EndMarkCountsOnlyOnADiskFile) {
    for (const NamedScan& s : scans) {
        for (std::size_t at : {3u, 13u, 20u, 33u}) {
            const std::string block = std::string(at, 'a') + '\x1a' + std::string(20, 'b') + '\r';
            EXPECT_EQ(s.scan(block.data(), 0, block.size(), true), at) << s.name;
            EXPECT_EQ(s.scan(block.data(), 0, block.size(), false), at + 21) << s.name;
        }
    }
}

TEST(LineByteScan, NoLineByteGivesTheEndOfTheBlock) {
    // Every byte value but the four, some of them close to them.
    std::string block;
    for (int c = 1; c < 256; ++c) {
        if (c != 10 && c != 13 && c != 26) block.push_back(static_cast<char>(c));
    }
    for (const NamedScan& s : scans) {
        for (std::size_t from : {0u, 5u, 200u, 236u, 251u, 252u}) {
            EXPECT_EQ(s.scan(block.data(), from, block.size(), true), block.size()) << s.name << " from " << from;
        }
    }
}

// A special byte just beyond the given size belongs to the next block or to nothing.
TEST(LineByteScan, LooksNoFurtherThanTheSize) {
    const std::string block = std::string(37, 'x') + "\r\r\r";
    for (const NamedScan& s : scans) {
        for (std::size_t size = 0; size <= 37; ++size) {
            EXPECT_EQ(s.scan(block.data(), 0, size, true), size) << s.name << " size " << size;
        }
    }
}

// Moving on as reading does, the result must agree with a plain search everywhere.
TEST(LineByteScan, AgreesWithAPlainSearchAsReadingMovesOn) {
    std::mt19937 random(7);
    // With control bytes that are not special (tab, 25, 27), which must be passed over.
    const std::string alphabet = std::string("abc\r\n\x1a\t\x19\x1b", 9) + '\0';
    for (const NamedScan& s : scans) {
        for (int round = 0; round < 50; ++round) {
            std::string block(300 + random() % 300, 'x');
            const unsigned density = 2 + static_cast<unsigned>(round % 5) * 20;  // from dense to sparse
            for (char& c : block) {
                if (random() % density == 0) c = alphabet[random() % alphabet.size()];
            }
            const bool withEndMark = round % 2 == 0;
            std::size_t from = 0;
            while (from < block.size()) {
                const std::size_t found = s.scan(block.data(), from, block.size(), withEndMark);
                ASSERT_EQ(found, slowNextLineByte(block, from, withEndMark))
                    << s.name << " round " << round << " from " << from;
                from = found == from ? from + 1 : found;
            }
        }
    }
}

// 13 10 is one line end, any other 13 or 10 one alone; 0 and 26 end no line.
TEST(LineEndRule, TellsTheLineEndsAndTheirSizes) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(endsLine(static_cast<char>(c)), c == 13 || c == 10) << c;
    }
    EXPECT_EQ(lineEndSize('\r', '\n'), 2u);
    EXPECT_EQ(lineEndSize('\r', '\r'), 1u);
    EXPECT_EQ(lineEndSize('\r', 'A'), 1u);
    EXPECT_EQ(lineEndSize('\n', '\r'), 1u);
    EXPECT_EQ(lineEndSize('\n', '\n'), 1u);
}

// The count of line ends in every form the processor has, against the rule byte by byte, on
// stretches cut anywhere, the byte before each told by the one before it.
TEST(LineEndRule, IsCountedTheSameInEveryForm) {
    std::mt19937 random(9);
    const std::string alphabet = std::string("ab\r\n\r\n\x1a", 7) + '\0';
    for (int round = 0; round < 200; ++round) {
        std::string bytes(1 + random() % 300, 'x');
        for (char& c : bytes) {
            if (random() % 3 == 0) c = alphabet[random() % alphabet.size()];
        }
        const std::size_t cut = random() % bytes.size();
        std::uint64_t expected = 0;
        bool after = false;
        for (const char c : bytes) {
            expected += c == '\r' || (c == '\n' && !after);
            after = c == '\r';
        }
        for (const byte_vectors::Form form : byte_vectors::allForms) {
            if (!byte_vectors::processorHas(form)) continue;
            const LineEndCount count = lineEndCounts[static_cast<std::size_t>(form)];
            bool afterReturn = false;
            const std::uint64_t first = count(bytes.data(), cut, afterReturn);
            const std::uint64_t second = count(bytes.data() + cut, bytes.size() - cut, afterReturn);
            ASSERT_EQ(first + second, expected) << "form " << static_cast<int>(form) << " round " << round;
            ASSERT_EQ(afterReturn, bytes.back() == '\r');
        }
    }
}

}  // namespace
}  // namespace renumber
