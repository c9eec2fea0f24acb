// The text after a byte 26 that ended a model before the end of its file, counted in an
// ordinary file and told only where a pipe's block shows it.

#include "services/files/end_mark.h"

#include <gtest/gtest.h>

#include <string>

#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"
#include "support/fake_file_system.h"
#include "support/recording_devices.h"

namespace renumber {
namespace {

using testing::FakeFileSystem;

struct Case {
    const char* name;
    std::string model;
    FileKind kind;
    bool found;
    std::uint64_t markOffset;
    bool counted;
    std::uint64_t bytes;
};

TextAfterMark readToTheEnd(const Case& c, std::size_t readLimit) {
    FakeFileSystem fileSystem;
    testing::RecordingDevices devices;
    FileTable files{fileSystem, devices};
    fileSystem.addFile("/OLD.GPS", c.model, c.kind);
    fileSystem.readLimit = readLimit;
    openForReading(files, 1, TextValue("/OLD.GPS"));
    while (!atEndOfFile(files, 1)) readLine(files, 1);
    return textAfterEndMark(files, 1);
}

TEST(EndMark, TheTextAfterAMarkBeforeTheEndOfTheFile) {
    const std::string tail(600000, 'x');
    const Case cases[] = {
        {"in a line", "A\r\nB\x1a" "CDE", FileKind::Regular, true, 4, true, 3},
        {"at a line's start", "A\r\n\x1a\r\nB\r\n", FileKind::Regular, true, 3, true, 5},
        {"a long tail", "A\x1a" + tail, FileKind::Regular, true, 1, true, 600000},
        {"a second mark after it", "A\x1a\x1a", FileKind::Regular, true, 1, true, 1},
        {"a pipe", "A\x1aXYZ", FileKind::Other, true, 1, false, 3},
        // A mark as the file's last byte, as old editors ended files, loses nothing.
        {"the last byte", "A\r\nB\r\n\x1a", FileKind::Regular, false, 0, false, 0},
        {"no mark", "A\r\nB", FileKind::Regular, false, 0, false, 0},
        {"an empty file", "", FileKind::Regular, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextAfterMark after = readToTheEnd(c, static_cast<std::size_t>(-1));
        EXPECT_EQ(after.found, c.found);
        if (!c.found) continue;
        EXPECT_EQ(after.markOffset, c.markOffset);
        EXPECT_EQ(after.counted, c.counted);
        EXPECT_EQ(after.bytes, c.bytes);
    }
}

TEST(EndMark, APipeWhoseBlockEndsAtTheMarkTellsNothing) {
    // Whether more came after is not known without reading on, which a pipe is not.
    const Case c{"", "AB\x1a" "CD", FileKind::Other, false, 0, false, 0};
    EXPECT_FALSE(readToTheEnd(c, 3).found);
    EXPECT_TRUE(readToTheEnd(c, 4).found);
}

}  // namespace
}  // namespace renumber
