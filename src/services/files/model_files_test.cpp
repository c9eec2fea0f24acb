// The model file service over the in-memory file system: the line rules, the blocks and the
// cut, the same-file test, the devices, and the report of every fault.

#include "services/files/line_reading.h"
#include "services/files/line_writing.h"
#include "services/files/model_files.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "services/files/file_table.h"
#include "support/fake_file_system.h"
#include "support/model_lines.h"
#include "support/raised_code.h"
#include "support/recording_devices.h"

namespace renumber::testing {
namespace {

using namespace std::string_literals;

constexpr int oldFile = 1;
constexpr int newFile = 2;

// Serves for file names and for line contents alike. The view carries its length, so a zero byte
// inside a std::string argument reaches the service; a plain literal would end at its first zero.
TextValue spec(std::string_view bytes) {
    return TextValue{bytes};
}

// Tests that need their own read limit or several files in turn build a separate file system and
// table instead of using this fixture.
class ModelFiles : public ::testing::Test {
protected:
    // Adds the file by its full path but opens it by its bare name, which works because the fake's
    // current directory is /work. It takes file number 1, so a second call in one test would meet
    // a number already in use.
    void openOld(const std::string& content) {
        fs.addFile("/work/OLD.GPS", content);
        openForReading(files, oldFile, spec("OLD.GPS"));
    }
    // The new file must have been opened under number 2 before this is called.
    void write(std::string_view line) { writeLine(files, newFile, spec(line)); }

