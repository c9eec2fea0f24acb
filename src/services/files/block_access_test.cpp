// The blocks lent to the pass over whole lines: how far the old model file's block may be
// read. The block is not cleared when it is taken, so every byte lent must hold a value.

#include "services/files/block_access.h"

#include <gtest/gtest.h>

#include <string>

#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"
#include "support/fake_file_system.h"
#include "support/recording_devices.h"

namespace renumber::testing {
namespace {

constexpr int oldFile = 1;

class LentBlocks : public ::testing::Test {
protected:
    // The block after `lines` lines are read; the end test fetches the next block.
    InputBlock openAndRead(const std::string& content, int lines = 0) {
        fs.addFile("/work/OLD.GPS", content);
        openForReading(files, oldFile, TextValue("OLD.GPS"));
        for (int i = 0; i < lines; ++i) readLine(files, oldFile);
        EXPECT_FALSE(atEndOfFile(files, oldFile));
        return lendInputBlock(files, oldFile);
    }

    FakeFileSystem fs;
    RecordingDevices devices;
    FileTable files{fs, devices};
};

TEST_F(LentBlocks, SmallFileIsReadableOnlyToTheClearedMarginPastItsBytes) {
    const InputBlock block = openAndRead("10 GENERATE 5\r\n20 TERMINATE 1\r\n");
    ASSERT_EQ(block.fill, 31u);
    ASSERT_EQ(block.readable, block.fill + readMargin);
    EXPECT_EQ(std::string(block.bytes + block.fill, readMargin), std::string(readMargin, '\0'));
}

TEST_F(LentBlocks, ShortReadsClearTheMarginOnlyPastTheFurthestFill) {
    fs.readLimit = 5;
    const InputBlock first = openAndRead("ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
    EXPECT_EQ(first.fill, 5u);
    EXPECT_EQ(first.readable, 5 + readMargin);
    readLine(files, oldFile);
    // Later reads of 5 bytes leave the margin as it was: it reaches past them.
    EXPECT_EQ(lendInputBlock(files, oldFile).readable, 5 + readMargin);
}

// Lines of 64 bytes, as many as fill `bytes`.
std::string fullLines(std::size_t bytes, char letter) {
    std::string lines;
    while (lines.size() < bytes) lines += std::string(62, letter) + "\r\n";
    return lines;
}

TEST_F(LentBlocks, BlockAfterAFullOneIsReadableToItsEnd) {
    const InputBlock block = openAndRead(fullLines(diskBlockSize, 'x') + "A\r\n", diskBlockSize / 64);
    ASSERT_EQ(block.fill, 3u);
    EXPECT_EQ(block.readable, diskBlockSize);
    EXPECT_EQ(block.bytes[3], 'x');  // left by the block before, so it holds a value
}

TEST_F(LentBlocks, FileOfAFullBlockIsReadableToTheBlockEndAndNoFurther) {
    const InputBlock block = openAndRead(fullLines(diskBlockSize, 'y'));
    EXPECT_EQ(block.fill, diskBlockSize);
    EXPECT_EQ(block.readable, diskBlockSize);
}

TEST_F(LentBlocks, BlockOfAClosedFileServesTheNextOpenWithNothingOfTheOldBytesReadable) {
    const InputBlock first = openAndRead(fullLines(diskBlockSize, 'z'));
    closeAllFiles(files);
    fs.addFile("/work/NEXT.GPS", "B\r\n");
    openForReading(files, oldFile, TextValue("NEXT.GPS"));
    ASSERT_FALSE(atEndOfFile(files, oldFile));
    const InputBlock next = lendInputBlock(files, oldFile);
    EXPECT_EQ(next.bytes, first.bytes);  // the same block, taken again
    EXPECT_EQ(next.fill, 3u);
    EXPECT_EQ(next.readable, 3 + readMargin);
    EXPECT_EQ(std::string(next.bytes + 3, readMargin), std::string(readMargin, '\0'));
    EXPECT_EQ(readLine(files, oldFile).view(), "B");
    EXPECT_TRUE(atEndOfFile(files, oldFile));
}

}  // namespace
}  // namespace renumber::testing
