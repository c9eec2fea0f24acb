// Lines named by their numbers from where they begin, in a named file read again and in a pipe
// counted as it goes, as a report made during the pass asks for them.

#include "services/files/line_locator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"
#include "support/fake_file_system.h"
#include "support/recording_devices.h"

namespace renumber {
namespace {

using testing::FakeFileSystem;

struct Reading {
    FakeFileSystem fileSystem;
    testing::RecordingDevices devices;
    FileTable files{fileSystem, devices};
};

// Where each line begins, by the line rules: after a 13, and after a 10 that ends a line.
std::vector<std::uint64_t> lineStarts(const std::string& model) {
    std::vector<std::uint64_t> starts{0};
    for (std::size_t at = 0; at < model.size(); ++at) {
        if (model[at] == '\r' && at + 1 < model.size() && model[at + 1] == '\n') continue;
        if (model[at] == '\r' || model[at] == '\n') starts.push_back(at + 1);
    }
    return starts;
}

std::string modelOfBlocks() {
    std::string model;
    for (int i = 0; model.size() < 700000; ++i) {
        model += i % 7 == 0 ? "\r\n" : i % 11 == 0 ? "A\rB\n\n" : "10 GENERATE 1\r\n";
    }
    return model + "LAST";
}

TEST(LineLocator, EveryLineReadIsNamedInAFileAndInAPipe) {
    const std::string model = modelOfBlocks();
    const std::vector<std::uint64_t> starts = lineStarts(model);
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "file");
        Reading reading;
        reading.fileSystem.addFile("/OLD.GPS", model, pipe ? FileKind::Other : FileKind::Regular);
        openForReading(reading.files, 1, TextValue("/OLD.GPS"));
        LineLocator locator(reading.files, 1);
        std::size_t line = 0;
        while (!atEndOfFile(reading.files, 1)) {
            readLine(reading.files, 1);
            const std::uint64_t offset = reading.files.files[1]->lineOffset;
            ASSERT_EQ(offset, starts[line]);
            // Every 97th line only, as warnings are few.
            if (line % 97 == 0) {
                ASSERT_EQ(locator.lineAt(offset), line + 1) << line;
            }
            ++line;
        }
        EXPECT_EQ(line, starts.size());
    }
}

TEST(LineLocator, LinesAheadInTheBlockAreNamedBeforeTheyAreRead) {
    // As the pass over whole lines asks: lines of the block beyond the one the file read last.
    const std::string model = "A\r\nB\n\nC\rD\r\nE\n";
    const std::vector<std::uint64_t> starts = lineStarts(model);
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "file");
        Reading reading;
        reading.fileSystem.addFile("/OLD.GPS", model, pipe ? FileKind::Other : FileKind::Regular);
        openForReading(reading.files, 1, TextValue("/OLD.GPS"));
        readLine(reading.files, 1);
        LineLocator locator(reading.files, 1);
        EXPECT_EQ(locator.lineAt(starts[2]), 3u);
        EXPECT_EQ(locator.lineAt(starts[2]), 3u);
        EXPECT_EQ(locator.lineAt(starts[4]), 5u);
        EXPECT_EQ(locator.lineAt(starts[5]), 6u);
    }
}

TEST(LineLocator, AFileThatCannotBeReadAgainNamesNoLine) {
    Reading reading;
    reading.fileSystem.addFile("/OLD.GPS", "A\nB\nC\n");
    openForReading(reading.files, 1, TextValue("/OLD.GPS"));
    readLine(reading.files, 1);
    reading.fileSystem.addFile("/OLD.GPS", "A\n");  // cut meanwhile
    LineLocator locator(reading.files, 1);
    EXPECT_EQ(locator.lineAt(4), 0u);
    EXPECT_EQ(locator.lineAt(5), 0u);
    LineLocator none(reading.files, 2);
    EXPECT_EQ(none.lineAt(0), 0u);
}

}  // namespace
}  // namespace renumber