    // Declared before the table because members are built in this order and destroyed in reverse.
    // The table works on these same objects, so files added and faults injected after its
    // construction still take effect.
    FakeFileSystem fs;
    RecordingDevices devices;
    FileTable files{fs, devices};
};

// ---- The line rules, read in every size of transfer the system may hand out ----

struct LineCase {
    // Becomes part of the test name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Contents with a zero byte need the s suffix in the table below; without it the string would
    // stop at the zero.
    std::string content;
    std::vector<std::string> lines;
};

// Each parameter pairs a case with the largest number of bytes that one transfer may give.
class LineRules : public ::testing::TestWithParam<std::tuple<LineCase, std::size_t>> {};

TEST_P(LineRules, DeliverTheLinesOfTheFile) {
    const auto& [c, readLimit] = GetParam();
    FakeFileSystem fs;
    // Set before the first read. With a limit of 2, "A\r\nB" arrives as "A\r" and "\nB", so the
    // reader has to remember across transfers that a carriage return has just ended a line, or it
    // would report an extra empty one.
    fs.readLimit = readLimit;
    fs.addFile("/work/OLD.GPS", c.content);
    RecordingDevices devices;
    FileTable files{fs, devices};
    openForReading(files, oldFile, spec("OLD.GPS"));
    EXPECT_EQ(readAllLines(files, oldFile), c.lines);
}

const LineCase lineCases[] = {
    {"EmptyFile", "", {}},
    {"OnlyALineEnd", "\r\n", {""}},
    {"LastLineWithoutEnd", "A\r\nB", {"A", "B"}},
    {"CarriageReturnsAlone", "A\rB\r", {"A", "B"}},
    {"LineFeedsAlone", "A\nB\nC\n", {"A", "B", "C"}},
    {"LineFeedsAloneLastLineWithoutEnd", "10 A\n20 B", {"10 A", "20 B"}},
    {"AllThreeLineEndsMixed", "A\r\nB\nC\rD\r\n", {"A", "B", "C", "D"}},
    {"EndMarkInTheMiddle", "A\r\nB\x1a" "C\r\nD\r\n", {"A", "B"}},
    {"EndMarkAtTheStart", "\x1a" "ABC\r\n", {}},
    {"EndMarkAfterCarriageReturn", "A\r\x1a\n", {"A"}},
    {"EndMarkAfterLineFeed", "A\n\x1a\n", {"A"}},
    {"TwoCarriageReturns", "A\r\r\n", {"A", ""}},
    {"SecondLineFeedEndsAnEmptyLine", "A\r\n\nX\r", {"A", "", "X"}},
    {"LineFeedThenCarriageReturnAreTwoLineEnds", "A\n\rB\r\n", {"A", "", "B"}},
    {"RunOfLineFeeds", "\n\n\nA\n\n", {"", "", "", "A", ""}},
    {"RunOfLineFeedsThenCarriageReturns", "A\n\n\r\rB", {"A", "", "", "", "B"}},
    {"ZeroBetweenLineFeedAndCarriageReturn", "A\n\0\rB"s, {"A", "", "B"}},
    {"ZeroBetweenCarriageReturnAndLineFeed", "A\r\0\nB"s, {"A", "", "B"}},
    {"TabsAndHighBytesKeptZerosDropped", "\tA\x80\xff\0B\0\r\n"s, {"\tA\x80\xff" "B"}},
    {"OnlyZeros", "\0\0\0"s, {""}},
    {"EmptyLinesInARow", "\r\n\r\n\r\n", {"", "", ""}},
    // A UTF-8 byte-order mark at the very start is no part of the first line; anywhere else,
    // or cut short, its bytes are the line's.
    {"ByteOrderMarkAtTheStart", "\xEF\xBB\xBF" "100 GENERATE 1\r\n", {"100 GENERATE 1"}},
    {"ByteOrderMarkAlone", "\xEF\xBB\xBF", {}},
    {"ByteOrderMarkThenALineEnd", "\xEF\xBB\xBF\nA", {"", "A"}},
    {"ByteOrderMarkTwice", "\xEF\xBB\xBF\xEF\xBB\xBF" "A", {"\xEF\xBB\xBF" "A"}},
    {"ByteOrderMarkCutShort", "\xEF\xBB", {"\xEF\xBB"}},
    {"ByteOrderMarkCutByALineEnd", "\xEF\xBB\nA", {"\xEF\xBB", "A"}},
    {"ByteOrderMarkAfterAZero", "\0\xEF\xBB\xBF" "A"s, {"\xEF\xBB\xBF" "A"}},
    {"ByteOrderMarkOnTheSecondLine", "A\n\xEF\xBB\xBF" "B", {"A", "\xEF\xBB\xBF" "B"}},
    {"ByteOrderMarkThenTheEndMark", "\xEF\xBB\xBF\x1a" "A", {}},
};

// Every case runs under every limit, so a rule that holds only when a whole file arrives in one
// transfer shows up as a failure of the small limits alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineRules,
    ::testing::Combine(::testing::ValuesIn(lineCases), ::testing::Values(1, 2, 3, 7, diskBlockSize)),
    [](const auto& info) {
        // Gives names such as EmptyFile_by1, so a failure tells both the case and the transfer
        // size.
        return std::string(std::get<0>(info.param).name) + "_by" + std::to_string(std::get<1>(info.param));
    });

TEST(LineRulesOverBlocks, RandomModelsReadAsByteByByteRulesSay) {
    // The fixed seed gives the same models on each run, so a failing round can be repeated.
    std::mt19937 random(20240517);
    // Repeated characters are weights: of 12 entries three are carriage returns and two are line
    // feeds, which makes pairs and runs of line ends frequent. Byte 26 is left out, since one
    // early mark would hide the rest of the model.
    const std::string alphabet = "AB \t\x80\xff\r\r\r\n\n\0"s;
    for (int round = 0; round < 4; ++round) {
        std::string content;
        // Several blocks, so line ends and runs of 10 fall on block boundaries.
        const std::size_t size = 3 * diskBlockSize + random() % 1000;
        while (content.size() < size) {
            content += alphabet[random() % alphabet.size()];
            // About one draw in eight adds 0 to 59 letters, so that longer lines occur among the
            // very short ones.
            if (random() % 8 == 0) content.append(random() % 60, 'x');
        }
        // The last round puts an end mark into the third block, after two whole blocks have been
        // read; what follows it must not be delivered. The content is at least three blocks long,
        // so the index is in range.
        if (round == 3) content[2 * diskBlockSize + 5] = 26;
        FakeFileSystem fs;
        // Round 1 gets at most 4093 bytes a transfer, which moves the transfer boundaries to other
        // places in the content. In the other rounds -1 converts to the largest std::size_t, which
        // is no limit in practice.
        fs.readLimit = round == 1 ? 4093 : static_cast<std::size_t>(-1);
        fs.addFile("/work/OLD.GPS", content);
        RecordingDevices devices;
        FileTable files{fs, devices};
        openForReading(files, oldFile, spec("OLD.GPS"));
        // The rules once more, a byte at a time, give the lines to expect.
        const std::vector<std::string> expected = splitModel(content).lines;
        EXPECT_EQ(readAllLines(files, oldFile), expected) << "round " << round;
        // Once more into one reused text, as the pass reads: nothing of a longer line before
        // may stay behind.
        openForReading(files, 3, spec("OLD.GPS"));
        TextValue line;
        std::vector<std::string> reread;
        // The end test has to come before each read, since reading at the end raises
        // InputPastEndOfFile instead of giving an empty line.
        while (!atEndOfFile(files, 3)) {
            readLineInto(files, 3, line);
            // Copied out at once, because the next read overwrites the text that the view points
            // into.
            reread.emplace_back(line.view());
        }
        EXPECT_EQ(reread, expected) << "round " << round;
    }
}

// ---- End test, long lines ----

TEST_F(ModelFiles, EndTestConsumesNothingAndStaysAtTheEnd) {
    openOld("A\r\n");
    // Asked twice on purpose: the end test may have to fetch bytes to find its answer, and those
    // bytes must still be there for the read that follows.
    EXPECT_FALSE(atEndOfFile(files, oldFile));
    EXPECT_FALSE(atEndOfFile(files, oldFile));
    EXPECT_EQ(readLine(files, oldFile).view(), "A");
    EXPECT_TRUE(atEndOfFile(files, oldFile));
    // Content that arrives after the end was seen changes nothing. The end is remembered for the
    // open file, so the end test and the read agree from then on.
    fs.appendContent("/work/OLD.GPS", "B\r\n");
    EXPECT_TRUE(atEndOfFile(files, oldFile));
    EXPECT_EQ(raisedCode([&] { readLine(files, oldFile); }), ErrorCode::InputPastEndOfFile);
}

TEST_F(ModelFiles, NothingAfterTheEndMarkIsEverRead) {
    // The literal is split because a hex escape takes in every hex digit after it; unsplit, the B
    // would become part of the escape. The mark ends the line "A", which has no line end of its
    // own, and the file together.
    openOld("A\x1a" "B\r\n");
    EXPECT_EQ(readLine(files, oldFile).view(), "A");
    EXPECT_TRUE(atEndOfFile(files, oldFile));
    EXPECT_EQ(raisedCode([&] { readLine(files, oldFile); }), ErrorCode::InputPastEndOfFile);
}

TEST_F(ModelFiles, ReadingWithoutTheEndTestStillStopsAtTheEnd) {
    // An empty file has no line at all, so the very first read must raise the error by itself,
    // even though the caller never asked for the end.
    openOld("");
    EXPECT_EQ(raisedCode([&] { readLine(files, oldFile); }), ErrorCode::InputPastEndOfFile);
}

TEST(LongestLine, IsReadAndOneMoreByteIsRefusedWhateverTheLineEnd) {
    // 32766 bytes is the longest line the reader accepts.
    const std::string longest(32766, 'L');
    for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(lineEnd));
        FakeFileSystem fs;
        // Three lines around the limit: 32766 bytes, then 32766 bytes and two zeros, then 32767
        // bytes. The second passes because zeros are dropped before the length is counted; the
        // third has one kept byte too many and is refused.
        fs.addFile("/work/OLD.GPS", longest + lineEnd + longest + "\0\0"s + lineEnd + longest + "M" + lineEnd);
        RecordingDevices devices;
        FileTable files{fs, devices};
        openForReading(files, oldFile, spec("OLD.GPS"));
        EXPECT_EQ(readLine(files, oldFile).view(), longest);
        EXPECT_EQ(readLine(files, oldFile).view(), longest);  // the zeros do not count
        EXPECT_EQ(raisedCode([&] { readLine(files, oldFile); }), ErrorCode::IllegalFunctionCall);
    }
}

TEST_F(ModelFiles, ReadLineIntoReusesTheStorageOfTheLine) {
    openOld("a somewhat long first line\r\nshort\r\n");
    TextValue line;
    readLineInto(files, oldFile, line);
    // Taken before the second read. The second line is shorter than the first, so it fits into the
    // storage already there, and a changed address would mean a needless new allocation for each
    // line.
    const char* storage = line.view().data();
    readLineInto(files, oldFile, line);
    EXPECT_EQ(line.view(), "short");
    EXPECT_EQ(line.view().data(), storage);
}

