// The line reader over an arbitrary old model file, against the lines worked out directly
// from its bytes: the same lines in the same order, none holding a byte 0, 10 or 13,
// "Illegal function call" exactly at a line that is too long, the end staying the end, and
// the file itself left as it was. The lines read, written again with CR LF, LF or CR after
// each, read back as the same lines: the three line ends are one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The lines of a model, one after another in one text, and where each ends: a model may hold
// tens of thousands of lines, and a text of its own for each would cost more than reading them.
struct Lines {
    std::string bytes;
    std::vector<std::size_t> ends;

    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : ends[i - 1];
        return {bytes.data() + start, ends[i] - start};
    }
    void add(std::string_view line) {
        bytes += line;
        ends.push_back(bytes.size());
    }
};

// How a reading to the end went: the lines read, each already compared with the one expected
// as it came, and the error that stopped it.
struct Reading {
    std::size_t lines = 0;
    bool raised = false;
    ErrorCode code{};
};

[[gnu::noinline]] void reportUnexpectedLine(const Lines& expected, std::size_t i, std::string_view line,
                                            const std::string& what) {
    check(i < expected.size(), [&] { return what + ": more lines read than the model holds"; });
    check(false, [&] {
        return what + ": line " + std::to_string(i + 1) + " read as '" + showEscapes(line) + "', expected '" +
               showEscapes(expected[i]) + "'";
    });
}

// Line `i` read as `line`, of the reading `what` names, must be the one expected. The report
// is made out of line: the texts it builds would otherwise give every call a stack frame,
// which the sanitizers make costly.
void checkNextLine(const Lines& expected, std::size_t i, std::string_view line, const std::string& what) {
    if (i < expected.size() && line == expected[i]) return;
    reportUnexpectedLine(expected, i, line, what);
}

// Reads to the end as the pass does, alternating the two forms of the read and sometimes
// asking the end test twice, which must consume nothing. Nothing is kept of the lines read:
// each is compared with the one expected where it stands.
Reading readEveryLine(FileTable& files, unsigned char style, const Lines& expected, const std::string& what) {
    Reading reading;
    TextValue reused;
    try {
        for (; !atEndOfFile(files, oldModelFile); ++reading.lines) {
            if ((style & 2) != 0 && atEndOfFile(files, oldModelFile)) {
                check(false, "the end test changed its answer without a read");
            }
            if ((style & 1) != 0 && reading.lines % 2 == 1) {
                checkNextLine(expected, reading.lines, readLine(files, oldModelFile).view(), what);
            } else {
                readLineInto(files, oldModelFile, reused);
                checkNextLine(expected, reading.lines, reused.view(), what);
            }
        }
    } catch (const RunError& error) {
        reading.raised = true;
        reading.code = error.code;
    }
    return reading;
}

// The lines of the model by the line rules, and whether a line too long follows them; their
// room is kept from input to input, as taking room for the largest model anew for each one
// cost more under the sanitizers than reading most models.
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
    check(reading.lines == expected.size(), "a different number of lines was read");
    // The lines read are the ones expected, so one look over these bytes finds a 0, 10 or 13
    // in any of them.
    const std::size_t bad = expected.bytes.find_first_of(std::string_view("\0\n\r", 3));
    check(bad == std::string::npos, [&] {
        const auto line = std::upper_bound(expected.ends.begin(), expected.ends.end(), bad) - expected.ends.begin();
        return "line " + std::to_string(line + 1) + " holds a 0, 10 or 13";
    });
}

// The lines once more as a model of their own, each followed by `lineEnd`, read on the same
// file service (whose block the one before left for it). Read in whole blocks, which keeps it
// quick; line ends still fall on the block boundaries. The model's room is kept from reading
// to reading.
void checkRereadWith(FileService& service, const Lines& lines, std::string_view lineEnd, unsigned char style) {
    static std::string model;
    model.resize(lines.bytes.size() + lines.size() * lineEnd.size());
    char* out = model.data();
    for (std::size_t i = 0, start = 0; i < lines.size(); start = lines.ends[i++]) {
        const std::size_t length = lines.ends[i] - start;
        if (length != 0) std::memcpy(out, lines.bytes.data() + start, length);
        out += length;
        for (const char byte : lineEnd) *out++ = byte;
    }
    const std::string name = "/work/LINES.GPS";
    service.fileSystem.addFile(name, std::move(model));
    service.fileSystem.readLimit = static_cast<std::size_t>(-1);
    openForReading(service.files, oldModelFile, TextValue("LINES.GPS"));
    const std::string what = "the lines written with '" + showEscapes(lineEnd) + "'";
    const Reading reading = readEveryLine(service.files, style, lines, what);
    check(!reading.raised, [&] { return what + " raised an error"; });
    check(reading.lines == lines.size(), [&] {
        return what + " read back " + std::to_string(reading.lines) + " lines of " + std::to_string(lines.size());
    });
    closeAllFiles(service.files);
    model = service.fileSystem.takeContent(name);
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
    static std::string model;
    expandModel(input.rest(), model);
    bool endsInTooLongLine = false;
    const Lines& expected = expectedLines(model, endsInTooLongLine);

    FileService service(model, readLimit);
    openForReading(service.files, oldModelFile, TextValue("OLD.GPS"));
    const Reading reading = readEveryLine(service.files, style, expected, "the model");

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
    // A first line that begins with a byte-order mark, written as a model again, starts that model
    // with the mark, which the reading drops.
    const bool markLeads = expected.size() != 0 && expected[0].starts_with("\xEF\xBB\xBF");
    if (markLeads) return 0;
    for (std::string_view lineEnd : {"\r\n", "\n", "\r"}) {
        checkRereadWith(service, expected, lineEnd, style);
    }
    return 0;
}
