// The line reader over an arbitrary old model file, against the lines worked out directly
// from its bytes: the same lines in the same order, none holding a byte 0, 10 or 13,
// "Illegal function call" exactly at a line that is too long, the end staying the end, and
// the file itself left as it was. The lines read, written again with CR LF, LF or CR after
// each, read back as the same lines: the three line ends are one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_service_fixture.h"
#include "fuzz_check.h"
#include "services/errors/run_error.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"
#include "support/model_lines.h"

using namespace renumber;
using namespace renumber::fuzz;
using namespace renumber::testing;

namespace {

constexpr int oldModelFile = 1;

struct Reading {
    std::vector<std::string> lines;
    bool raised = false;
    ErrorCode code{};
};

// Reads to the end as the pass does, alternating the two forms of the read and sometimes
// asking the end test twice, which must consume nothing.
Reading readEveryLine(FileTable& files, unsigned char style) {
    Reading reading;
    TextValue reused;
    try {
        for (std::size_t n = 0; !atEndOfFile(files, oldModelFile); ++n) {
            if ((style & 2) != 0 && atEndOfFile(files, oldModelFile)) {
                check(false, "the end test changed its answer without a read");
            }
            if ((style & 1) != 0 && n % 2 == 1) {
                reading.lines.emplace_back(readLine(files, oldModelFile).view());
            } else {
                readLineInto(files, oldModelFile, reused);
                reading.lines.emplace_back(reused.view());
            }
        }
    } catch (const RunError& error) {
        reading.raised = true;
        reading.code = error.code;
    }
    return reading;
}

void checkLines(const Reading& reading, const std::vector<std::string>& expected) {
    check(reading.lines.size() == expected.size(), "a different number of lines was read");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        check(reading.lines[i] == expected[i], [&] {
            return "line " + std::to_string(i + 1) + " read as '" + showEscapes(reading.lines[i]) +
                   "', expected '" + showEscapes(expected[i]) + "'";
        });
        check(reading.lines[i].find_first_of(std::string_view("\0\n\r", 3)) == std::string::npos,
              [&] { return "line " + std::to_string(i + 1) + " holds a 0, 10 or 13"; });
    }
}

// The lines once more as a model of their own, each followed by `lineEnd`. Read in whole
// blocks, which keeps it quick; line ends still fall on the block boundaries.
void checkRereadWith(const std::vector<std::string>& lines, std::string_view lineEnd, unsigned char style) {
    std::string model;
    for (const std::string& line : lines) (model += line) += lineEnd;
    FileService service(model, static_cast<std::size_t>(-1));
    openForReading(service.files, oldModelFile, TextValue("OLD.GPS"));
    const Reading reading = readEveryLine(service.files, style);
    check(!reading.raised, [&] { return "the lines written with '" + showEscapes(lineEnd) + "' raised an error"; });
    checkLines(reading, lines);
    closeAllFiles(service.files);
}

void checkEndStays(FileTable& files) {
    check(atEndOfFile(files, oldModelFile), "the end test is false again after the end");
    bool raised = false;
    try {
        readLine(files, oldModelFile);
    } catch (const RunError& error) {
        raised = error.code == ErrorCode::InputPastEndOfFile;
    }
    check(raised, "reading at the end did not raise \"Input past end of file\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input{data, size};
    const std::size_t readLimit = readLimitFrom(input.byte());
    const unsigned char style = input.byte();
    const std::string model = expandModel(input.rest());
    const ModelLines expected = splitModel(model);

    FileService service(model, readLimit);
    openForReading(service.files, oldModelFile, TextValue("OLD.GPS"));
    const Reading reading = readEveryLine(service.files, style);

    checkLines(reading, expected.lines);
    for (std::string_view lineEnd : {"\r\n", "\n", "\r"}) {
        checkRereadWith(reading.lines, lineEnd, style);
    }
    if (expected.endsInTooLongLine) {
        check(reading.raised && reading.code == ErrorCode::IllegalFunctionCall,
              "a line longer than the longest did not raise \"Illegal function call\"");
    } else {
        check(!reading.raised, "reading a readable model raised an error");
        checkEndStays(service.files);
    }
    closeAllFiles(service.files);
    check(service.fileSystem.openHandleCount() == 0, "a handle is still open after closing");
    check(service.fileSystem.content(FileService::oldModelName) == model,
          "the old model file changed");
    return 0;
}