TEST_F(ModelFiles, DiskFilesAreReadInWholeBlocks) {
    std::string content;
    while (content.size() < 5 * diskBlockSize / 2) content += "0123456789ABCDEF\r\n";
    // The loop stops at the first whole line past the wanted size, so the content is cut to
    // exactly two and a half blocks; the count of requests below depends on that size.
    openOld(content.substr(0, 5 * diskBlockSize / 2));
    readAllLines(files, oldFile);
    ASSERT_FALSE(fs.readRequests.empty());
    // The recorded size is what was asked for, not what came back. The third request also asks for
    // a whole block and gets half of one; a short transfer is not taken as the end, so a fourth
    // request is needed, which gives nothing.
    for (std::size_t request : fs.readRequests) EXPECT_EQ(request, diskBlockSize);
    EXPECT_EQ(fs.readRequests.size(), 4u);  // two whole blocks, a half, and the end
}


// The look between blocks comes before every read of a block, the last one that finds the end
// included, and never for a byte already in the block; what it raises stops the reading there.
TEST_F(ModelFiles, BetweenBlocksIsCalledBeforeEachReadOfABlock) {
    std::string content;
    while (content.size() < 5 * diskBlockSize / 2) content += "0123456789ABCDEF\r\n";
    openOld(content);
    std::size_t looks = 0;
    std::vector<std::size_t> readsAtEachLook;
    files.betweenBlocks = [&] {
        ++looks;
        readsAtEachLook.push_back(fs.readRequests.size());
    };
    readAllLines(files, oldFile);
    EXPECT_EQ(looks, fs.readRequests.size());
    EXPECT_EQ(readsAtEachLook, (std::vector<std::size_t>{0, 1, 2, 3}));

    struct Stop {};
    FileTable stopping{fs, devices};
    openForReading(stopping, oldFile, spec("OLD.GPS"));
    int allowed = 2;
    stopping.betweenBlocks = [&] {
        if (allowed-- == 0) throw Stop{};
    };
    std::size_t lines = 0;
    EXPECT_THROW(
        while (!atEndOfFile(stopping, oldFile)) {
            readLine(stopping, oldFile);
            ++lines;
        },
        Stop);
    EXPECT_EQ(lines, 2 * diskBlockSize / 18);  // the lines of the two blocks read, no more
}
// ---- Writing, blocks and the cut ----

TEST_F(ModelFiles, LinesAreWrittenWithCarriageReturnAndLineFeed) {
    openForWriting(files, newFile, spec("NEW.GPS"));
    write("10 SEIZE A");
    write("");
    write(std::string(300, 'Q'));
    // Line ends, the end mark and a zero inside a line are passed on unchanged. The writer adds
    // its own line end and does not translate, so reading such a file back would not give the same
    // lines.
    write("\n\r\x1a\0"s);
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/work/NEW.GPS"), "10 SEIZE A\r\n\r\n" + std::string(300, 'Q') + "\r\n\n\r\x1a\0\r\n"s);
}

TEST_F(ModelFiles, ExistingFileKeepsExactlyTheLinesOfThisRun) {
    // The old content is much longer than the new: the twenty lines come to 170 bytes, so any of
    // the 10000 old bytes left behind would show in the comparison.
    fs.addFile("/work/NEW.GPS", std::string(10000, 'z'));
    openForWriting(files, newFile, spec("NEW.GPS"));
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        write("LINE " + std::to_string(i));
        expected += "LINE " + std::to_string(i) + "\r\n";
    }
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/work/NEW.GPS"), expected);
}

// A file for which no temporary file can be made, beside it or in the directory for them, is
// written in place, so its old content has to be cut.
TEST_F(ModelFiles, TheCutWaitsForTheFirstBlockOrTheClose) {
    fs.addFile("/work/NEW.GPS", "old content");
    fs.injectFault(FakeCall::CreateTemporary, FileFault::NoSpace, 0, 2);
    openForWriting(files, newFile, spec("NEW.GPS"));
    EXPECT_EQ(fs.content("/work/NEW.GPS"), "old content");
    const std::string line(1000, 'n');
    std::size_t written = 0;
    while (written + line.size() + 2 <= diskBlockSize) {
        write(line);
        written += line.size() + 2;
    }
    EXPECT_EQ(fs.content("/work/NEW.GPS"), "old content");  // one block not yet passed on
    write(line);
    EXPECT_EQ(fs.truncateCount, 1);
    EXPECT_EQ(fs.content("/work/NEW.GPS").size(), diskBlockSize);
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/work/NEW.GPS").size(), written + line.size() + 2);
    EXPECT_EQ(fs.truncateCount, 1);
}

TEST_F(ModelFiles, NothingWrittenLeavesTheFileEmptyAfterClosing) {
    fs.addFile("/work/NEW.GPS", "old content");
    openForWriting(files, newFile, spec("NEW.GPS"));
    // No block was ever passed on, so it falls to the close to get rid of the old content.
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/work/NEW.GPS"), "");
    EXPECT_EQ(fs.openHandleCount(), 0);
}

TEST_F(ModelFiles, DiskFilesAreWrittenInWholeBlocks) {
    openForWriting(files, newFile, spec("NEW.GPS"));
    const std::string line(TextValue::maxLength, 'w');
    for (int i = 0; i < 9; ++i) write(line);
    closeAllFiles(files);
    const std::size_t total = 9 * (line.size() + 2);
    // The whole blocks, plus one last transfer for the rest. This holds only while the total is
    // not a multiple of the block size: with no rest the count would be one lower, so the number
    // and length of the lines matter.
    ASSERT_EQ(fs.writeRequests.size(), total / diskBlockSize + 1);
    for (std::size_t i = 0; i + 1 < fs.writeRequests.size(); ++i) EXPECT_EQ(fs.writeRequests[i], diskBlockSize);
    EXPECT_EQ(fs.writeRequests.back(), total % diskBlockSize);
    EXPECT_EQ(fs.content("/work/NEW.GPS"), [&] {
        std::string all;
        for (int i = 0; i < 9; ++i) all += line + "\r\n";
        return all;
    }());
}

// Short lines of every length fill the blocks to the last byte, a line end split across two
// blocks included.
TEST_F(ModelFiles, ShortLinesFillEveryBlockExactly) {
    std::mt19937 random(11);
    openForWriting(files, newFile, spec("NEW.GPS"));
    std::string expected;
    // The loop ends between 100 and 190 bytes past the third block: at most 99 before the last
    // line, which adds up to 89 letters and a line end. There is thus always a rest, as the
    // request count below assumes.
    while (expected.size() < 3 * diskBlockSize + 100) {
        const std::string line(random() % 90, static_cast<char>('a' + random() % 26));
        write(line);
        // The expected text is gathered from the very lines written, so the check does not depend
        // on which lengths and letters were drawn.
        expected += line + "\r\n";
    }
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/work/NEW.GPS"), expected);
    ASSERT_EQ(fs.writeRequests.size(), expected.size() / diskBlockSize + 1);
    for (std::size_t i = 0; i + 1 < fs.writeRequests.size(); ++i) EXPECT_EQ(fs.writeRequests[i], diskBlockSize);
}

