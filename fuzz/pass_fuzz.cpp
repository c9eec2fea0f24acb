// The whole pass over an arbitrary old model file, through the file service over the
// in-memory file system. Every non-empty line read gives exactly one line written; a statement
// line is written as the number text of the line counter without its sign position, a blank
// and the line less its old number; comment lines are written unchanged and FUNCTION data
// lines less one leading blank; a line too long to read, a rewritten line too long to hold or
// a counter beyond the largest single stops the pass with its error and keeps every line
// before it; the reminder flags follow the statement lines, and each line that meets a
// reminder's condition is told at its line of the new model; the old model file never changes.
// What is expected is the pass written plainly from the rules (tests/support/plain_pass.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "file_service_fixture.h"
#include "fuzz_check.h"
#include "renumber/pass/pass_state.h"
#include "renumber/pass/model_pass.h"
#include "services/errors/run_error.h"
#include "services/files/model_files.h"
#include "support/model_lines.h"
#include "support/plain_pass.h"
#include "support/reminder_sets.h"

using namespace renumber;
using namespace renumber::fuzz;
using namespace renumber::testing;

namespace {

// Starting numbers and increments people type, and the ones at the edges of the number text
// and of single precision.
constexpr Number startingNumbers[] = {10,    1,         0,         -5,   0.5f,  100,
                                      1000,  9999999,   16777216,  0.1f, -0.5f, 3e38f,
                                      1e-7f, 123456.7f, 99999.99f, 1e10f};
constexpr Number increments[] = {10,  1,     0,    -1,    0.5f,  0.1f, 5, 100,
                                 -10, 0.25f, 1e7f, 3e38f, 1e-3f, 7,    2, 1e37f};

// Where the new model file first differs from what was expected, for the report.
std::string firstDifference(const std::string& written, const std::string& expected) {
    std::size_t at = 0;
    while (at < written.size() && at < expected.size() && written[at] == expected[at]) ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "the new model file differs at byte " + std::to_string(at) + ": written '" +
           showEscapes(std::string_view(written).substr(from, 80)) + "', expected '" +
           showEscapes(std::string_view(expected).substr(from, 80)) + "'";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input{data, size};
    const std::size_t readLimit = readLimitFrom(input.byte());
    const Number start = numberFrom(input, startingNumbers);
    const Number increment = numberFrom(input, increments);
    static std::string model;
    expandModel(input.rest(), model);

    FileService service(model, readLimit);
    PassState state;
    RecordedPlaces places;
    state.places = &places;
    state.lineCounter = start;
    state.increment = increment;
    openForReading(service.files, oldModelFile, TextValue("OLD.GPS"));
    openForWriting(service.files, newModelFile, TextValue("NEW.GPS"));
    bool stopped = false;
    ErrorCode code{};
    try {
        renumberModel(state, service.files);
    } catch (const RunError& error) {
        stopped = true;
        code = error.code;
    }
    // As at the end of a run: every file closed, the output held for the new one passed on.
    closeAllFiles(service.files);

    const PlainPass expected = plainPass(model, start, increment);
    const std::string& written = service.fileSystem.content(FileService::newModelName);
    check(written == expected.output, [&] { return firstDifference(written, expected.output); });
    check(stopped == expected.stops, stopped ? "the pass stopped on a model it can renumber"
                                             : "the pass went on past a line it cannot handle");
    check(!stopped || code == expected.code, "the pass stopped with another error than expected");
    check(service.fileSystem.content(FileService::oldModelName) == model,
          "the old model file changed");
    check(service.fileSystem.openHandleCount() == 0, "a handle is still open after closing");
    if (!stopped) {
        check(state.lineCounter == expected.lineCounter,
              "the line counter ended elsewhere than one increment per statement line");
        check(state.reminders == expected.flags, "the reminder flags differ from those of the lines");
        check(places.noted == expected.places, "the places noted differ from the lines that meet a condition");
    }
    return 0;
}
