// The line ends of a model counted by the line rules however its bytes are cut, and the place
// of the line last read: read again from a named file, or counted as a pipe's blocks went.

#include "services/files/line_count.h"

#include <gtest/gtest.h>

#include <string>

#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"
#include "support/fake_file_system.h"
#include "support/model_lines.h"
#include "support/raised_code.h"
#include "support/recording_devices.h"

namespace renumber {
namespace {

using testing::FakeFileSystem;

std::uint64_t countAtOnce(std::string_view bytes) {
    bool afterCarriageReturn = false;
    return countLineEnds(bytes, afterCarriageReturn);
}

TEST(LineCount, EveryLineEndCountsOnceAndACarriageReturnLineFeedOnce) {
    struct Case {
        std::string bytes;
        std::uint64_t ends;
    };
    const Case cases[] = {
        {"", 0},
        {"A", 0},
        {"A\n", 1},
        {"A\r", 1},
        {"A\r\n", 1},
        {"\n\n", 2},
        {"\r\r", 2},
        {"\n\r", 2},
        {"\r\n\n", 2},
        {"\r\n\r\n", 2},
        {std::string("\r\0\n", 3), 2},
        {"\x1a\n", 1},
        // Past a word of eight bytes, and across its edge.
        {"1234567\r\n", 1},
        {"1234567\n\r", 2},
        {"12345678\r\n", 1},
        {"\r\r\r\r\r\r\r\r\n\n", 9},
        {"\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n", 17},
        {"\xff\xfe\x8d\x8a\x0d\x0a\x0c\x0b\x0e\x09\x1d\x1a\x2d\x2a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(countAtOnce(c.bytes), c.ends);
    }
}

TEST(LineCount, ACountInPiecesIsTheCountOfTheWhole) {
    // Every byte that matters at every place against the words' edges, cut at every place.
    std::string model;
    for (int i = 0; i < 300; ++i) model += "\r\n\0A\x8a\x8d\r\r\n\n"[i * 7 % 10];
    for (std::size_t cut = 0; cut <= model.size(); ++cut) {
        bool afterCarriageReturn = false;
        const std::uint64_t first = countLineEnds(std::string_view(model).substr(0, cut), afterCarriageReturn);
        const std::uint64_t second = countLineEnds(std::string_view(model).substr(cut), afterCarriageReturn);
        ASSERT_EQ(first + second, countAtOnce(model)) << cut;
    }
    // As many ends as the line rules read lines from a model with no mark in it, but for a last
    // line without an end.
    const std::size_t lines = testing::splitModel(model).lines.size();
    const bool lastLineEnded = model.back() == '\r' || model.back() == '\n';
    EXPECT_EQ(countAtOnce(model) + (lastLineEnded ? 0 : 1), lines);
}

// The model read through the file service until `lines` lines have been read (or the end).
struct Reading {
    FakeFileSystem fileSystem;
    testing::RecordingDevices devices;
    FileTable files{fileSystem, devices};
};

void readLines(FileTable& files, int count) {
    for (int i = 0; i < count && !atEndOfFile(files, 1); ++i) readLine(files, 1);
}

TEST(LineCount, ThePlaceOfTheLineLastReadInANamedFileAndInAPipe) {
    struct Case {
        const char* name;
        std::string model;
        int linesRead;
        std::uint64_t number;
    };
    std::string block;
    while (block.size() < 300000) block += "GENERATE 1\n";
    const Case cases[] = {
        {"first line", "A\nB\n", 1, 1},
        {"second line", "A\nB\n", 2, 2},
        {"empty lines count", "A\n\n\r\nB\r\n", 3, 3},
        {"after a mark", "\xef\xbb\xbf" "A\nB\n", 2, 2},
        {"lines past a block", std::string(100000, '\n') + block + "C\r" + block + "D", 100000 + 2 * 27273 + 2,
         100000 + 2 * 27273 + 2},
    };
    for (const Case& c : cases) {
        for (const bool pipe : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pipe ? " (pipe)" : " (file)"));
            Reading reading;
            reading.fileSystem.addFile("/OLD.GPS", c.model, pipe ? FileKind::Other : FileKind::Regular);
            openForReading(reading.files, 1, TextValue("/OLD.GPS"));
            readLines(reading.files, c.linesRead);
            const LinePlace place = placeOfLastLine(reading.files, 1);
            EXPECT_EQ(place.number, c.number);
            EXPECT_FALSE(place.tooLong);
        }
    }
}

TEST(LineCount, ALineTooLongIsNamedAsTooLong) {
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe);
        Reading reading;
        reading.fileSystem.addFile("/OLD.GPS", "A\n\nB\n" + std::string(40000, 'L') + "\nC\n",
                                   pipe ? FileKind::Other : FileKind::Regular);
        openForReading(reading.files, 1, TextValue("/OLD.GPS"));
        readLines(reading.files, 3);
        EXPECT_EQ(testing::raisedCode([&] { readLine(reading.files, 1); }), ErrorCode::IllegalFunctionCall);
        const LinePlace place = placeOfLastLine(reading.files, 1);
        EXPECT_EQ(place.number, 4u);
        EXPECT_TRUE(place.tooLong);
    }
}

TEST(LineCount, NoPlaceForAFileNotOpenForReadingOrOneGoneSinceItWasRead) {
    Reading reading;
    EXPECT_EQ(placeOfLastLine(reading.files, 1).number, 0u);
    EXPECT_EQ(placeOfLastLine(reading.files, 0).number, 0u);
    EXPECT_EQ(placeOfLastLine(reading.files, 300).number, 0u);
    reading.fileSystem.addFile("/OLD.GPS", "A\nB\nC\n");
    openForReading(reading.files, 1, TextValue("/OLD.GPS"));
    readLines(reading.files, 3);
    reading.fileSystem.addFile("/OLD.GPS", "A\n");
    EXPECT_EQ(placeOfLastLine(reading.files, 1).number, 0u);
}

}  // namespace
}  // namespace renumber