TEST_F(ModelFiles, ExactlyFullBlockIsPassedOnOnlyWhenTheNextByteComes) {
    openForWriting(files, newFile, spec("NEW.GPS"));
    write(std::string(TextValue::maxLength, 'f'));
    // Lines, each with its line end, up to exactly the end of the block.
    std::size_t left = diskBlockSize - (TextValue::maxLength + 2);
    // Each of these lines takes maxLength + 1 bytes with its line end. A step is taken only with
    // at least maxLength + 3 bytes left, so at least 2 remain after it. Lines of full length would
    // take one byte more and could leave 1, and left - 2 below would then wrap around to a huge
    // length.
    for (; left > TextValue::maxLength + 2; left -= TextValue::maxLength + 1) write(std::string(TextValue::maxLength - 1, 'h'));
    // Fills the block to its last byte: left - 2 letters and a line end of 2.
    write(std::string(left - 2, 'g'));
    EXPECT_TRUE(fs.writeRequests.empty());
    // An empty line still has two bytes. The first finds no room and pushes the full block out;
    // both then wait in the next block, which is why a single request is expected.
    write("");
    EXPECT_EQ(fs.writeRequests, std::vector<std::size_t>{diskBlockSize});
}

TEST_F(ModelFiles, ShortWritesAreFinishedAndNoByteIsRepeated) {
    // The system may take part of a block; the rest goes in further transfers.
    fs.writeLimit = 5000;
    // An interruption on top of the short transfers: the writer has to go on from the byte it had
    // reached. Starting the block again would double bytes, and moving on to the next would lose
    // some.
    fs.injectFault(FakeCall::WriteBlock, FileFault::Interrupted, 1);
    openForWriting(files, newFile, spec("NEW.GPS"));
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        // The changing number of dots varies the line length, so transfer boundaries fall at
        // different places in the lines.
        const std::string line = "STATEMENT " + std::to_string(i) + std::string(i % 50, '.');
        write(line);
        expected += line + "\r\n";
    }
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/work/NEW.GPS"), expected);
}

// ---- Opening: spec, number, the same-file test ----

TEST_F(ModelFiles, FileNumbersMustBeFreeAndInRange) {
    fs.addFile("/work/OLD.GPS", "A\r\n");
    EXPECT_EQ(raisedCode([&] { openForReading(files, 0, spec("OLD.GPS")); }), ErrorCode::BadFileNameOrNumber);
    EXPECT_EQ(raisedCode([&] { openForReading(files, 256, spec("OLD.GPS")); }), ErrorCode::BadFileNameOrNumber);
    EXPECT_EQ(raisedCode([&] { openForReading(files, -1, spec("OLD.GPS")); }), ErrorCode::BadFileNameOrNumber);
    // The accepted range is 1 to 255, so 0, 256 and -1 fail as numbers. 255 itself works, and a
    // second open on it fails for another reason: the number is taken.
    openForReading(files, 255, spec("OLD.GPS"));
    EXPECT_EQ(raisedCode([&] { openForReading(files, 255, spec("OLD.GPS")); }), ErrorCode::FileAlreadyOpen);
    // Only the successful open holds a handle; the refused ones must not leave one behind.
    EXPECT_EQ(fs.openHandleCount(), 1);
}

TEST_F(ModelFiles, OperationsOnTheWrongNumberOrDirectionAreRefused) {
    openOld("A\r\n");
    openForWriting(files, newFile, spec("NEW.GPS"));
    EXPECT_EQ(raisedCode([&] { readLine(files, 3); }), ErrorCode::BadFileNameOrNumber);
    EXPECT_EQ(raisedCode([&] { atEndOfFile(files, 0); }), ErrorCode::BadFileNameOrNumber);
    EXPECT_EQ(raisedCode([&] { atEndOfFile(files, -1); }), ErrorCode::BadFileNameOrNumber);
    EXPECT_EQ(raisedCode([&] { readLine(files, 256); }), ErrorCode::BadFileNameOrNumber);
    EXPECT_EQ(raisedCode([&] { readLine(files, newFile); }), ErrorCode::BadFileMode);
    EXPECT_EQ(raisedCode([&] { writeLine(files, oldFile, spec("x")); }), ErrorCode::BadFileMode);
}

TEST_F(ModelFiles, SpecIsCheckedBeforeTheFileNumber) {
    // Both calls carry two faults, and the one in the name is reported although 0 is no valid file
    // number. Checking the number first would change the report.
    EXPECT_EQ(raisedCode([&] { openForReading(files, 0, spec("A*")); }), ErrorCode::BadFileName);
    EXPECT_EQ(raisedCode([&] { openForWriting(files, 0, spec("KYBD:")); }), ErrorCode::BadFileMode);
}

TEST_F(ModelFiles, SameFileUnderAnyOfItsNamesIsRefused) {
    fs.addDirectory("/work/sub");
    fs.addFile("/work/OLD.GPS", "10 A\r\n");
    // A link shares no part of its name with the old file, so comparing names, even tidied ones,
    // would not be enough to find that it is the same file.
    fs.addLink("/work/LINK.GPS", "/work/OLD.GPS");
    openForReading(files, oldFile, spec("OLD.GPS"));
    for (const char* newSpec : {"OLD.GPS", "./OLD.GPS", "/work/OLD.GPS", "sub/../OLD.GPS", "\\work\\OLD.GPS",
                                "LINK.GPS"}) {
        EXPECT_EQ(raisedCode([&] { openForWriting(files, newFile, spec(newSpec)); }), ErrorCode::FileAlreadyOpen)
            << newSpec;
    }
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/work/OLD.GPS"), "10 A\r\n");
    // The refusal has to come before any cut or write, since the file about to be overwritten is
    // the model still being read.
    EXPECT_EQ(fs.truncateCount, 0);
    EXPECT_EQ(fs.writeRequests.size(), 0u);
}

TEST_F(ModelFiles, NamesThatDifferOnlyInCaseAreDifferentFiles) {
    fs.addFile("/work/model.gps", "A\r\n");
    openForReading(files, oldFile, spec("model.gps"));
    openForWriting(files, newFile, spec("MODEL.GPS"));
    write("B");
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/work/model.gps"), "A\r\n");
    EXPECT_EQ(fs.content("/work/MODEL.GPS"), "B\r\n");
}

