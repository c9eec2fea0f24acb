// The line reader over an arbitrary old model file, against the lines worked out directly
// from its bytes: the same lines in the same order, none holding a byte 0, 10 or 13,
// "Illegal function call" exactly at a line that is too long, the end staying the end, and
// the file itself left as it was. The lines read, written again with CR LF, LF or CR after
// each, read back as the same lines: the three line ends are one.

#include <algorithm>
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

// The lines read, one after another in one text, and where each ends: a model may hold tens
// of thousands of lines, and a text of its own for each would cost more than reading them.
struct Lines {
    std::string bytes;
    std::vector<std::size_t> ends;

    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : ends[i - 1];
        return std::string_view(bytes).substr(start, ends[i] - start);
    }
    void add(std::string_view line) {
        bytes += line;
        ends.push_back(bytes.size());
    }
};

struct Reading {
    Lines lines;
    bool raised = false;
    ErrorCode code{};
};

// Reads to the end as the pass does, alternating the two forms of the read and sometimes
// asking the end test twice, which must consume nothing. `reading` is emptied first; its room
// is kept from input to input, as taking room for the largest model anew for each one cost
// more under the sanitizers than reading most models.
void readEveryLine(FileTable& files, unsigned char style, Reading& reading) {
    reading.lines.bytes.clear();
    reading.lines.ends.clear();
    reading.raised = false;
    reading.code = {};
    TextValue reused;
    try {
        for (std::size_t n = 0; !atEndOfFile(files, oldModelFile); ++n) {
            if ((style & 2) != 0 && atEndOfFile(files, oldModelFile)) {
                check(false, "the end test changed its answer without a read");
            }
            if ((style & 1) != 0 && n % 2 == 1) {
                reading.lines.add(readLine(files, oldModelFile).view());
            } else {
                readLineInto(files, oldModelFile, reused);
                reading.lines.add(reused.view());
            }
        }
    } catch (const RunError& error) {
        reading.raised = true;
        reading.code = error.code;
    }
}

// The lines of the model by the line rules, in the same form as the lines read, and whether
// a line too long follows them; kept from input to input like the lines read.
const Lines& expectedLines(std::string_view model, bool& endsInTooLongLine) {
    static Lines expected;
    expected.bytes.clear();
    expected.ends.clear();
    endsInTooLongLine = forEachModelLine(model, [&](std::string_view line) {
        expected.add(line);
        return true;
    });
    return expected;
}

void checkLines(const Reading& reading, const Lines& expected) {
    const Lines& lines = reading.lines;
    check(lines.size() == expected.size(), "a different number of lines was read");
    // Line by line only to say where they differ.
    const bool same = lines.bytes == expected.bytes && lines.ends == expected.ends;
    for (std::size_t i = 0; !same && i < expected.size(); ++i) {
        check(lines[i] == expected[i], [&] {
            return "line " + std::to_string(i + 1) + " read as '" + showEscapes(lines[i]) + "', expected '" +
                   showEscapes(expected[i]) + "'";
        });
    }
    // One look over all the lines' bytes finds a 0, 10 or 13 in any of them.
    const std::size_t bad = lines.bytes.find_first_of(std::string_view("\0\n\r", 3));
    check(bad == std::string::npos, [&] {
        const auto line = std::upper_bound(lines.ends.begin(), lines.ends.end(), bad) - lines.ends.begin();
        return "line " + std::to_string(line + 1) + " holds a 0, 10 or 13";
    });
}

// The lines once more as a model of their own, each followed by `lineEnd`, read on the same
// file service (whose block the one before left for it). Read in whole blocks, which keeps it
// quick; line ends still fall on the block boundaries.
void checkRereadWith(FileService& service, const Lines& lines, std::string_view lineEnd, unsigned char style) {
    std::string model;
    model.reserve(lines.bytes.size() + lines.size() * lineEnd.size());
    for (std::size_t i = 0; i < lines.size(); ++i) (model += lines[i]) += lineEnd;
    service.fileSystem.addFile("/work/LINES.GPS", std::move(model));
    service.fileSystem.readLimit = static_cast<std::size_t>(-1);
    openForReading(service.files, oldModelFile, TextValue("LINES.GPS"));
    static Reading reading;
    readEveryLine(service.files, style, reading);
    check(!reading.raised, [&] { return "the lines written with '" + showEscapes(lineEnd) + "' raised an error"; });
    check(reading.lines.bytes == lines.bytes && reading.lines.ends == lines.ends, [&] {
        std::size_t i = 0;
        while (i < lines.size() && i < reading.lines.size() && lines[i] == reading.lines[i]) ++i;
        return "the lines written with '" + showEscapes(lineEnd) + "' read back otherwise from line " +
               std::to_string(i + 1) + " on";
    });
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
    bool endsInTooLongLine = false;
    const Lines& expected = expectedLines(model, endsInTooLongLine);

    FileService service(model, readLimit);
    openForReading(service.files, oldModelFile, TextValue("OLD.GPS"));
    static Reading reading;
    readEveryLine(service.files, style, reading);

    checkLines(reading, expected);
    if (endsInTooLongLine) {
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
    for (std::string_view lineEnd : {"\r\n", "\n", "\r"}) {
        checkRereadWith(service, reading.lines, lineEnd, style);
    }
    return 0;
}
