#include "renumber/pass/block_pass.h"

#include <gtest/gtest.h>

#include <string>

#include "renumber/pass/model_pass.h"
#include "support/line_by_line_pass.h"
#include "services/files/console_devices.h"
#include "support/fake_file_system.h"
#include "services/files/file_table.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"

namespace renumber {
namespace {

constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

// Drops what goes to the screen or to standard output, so such output takes no part in the
// comparison.
class NoDevices final : public ConsoleDevices {
public:
    void writeToScreen(std::string_view) override {}
    void writeToStandardOutput(std::string_view) override {}
};

// The old model file in an in-memory file system, open as file 1, and the new one as file 2.
struct Files {
    // The read limit is set before the file is opened, so it holds from the first read on. The
    // bare names opened here resolve to the /work directory, where the outcome is later looked up.
    explicit Files(const std::string& model, std::size_t readLimit = unlimited) {
        fileSystem.addFile("/work/OLD.GPS", model);
        fileSystem.readLimit = readLimit;
        openForReading(files, oldModelFile, TextValue("OLD.GPS"));
        openForWriting(files, newModelFile, TextValue("NEW.GPS"));
    }
    testing::FakeFileSystem fileSystem;
    NoDevices devices;
    // Built from references to the two members above, so it must stay declared after them: members
    // are set up in this order and destroyed in reverse.
    FileTable files{fileSystem, devices};
};

// The new model file a pass writes over `model`, the blocks read whole.
template <typename Pass>
std::string writtenBy(Pass pass, const std::string& model) {
    Files files(model);
    PassState state;
    state.lineCounter = 10;
    state.increment = 10;
    pass(state, files.files);
    closeAllFiles(files.files);
    return files.fileSystem.content("/work/NEW.GPS");
}

std::string repeated(const std::string& lines, int times) {
    std::string model;
    for (int i = 0; i < times; ++i) model += lines;
    return model;
}

// The routes against each other on every kind of line are model_pass_test.cpp's; these are
// about the pass over whole lines alone.
TEST(WholeLines, ReadNothingPastTheEndOfTheBlock) {
    // Short lines of every kind at every place where the first block's memory ends, all of
    // them searched: under the address sanitizer, a look past the block is a fault.
    const std::string lines = "T FUNCTION RN\r\n1\r\n\r\n2\r\n*\r\n10 TRANSFER .\r\nX\r\n";
    for (std::size_t shift = 0; shift < 64; ++shift) {
        std::string model(shift, ' ');
        model += "\r\n";
        while (model.size() < 64 * 1024 - 400) model += "* " + std::string(60, '-') + "\r\n";
        model += repeated(lines, 20);
        ASSERT_EQ(writtenBy(renumberModel, model), writtenBy(renumberModelLineByLine, model)) << "shifted by " << shift;
    }
}

TEST(WholeLines, StopBeforeTheFirstLineTheyLeaveToTheLineStep) {
    // The byte 0, which the line reader drops, leaves the third line to the line step.
    Files files(std::string("10 A\r\n20 B\r\n30 C") + '\0' + "D\r\n40 E\r\n");
    PassState state;
    state.lineCounter = 10;
    state.increment = 10;
    // The block is fetched by the first end test, as the pass does.
    ASSERT_FALSE(atEndOfFile(files.files, oldModelFile));
    renumberWholeLines(state, files.files);
    // Two lines took 10 and 20. The third must leave the counter alone, or the line step would
    // give it the wrong number.
    EXPECT_EQ(state.lineCounter, 30.0f);
    // Reading goes on at the very start of the third line, so the block pass must not have
    // consumed any of it.
    EXPECT_EQ(readLine(files.files, oldModelFile).view(), "30 CD");
    closeAllFiles(files.files);
    EXPECT_EQ(files.fileSystem.content("/work/NEW.GPS"), "10 A\r\n20 B\r\n");
}

}  // namespace
}  // namespace renumber
