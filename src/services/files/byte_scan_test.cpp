// The scan for line bytes remembers where each byte value comes next; it must still find
// the first one from any offset, as reading moves on by runs and by single bytes.

#include "services/files/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace renumber {
namespace {

std::size_t slowNextLineByte(const std::string& block, std::size_t from, bool withEndMark) {
    while (from < block.size()) {
        const char c = block[from];
        if (c == 0 || c == 10 || c == 13 || (withEndMark && c == 26)) return from;
        ++from;
    }
    return block.size();
}

TEST(LineByteScan, FindsEachLineByteWhereverItStands) {
    for (char special : {'\0', '\n', '\r', '\x1a'}) {
        for (std::size_t offset = 0; offset < 20; ++offset) {
            std::string block(21, 'a');
            block[offset] = special;
            block[offset + 1] = '\r';  // a later one must not win
            LineByteScan scan;
            startLineByteScan(scan, block.size(), true);
            EXPECT_EQ(nextLineByte(scan, block.data(), 0), offset) << int(special) << " at " << offset;
        }
    }
}

TEST(LineByteScan, EndMarkCountsOnlyOnADiskFile) {
    const std::string block = std::string(13, 'a') + '\x1a' + std::string(20, 'b') + '\r';
    LineByteScan disk;
    startLineByteScan(disk, block.size(), true);
    EXPECT_EQ(nextLineByte(disk, block.data(), 0), 13u);
    LineByteScan device;
    startLineByteScan(device, block.size(), false);
    EXPECT_EQ(nextLineByte(device, block.data(), 0), 34u);
}

TEST(LineByteScan, NoLineByteGivesTheEndOfTheBlock) {
    const std::string block = "\x01\x09\x0b\x0c\x0e\x19\x1b\x80\x8a\x8d\x9a\xff\x7f";
    LineByteScan scan;
    startLineByteScan(scan, block.size(), true);
    EXPECT_EQ(nextLineByte(scan, block.data(), 0), block.size());
    EXPECT_EQ(nextLineByte(scan, block.data(), 5), block.size());
}

// Moving on as reading does, the remembered places must agree with a plain search everywhere.
TEST(LineByteScan, RemembersCorrectlyAsReadingMovesOn) {
    std::mt19937 random(7);
    const std::string alphabet = std::string("abc\r\n\x1a", 6) + '\0';
    for (int round = 0; round < 50; ++round) {
        std::string block(300 + random() % 300, 'x');
        for (char& c : block) {
            if (random() % 6 == 0) c = alphabet[random() % alphabet.size()];
        }
        const bool withEndMark = round % 2 == 0;
        LineByteScan scan;
        startLineByteScan(scan, block.size(), withEndMark);
        std::size_t from = 0;
        while (from < block.size()) {
            const std::size_t found = nextLineByte(scan, block.data(), from);
            ASSERT_EQ(found, slowNextLineByte(block, from, withEndMark)) << "round " << round << " from " << from;
            from = found == from ? from + 1 : found;
        }
    }
}

TEST(LineByteScan, StartingOverForgetsTheOldBlock) {
    const std::string first = "ab\rcd";
    const std::string second = "abcd\n";
    LineByteScan scan;
    startLineByteScan(scan, first.size(), true);
    EXPECT_EQ(nextLineByte(scan, first.data(), 0), 2u);
    startLineByteScan(scan, second.size(), true);
    EXPECT_EQ(nextLineByte(scan, second.data(), 0), 4u);
}

}  // namespace
}  // namespace renumber