TEST_F(ModelFiles, RefusedOpenCreatesNothing) {
    openOld("A\r\n");
    // The codes are not compared here. What matters is that a name refused for any of these
    // reasons leaves no handle open and no file of that name behind.
    for (const char* newSpec : {"A*.GPS", "MODEL?.GPS", "MO+DEL.GPS", "MO:DEL.GPS", "", "C:NEW.GPS", "x\x01y", "PIPE:"}) {
        raisedCode([&] { openForWriting(files, newFile, spec(newSpec)); });
    }
    EXPECT_EQ(fs.openHandleCount(), 1);
    EXPECT_FALSE(fs.contains("/work/A*.GPS"));
    EXPECT_FALSE(fs.contains("/work/MODEL?.GPS"));
    EXPECT_FALSE(fs.contains("/work/MO+DEL.GPS"));
    EXPECT_FALSE(fs.contains("/work/PIPE:"));
}

// ---- Opening faults ----

struct OpenFaultCase {
    const char* name;
    FileFault fault;
    // Kept apart from the code for writing because some faults are reported differently: too many
    // open files reads as FileNotFound but writes as TooManyFiles.
    ErrorCode reading;
    ErrorCode writing;
};

// Takes the parameter interface alone, because the fixture already derives from ::testing::Test
// and TestWithParam would bring in that base a second time.
class OpenFaults : public ModelFiles, public ::testing::WithParamInterface<OpenFaultCase> {};

TEST_P(OpenFaults, GiveTheirReportAndLeaveNothingOpen) {
    const OpenFaultCase& c = GetParam();
    fs.addFile("/work/OLD.GPS", "A\r\n");
    // Reading opens an existing file and writing may create one. These are two different calls of
    // the file system, so the fault is set on both.
    fs.injectFault(FakeCall::OpenExisting, c.fault);
    fs.injectFault(FakeCall::OpenOrCreate, c.fault);
    EXPECT_EQ(raisedCode([&] { openForReading(files, oldFile, spec("OLD.GPS")); }), c.reading);
    EXPECT_EQ(raisedCode([&] { openForWriting(files, newFile, spec("NEW.GPS")); }), c.writing);
    EXPECT_EQ(fs.openHandleCount(), 0);
    EXPECT_FALSE(fs.contains("/work/NEW.GPS"));
    closeAllFiles(files);  // nothing is left in the table either
}

// Faults without a row of their own behave as AnythingElse: FileNotFound for reading, TooManyFiles
// for writing.
INSTANTIATE_TEST_SUITE_P(
    Faults, OpenFaults,
    ::testing::Values(
        OpenFaultCase{"NotFound", FileFault::NotFound, ErrorCode::FileNotFound, ErrorCode::FileNotFound},
        OpenFaultCase{"NotDirectory", FileFault::NotDirectory, ErrorCode::PathNotFound, ErrorCode::PathNotFound},
        OpenFaultCase{"AccessDenied", FileFault::AccessDenied, ErrorCode::PathFileAccessError,
                      ErrorCode::PathFileAccessError},
        OpenFaultCase{"NotPermitted", FileFault::NotPermitted, ErrorCode::PathFileAccessError,
                      ErrorCode::PathFileAccessError},
        OpenFaultCase{"IsDirectory", FileFault::IsDirectory, ErrorCode::PathFileAccessError,
                      ErrorCode::PathFileAccessError},
        OpenFaultCase{"HeldByAnotherProgram", FileFault::WouldBlock, ErrorCode::PermissionDenied,
                      ErrorCode::PermissionDenied},
        OpenFaultCase{"ProgramBeingRun", FileFault::TextFileBusy, ErrorCode::PermissionDenied,
                      ErrorCode::PermissionDenied},
        OpenFaultCase{"WriteProtected", FileFault::ReadOnlyFileSystem, ErrorCode::PermissionDenied,
                      ErrorCode::PermissionDenied},
        OpenFaultCase{"TooManyInProcess", FileFault::TooManyOpenInProcess, ErrorCode::FileNotFound,
                      ErrorCode::TooManyFiles},
        OpenFaultCase{"TooManyInSystem", FileFault::TooManyOpenInSystem, ErrorCode::FileNotFound,
                      ErrorCode::TooManyFiles},
        OpenFaultCase{"DirectoryFull", FileFault::NoSpace, ErrorCode::DiskFull, ErrorCode::DiskFull},
        OpenFaultCase{"NoMedium", FileFault::NoMedium, ErrorCode::DiskNotReady, ErrorCode::DiskNotReady},
        OpenFaultCase{"UnknownMedium", FileFault::WrongMediumType, ErrorCode::DiskMediaError,
                      ErrorCode::DiskMediaError},
        OpenFaultCase{"NoUnit", FileFault::NoSuchDeviceOrAddress, ErrorCode::DeviceUnavailable,
                      ErrorCode::DeviceUnavailable},
        OpenFaultCase{"MediumFault", FileFault::InputOutput, ErrorCode::DeviceIOError, ErrorCode::DeviceIOError},
        OpenFaultCase{"NoKernelMemory", FileFault::OutOfMemory, ErrorCode::OutOfMemory, ErrorCode::OutOfMemory},
        OpenFaultCase{"AnythingElse", FileFault::Other, ErrorCode::FileNotFound, ErrorCode::TooManyFiles}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFiles, MissingFileAndMissingDirectoryAreToldApart) {
    // A plain file in the place of a directory must give PathNotFound as well, although the thing
    // named does exist.
    fs.addFile("/work/plain", "not a directory");
    EXPECT_EQ(raisedCode([&] { openForReading(files, oldFile, spec("OLD.GPS")); }), ErrorCode::FileNotFound);
    EXPECT_EQ(raisedCode([&] { openForReading(files, oldFile, spec("nodir/OLD.GPS")); }),
              ErrorCode::PathNotFound);
    EXPECT_EQ(raisedCode([&] { openForWriting(files, newFile, spec("nodir/NEW.GPS")); }),
              ErrorCode::PathNotFound);
    EXPECT_EQ(raisedCode([&] { openForWriting(files, newFile, spec("plain/NEW.GPS")); }),
              ErrorCode::PathNotFound);
    EXPECT_FALSE(fs.contains("/work/nodir/NEW.GPS"));
}

TEST_F(ModelFiles, DirectoryIsNoModelFileEitherWay) {
    // POSIX lets a directory be opened for reading, so a successful open does not prove that there
    // is a file to read. The handle count at the end makes sure that nothing stays open after the
    // refusal.
    fs.addDirectory("/work/models");
    EXPECT_EQ(raisedCode([&] { openForReading(files, oldFile, spec("models")); }),
              ErrorCode::PathFileAccessError);
    EXPECT_EQ(raisedCode([&] { openForWriting(files, newFile, spec("models")); }),
              ErrorCode::PathFileAccessError);
    EXPECT_EQ(raisedCode([&] { openForReading(files, oldFile, spec("/")); }), ErrorCode::PathFileAccessError);
    EXPECT_EQ(fs.openHandleCount(), 0);
}

TEST_F(ModelFiles, InterruptedOpenIsRetried) {
    fs.addFile("/work/OLD.GPS", "A\r\n");
    // Two interruptions in a row, so a single second attempt would not be enough; the open has to
    // be repeated until it gives another outcome.
    fs.injectFault(FakeCall::OpenExisting, FileFault::Interrupted, 0, 2);
    fs.injectFault(FakeCall::OpenOrCreate, FileFault::Interrupted);
    openForReading(files, oldFile, spec("OLD.GPS"));
    openForWriting(files, newFile, spec("NEW.GPS"));
    EXPECT_EQ(readAllLines(files, oldFile), std::vector<std::string>{"A"});
}

// ---- Faults while reading, writing, closing ----

struct TransferFaultCase {
    // One table serves reading and writing, so it holds only faults whose report is the same in
    // both directions. InputOutput is not among them and has a test of its own.
    const char* name;
    FileFault fault;
    ErrorCode diskFile;
    ErrorCode characterDevice;
};

class ReadFaults : public ModelFiles, public ::testing::WithParamInterface<TransferFaultCase> {};

TEST_P(ReadFaults, GiveTheirReport) {
    const TransferFaultCase& c = GetParam();
    fs.addFile("/work/OLD.GPS", "A\r\n");
    fs.addFile("/dev/ttyX", "A\r\n", FileKind::CharacterDevice);
    // Two faults, one for each file. They are set before the files are opened and the opens still
    // succeed, because opening reads nothing; the first end test is what meets the fault.
    fs.injectFault(FakeCall::ReadBlock, c.fault, 0, 2);
    openForReading(files, oldFile, spec("OLD.GPS"));
    openForReading(files, 3, spec("/dev/ttyX"));
    EXPECT_EQ(raisedCode([&] { atEndOfFile(files, oldFile); }), c.diskFile);
    EXPECT_EQ(raisedCode([&] { atEndOfFile(files, 3); }), c.characterDevice);
    closeAllFiles(files);
    EXPECT_EQ(fs.openHandleCount(), 0);
}

class WriteFaults : public ModelFiles, public ::testing::WithParamInterface<TransferFaultCase> {};

TEST_P(WriteFaults, GiveTheirReportAndCloseTheFileAtOnce) {
    const TransferFaultCase& c = GetParam();
    fs.addFile("/dev/ttyX", "", FileKind::CharacterDevice);
    openForWriting(files, newFile, spec("NEW.GPS"));
    openForWriting(files, 3, spec("/dev/ttyX"));
    // Held in memory, so the disk file meets its fault only when it is closed. The device passes
    // each line on at once and meets its fault in the write itself.
    write("held in the block");
    fs.injectFault(FakeCall::WriteBlock, c.fault, 0, 2);
    EXPECT_EQ(raisedCode([&] { closeAllFiles(files); }), c.diskFile);
    // Number 2 is tried before number 3. Its write fails, it is closed all the same, and the call
    // ends there with the device still open.
    EXPECT_EQ(fs.openHandleCount(), 1);
    EXPECT_EQ(raisedCode([&] { writeLine(files, 3, spec("x")); }), c.characterDevice);
    EXPECT_EQ(fs.openHandleCount(), 0);
    // Must raise nothing: both files left the table together with their reports, so no failed line
    // is tried again.
    closeAllFiles(files);
}

// The first seven faults read differently on a disk file and on a device, where running out of
// space, for one, is a DeviceIOError. The last five concern the medium or the unit itself and give
// one code for both.
const TransferFaultCase transferFaults[] = {
    {"MediumFull", FileFault::NoSpace, ErrorCode::DiskFull, ErrorCode::DeviceIOError},
    {"QuotaReached", FileFault::QuotaExceeded, ErrorCode::DiskFull, ErrorCode::DeviceIOError},
    {"FileTooLarge", FileFault::FileTooLarge, ErrorCode::DiskFull, ErrorCode::DeviceIOError},
    {"HeldByAnotherProgram", FileFault::WouldBlock, ErrorCode::PermissionDenied, ErrorCode::DeviceTimeout},
    {"AccessDenied", FileFault::AccessDenied, ErrorCode::PathFileAccessError, ErrorCode::DeviceIOError},
    {"BrokenPipe", FileFault::BrokenPipe, ErrorCode::PathFileAccessError, ErrorCode::DeviceIOError},
    {"AnythingElse", FileFault::Other, ErrorCode::PathFileAccessError, ErrorCode::DeviceIOError},
    {"WriteProtected", FileFault::ReadOnlyFileSystem, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
    {"NotReady", FileFault::NoMedium, ErrorCode::DiskNotReady, ErrorCode::DiskNotReady},
    {"UnknownMedium", FileFault::WrongMediumType, ErrorCode::DiskMediaError, ErrorCode::DiskMediaError},
    {"UnitGone", FileFault::NoSuchDevice, ErrorCode::DeviceUnavailable, ErrorCode::DeviceUnavailable},
    {"TimedOut", FileFault::TimedOut, ErrorCode::DeviceTimeout, ErrorCode::DeviceTimeout},
};

INSTANTIATE_TEST_SUITE_P(Faults, ReadFaults, ::testing::ValuesIn(transferFaults),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Faults, WriteFaults, ::testing::ValuesIn(transferFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFiles, InputOutputFaultIsADeviceFaultOnlyWhenADeviceTakesOutput) {
    fs.addFile("/work/OLD.GPS", "A\r\n");
    fs.addFile("/dev/ttyX", "", FileKind::CharacterDevice);
    openForReading(files, oldFile, spec("OLD.GPS"));
    openForWriting(files, newFile, spec("NEW.GPS"));
    openForWriting(files, 3, spec("/dev/ttyX"));
    fs.injectFault(FakeCall::ReadBlock, FileFault::InputOutput);
    // Two faults, used in the order of the transfers: first by the line to the device, then by the
    // block of the disk file at the close. The "y" written in between stays in memory and uses up
    // none.
    fs.injectFault(FakeCall::WriteBlock, FileFault::InputOutput, 0, 2);
    EXPECT_EQ(raisedCode([&] { atEndOfFile(files, oldFile); }), ErrorCode::DeviceIOError);
    EXPECT_EQ(raisedCode([&] { writeLine(files, 3, spec("x")); }), ErrorCode::DeviceFault);
    write("y");
    EXPECT_EQ(raisedCode([&] { closeAllFiles(files); }), ErrorCode::DeviceIOError);
}

TEST_F(ModelFiles, DiskFullKeepsEveryBlockAndWhatTheMediumTookThenClosesAtOnce) {
    openOld("A\r\n");
    openForWriting(files, newFile, spec("NEW.GPS"));
    fs.mediumRoom = 2 * diskBlockSize + 100;
    std::string all;
    const ErrorCode code = raisedCode([&] {
        // Has no end condition: the error from the write is what leaves the loop.
        for (int i = 0;; ++i) {
            const std::string line = "LINE " + std::to_string(i) + std::string(90, '-');
            write(line);
            // Reached only when the write has returned, so the failing line is missing here. That
            // does no harm: the error comes when the third block is passed on, and by then this
            // text is already longer than the 2 blocks and 100 bytes compared below.
            all += line + "\r\n";
        }
    });
    EXPECT_EQ(code, ErrorCode::DiskFull);
    EXPECT_EQ(fs.content("/work/NEW.GPS"), all.substr(0, 2 * diskBlockSize + 100));
    EXPECT_EQ(fs.openHandleCount(), 1);  // only the old model file is still open
    closeAllFiles(files);                // and nothing is passed on twice
    EXPECT_EQ(fs.content("/work/NEW.GPS").size(), 2 * diskBlockSize + 100);
}

TEST_F(ModelFiles, FailedCutClosesTheFile) {
    fs.addFile("/work/NEW.GPS", "old");
    fs.injectFault(FakeCall::CreateTemporary, FileFault::NoSpace, 0, 2);  // written in place
    openForWriting(files, newFile, spec("NEW.GPS"));
    fs.injectFault(FakeCall::Truncate, FileFault::NotPermitted);
    EXPECT_EQ(raisedCode([&] { closeAllFiles(files); }), ErrorCode::PathFileAccessError);
    EXPECT_EQ(fs.openHandleCount(), 0);
    EXPECT_EQ(fs.content("/work/NEW.GPS"), "old");
}

TEST_F(ModelFiles, FailedCloseIsReportedAndTheNextCallClosesTheRest) {
    openForWriting(files, 1, spec("ONE.GPS"));
    openForWriting(files, 2, spec("TWO.GPS"));
    openForWriting(files, 3, spec("THREE.GPS"));
    writeLine(files, 1, spec("one"));
    writeLine(files, 2, spec("two"));
    writeLine(files, 3, spec("three"));
    // The fault is tied to one path, so the first file closes normally, the second reports, and
    // the third is not reached.
    fs.injectFault(FakeCall::Close, FileFault::NoSpace, 0, 1, "/work/TWO.GPS");
    EXPECT_EQ(raisedCode([&] { closeAllFiles(files); }), ErrorCode::DiskFull);
    // The file whose close failed counts as closed. The next call must not close it again, only go
    // on with the one that is left.
    EXPECT_EQ(fs.openHandleCount(), 1);
    closeAllFiles(files);
    EXPECT_EQ(fs.openHandleCount(), 0);
    EXPECT_EQ(fs.content("/work/ONE.GPS"), "one\r\n");
    EXPECT_EQ(fs.content("/work/TWO.GPS"), "two\r\n");
    EXPECT_EQ(fs.content("/work/THREE.GPS"), "three\r\n");
}

TEST_F(ModelFiles, InterruptedTransfersAreRetried) {
    // Interruptions come three in a row for reading and for writing; none may reach the caller or
    // cost a byte.
    fs.injectFault(FakeCall::ReadBlock, FileFault::Interrupted, 0, 3);
    fs.injectFault(FakeCall::WriteBlock, FileFault::Interrupted, 0, 3);
    fs.injectFault(FakeCall::Truncate, FileFault::Interrupted, 0, 1);
    openOld("A\r\nB\r\n");
    openForWriting(files, newFile, spec("NEW.GPS"));
    for (const std::string& line : readAllLines(files, oldFile)) write(line);
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/work/NEW.GPS"), "A\r\nB\r\n");
}

// ---- Character devices and the reserved device names ----

TEST_F(ModelFiles, CharacterDeviceIsReadAByteAtATimeAndHasNoEndMark) {
    fs.addFile("/dev/ttyX", "A\x1a" "B\r\nC\nD\rE", FileKind::CharacterDevice);
    openForReading(files, oldFile, spec("/dev/ttyX"));
    EXPECT_EQ(readLine(files, oldFile).view(), "A\x1a" "B");
    // A larger request could wait for input that has not been typed or sent yet, though a whole
    // line is already there.
    for (std::size_t request : fs.readRequests) EXPECT_EQ(request, 1u);
    EXPECT_EQ(readLine(files, oldFile).view(), "C");
    EXPECT_EQ(readLine(files, oldFile).view(), "D");
    // After the carriage return behind "D" the next byte decides whether a line feed belongs to
    // it. It is an E, which must be kept as the start of the next line.
    EXPECT_EQ(readLine(files, oldFile).view(), "E");
    EXPECT_TRUE(atEndOfFile(files, oldFile));
}

TEST_F(ModelFiles, CharacterDeviceGetsEachLineWholeAndIsNeverCut) {
    fs.addFile("/dev/ttyX", "", FileKind::CharacterDevice);
    openForWriting(files, newFile, spec("/dev/ttyX"));
    write("FIRST");
    // The line is there before any close: nothing is held back for a device.
    EXPECT_EQ(fs.content("/dev/ttyX"), "FIRST\r\n");
    write("");
    closeAllFiles(files);
    // One transfer for each line with its line end: 5 + 2 bytes for "FIRST", 2 for the empty line,
    // and none at the close.
    EXPECT_EQ(fs.writeRequests, (std::vector<std::size_t>{7, 2}));
    EXPECT_EQ(fs.truncateCount, 0);
}

TEST_F(ModelFiles, SameDeviceMayBeOpenBothWays) {
    fs.addFile("/dev/ttyS0", "IN\r", FileKind::CharacterDevice);
    openForReading(files, oldFile, spec("COM1:"));
    // Names the same port in lower case and with settings after the colon. The same-file test that
    // refuses a disk file does not apply to it.
    openForWriting(files, newFile, spec("com1:9600,N,8,1"));
    // The returned text is a temporary that lives until the end of this statement, so the view
    // stays valid throughout the write.
    write(readLine(files, oldFile).view());
    closeAllFiles(files);
    EXPECT_EQ(fs.content("/dev/ttyS0"), "IN\rIN\r\n");
}

TEST_F(ModelFiles, KeyboardOpensForReadingAndFailsAtTheFirstEndTest) {
    // Letter case and the text after the colon do not hinder the open. The refusal comes with the
    // first use, and it does not close the file number: the read fails with the same code as the
    // end test.
    openForReading(files, oldFile, spec("kybd:xyz"));
    EXPECT_EQ(raisedCode([&] { atEndOfFile(files, oldFile); }), ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(raisedCode([&] { readLine(files, oldFile); }), ErrorCode::IllegalFunctionCall);
    closeAllFiles(files);
}

TEST_F(ModelFiles, ScreenAndStandardOutputTakeWholeLines) {
    openForWriting(files, newFile, spec("SCRN:"));
    openForWriting(files, 3, spec("cons:"));
    write("10 SEIZE A");
    write("");
    writeLine(files, 3, spec("TO STDOUT"));
    EXPECT_EQ(devices.screen, "10 SEIZE A\r\n\r\n");
    // Each line reaches the screen in one piece, its line end included, so two lines make two
    // writes.
    EXPECT_EQ(devices.screenWrites, 2);
    EXPECT_EQ(devices.standardOutput, "TO STDOUT\r\n");
    closeAllFiles(files);
    EXPECT_EQ(devices.screen, "10 SEIZE A\r\n\r\n");
}

TEST_F(ModelFiles, PrinterWritesToItsPortAndRunsOutOfPaper) {
    fs.addFile("/dev/lp1", "", FileKind::CharacterDevice);
    // Port names count from 1 and device files from 0, so LPT2: is /dev/lp1, just as COM1: is
    // /dev/ttyS0.
    openForWriting(files, newFile, spec("LPT2:"));
    write("PRINTED");
    EXPECT_EQ(fs.content("/dev/lp1"), "PRINTED\r\n");
    fs.injectFault(FakeCall::WriteBlock, FileFault::NoSpace);
    // The same fault gives DeviceIOError on other character devices; a printer without space
    // reports its paper. The port is closed along with the report.
    EXPECT_EQ(raisedCode([&] { write("MORE"); }), ErrorCode::OutOfPaper);
    EXPECT_EQ(fs.openHandleCount(), 0);
}

struct DeviceCase {
    const char* spec;
    ErrorCode reading;  // ErrorCode{} where the open works
    ErrorCode writing;
};

class ReservedDevices : public ModelFiles, public ::testing::WithParamInterface<DeviceCase> {};

// No printer or serial port is present in the fake, so those are unavailable.
TEST_P(ReservedDevices, OpenOnlyInTheDirectionsTheyServe) {
    const DeviceCase& c = GetParam();
    // ErrorCode{} for an open that works.
    const auto outcome = [&](auto open) {
        // A working open is a valid result here, so it needs a value of its own beside the error
        // codes. Anything other than a RunError passes through and fails the test.
        try {
            open();
        } catch (const RunError& error) {
            return error.code;
        }
        return ErrorCode{};
    };
    EXPECT_EQ(outcome([&] { openForReading(files, oldFile, spec(c.spec)); }), c.reading);
    EXPECT_EQ(outcome([&] { openForWriting(files, newFile, spec(c.spec)); }), c.writing);
    // Holds for the rows that open as well: keyboard, screen and standard output are not handles
    // of the file system.
    EXPECT_EQ(fs.openHandleCount(), 0);
    // A reserved name must not end up as an ordinary file in the current directory.
    EXPECT_FALSE(fs.contains(std::string("/work/") + c.spec));
}

// Reading from a printer gives BadFileMode although no printer is present, so the direction is
// checked before the device is looked for.
INSTANTIATE_TEST_SUITE_P(
    Devices, ReservedDevices,
    ::testing::Values(DeviceCase{"KYBD:", ErrorCode{}, ErrorCode::BadFileMode},
                      DeviceCase{"SCRN:", ErrorCode::BadFileMode, ErrorCode{}},
                      DeviceCase{"CONS:", ErrorCode::BadFileMode, ErrorCode{}},
                      DeviceCase{"LPT1:", ErrorCode::BadFileMode, ErrorCode::DeviceUnavailable},
                      DeviceCase{"lpt3:", ErrorCode::BadFileMode, ErrorCode::DeviceUnavailable},
                      DeviceCase{"COM1:", ErrorCode::DeviceUnavailable, ErrorCode::DeviceUnavailable},
                      DeviceCase{"COM2:1200", ErrorCode::DeviceUnavailable, ErrorCode::DeviceUnavailable},
                      DeviceCase{"PIPE:", ErrorCode::DeviceUnavailable, ErrorCode::DeviceUnavailable}));

// However deep inside the service a failure comes, the report names the statement that called
// the operation.
TEST_F(ModelFiles, EveryFailureNamesTheStatementThatCalledTheOperation) {
    fs.addFile("/work/OLD.GPS", std::string(40000, 'L') + "\r\n");
    // Has to stand directly above the statement under test, as the expected line is this one plus
    // 1; a line put between the two breaks the check. The same goes for the two further locations
    // below.
    const auto opening = std::source_location::current();
    const RunError missing = raisedError([&] { openForReading(files, oldFile, spec("NONE.GPS")); });
    EXPECT_EQ(missing.where.line(), opening.line() + 1);
    EXPECT_STREQ(missing.where.file_name(), opening.file_name());

    openForReading(files, oldFile, spec("OLD.GPS"));
    const auto reading = std::source_location::current();
    const RunError tooLong = raisedError([&] { readLine(files, oldFile); });
    EXPECT_EQ(tooLong.code, ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(tooLong.where.line(), reading.line() + 1);

    openForWriting(files, newFile, spec("NEW.GPS"));
    write("10 A");
    fs.injectFault(FakeCall::WriteBlock, FileFault::NoSpace);
    const auto closing = std::source_location::current();
    // The text was handed over by the earlier write, but the fault arises while the held block is
    // passed on, so the report has to name this call and not that write.
    const RunError full = raisedError([&] { closeAllFiles(files); });
    EXPECT_EQ(full.code, ErrorCode::DiskFull);
    EXPECT_EQ(full.where.line(), closing.line() + 1);
}

TEST_F(ModelFiles, PresentPortThatRefusesTheOpenIsUnavailable) {
    fs.addFile("/dev/ttyS1", "", FileKind::CharacterDevice);
    // Here the port exists and the open itself fails, unlike the reserved-device cases with no
    // port present; the caller sees the same code for both.
    fs.injectFault(FakeCall::OpenDevice, FileFault::NoSuchDeviceOrAddress);
    EXPECT_EQ(raisedCode([&] { openForWriting(files, newFile, spec("COM2:")); }), ErrorCode::DeviceUnavailable);
    EXPECT_EQ(fs.openHandleCount(), 0);
}

}  // namespace
}  // namespace renumber::testing
