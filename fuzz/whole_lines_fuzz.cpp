// The pass over whole lines against the line step alone: an arbitrary old model file and
// counter, read in blocks of many sizes, written to a medium that may take short writes or run
// full, renumbered once with the lines that lie whole in the block taken from it where they
// stand and once with every line through the line step. Both must write the same bytes in the
// same transfers, stop (or not) with the same error, and leave the same pass state, to the bit.
// The line step is told to note the places of the reminders, and so is the faster pass for
// half the inputs: the places must agree, and the flags must not depend on whether they are
// wanted. For half the inputs both look for the warnings too, which must be the same, at the
// same lines of the old model (their lines are found by reading the model again, so those
// inputs leave the reads uncompared).

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_service_fixture.h"
#include "fuzz_check.h"
#include "support/model_lines.h"
#include "renumber/pass/pass_state.h"
#include "renumber/pass/model_pass.h"
#include "support/line_by_line_pass.h"
#include "support/recorded_warnings.h"
#include "support/reminder_sets.h"
#include "renumber/pass/warning_watch.h"
#include "services/files/line_locator.h"
#include "services/errors/run_error.h"
#include "services/files/line_reading.h"
#include "services/files/model_files.h"

using namespace renumber;
using namespace renumber::fuzz;
using namespace renumber::testing;

namespace {

// Counters where the decimal digits change form or leave off: digit counts, the exponent form
// from 10^7, the exact range of singles up to 2^24 and its doubling spacings above, 10^8, zero
// and below it; and counters that are not whole.
constexpr Number startingNumbers[] = {10,       1,        0,         -5,        9999990,  9999999,
                                      16777200, 16777216, 33554400,  99999992,  -9999995, 0.5f,
                                      1e-7f,    3e38f,    -0.0f,     123456.7f};
constexpr Number increments[] = {10, 1, 0, -1, 7, 100, -10, 2, 4, 1e7f, 6777216, 0.5f, 0.1f, -0.0f, 3e38f, 16};

// What the medium does with writes: takes them whole, takes at most a few bytes a time, or
// runs full somewhere in the model.
struct Medium {
    std::size_t writeLimit = static_cast<std::size_t>(-1);
    std::size_t room = static_cast<std::size_t>(-1);
};

Medium mediumFrom(unsigned char selector) {
    Medium medium;
    if (selector < 160) return medium;
    if (selector < 208) {
        medium.writeLimit = 1u + selector % 48u * 97u;
    } else {
        medium.room = (selector - 208u) * 1500u;
    }
    return medium;
}

struct Outcome {
    std::string written;
    std::vector<std::size_t> writes;
    std::vector<std::size_t> reads;
    std::optional<ErrorCode> stoppedWith;
    PassState state;
    RecordedPlaces places;
    std::uint64_t droppedZeros = 0;  // what the warning about bytes 0 counts
    std::vector<std::string> warnings;
};

template <typename Pass>
Outcome renumberWith(const std::string& model, std::size_t readLimit, const Medium& medium, Number start,
                     Number increment, bool placesWanted, bool warningsWanted, Pass pass) {
    FileService service(model, readLimit, true);
    service.fileSystem.writeLimit = medium.writeLimit;
    service.fileSystem.mediumRoom = medium.room;
    Outcome outcome;
    outcome.state.lineCounter = start;
    outcome.state.increment = increment;
    if (placesWanted) outcome.state.places = &outcome.places;
    openForReading(service.files, oldModelFile, TextValue("OLD.GPS"));
    openForWriting(service.files, newModelFile, TextValue("NEW.GPS"));
    {
        // The locator's handle, which reads the old model again, is closed before the files are.
        LineLocator locator(service.files, oldModelFile);
        RecordedWarnings warnings(locator);
        WarningWatch watch(warnings);
        if (warningsWanted) outcome.state.warnings = &watch;
        try {
            pass(outcome.state, service.files);
        } catch (const RunError& error) {
            outcome.stoppedWith = error.code;
        }
        watch.finish();
        outcome.warnings = warnings.told;
        outcome.state.warnings = nullptr;
    }
    // Asked while the old model file is open, unless a write error has closed it.
    try {
        outcome.droppedZeros = droppedZeroBytes(service.files, oldModelFile);
    } catch (const RunError&) {
    }
    // As at the end of a run: every file closed, the output held for the new one passed on.
    try {
        closeAllFiles(service.files);
    } catch (const RunError& error) {
        if (!outcome.stoppedWith) outcome.stoppedWith = error.code;
        closeAllFiles(service.files);
    }
    outcome.written = service.fileSystem.takeContent(FileService::newModelName);
    outcome.writes = service.fileSystem.writeRequests;
    outcome.reads = service.fileSystem.readRequests;
    check(service.fileSystem.openHandleCount() == 0, "a handle is still open after closing");
    return outcome;
}

bool sameBits(Number a, Number b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

std::string firstDifference(const std::string& fast, const std::string& byLines) {
    std::size_t at = 0;
    while (at < fast.size() && at < byLines.size() && fast[at] == byLines[at]) ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "the new model files differ at byte " + std::to_string(at) + ": whole lines '" +
           showEscapes(std::string_view(fast).substr(from, 80)) + "', line by line '" +
           showEscapes(std::string_view(byLines).substr(from, 80)) + "'";
}

void checkSameState(const PassState& fast, const PassState& byLines) {
    check(sameBits(fast.lineCounter, byLines.lineCounter), [&] {
        return "line counter " + std::to_string(fast.lineCounter) + " against " + std::to_string(byLines.lineCounter);
    });
    check(fast.followerMode == byLines.followerMode, "follower state");
    check(fast.linesWritten == byLines.linesWritten, "count of the lines written");
    check(fast.reminders == byLines.reminders, "reminder flags");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input{data, size};
    const std::size_t readLimit = readLimitFrom(input.byte());
    const Medium medium = mediumFrom(input.byte());
    const Number start = numberFrom(input, startingNumbers);
    const Number increment = numberFrom(input, increments);
    static std::string model;
    expandModel(input.rest(), model);

    const bool placesWanted = model.size() % 2 == 0;
    const bool warningsWanted = model.size() % 4 < 2;
    const Outcome fast =
        renumberWith(model, readLimit, medium, start, increment, placesWanted, warningsWanted, renumberModel);
    const Outcome byLines =
        renumberWith(model, readLimit, medium, start, increment, true, warningsWanted, renumberModelLineByLine);

    check(fast.written == byLines.written, [&] { return firstDifference(fast.written, byLines.written); });
    check(fast.writes == byLines.writes, "the new model file was written in other transfers");
    // The warnings' locator reads the old model again, when the routes ask for the lines.
    check(warningsWanted || fast.reads == byLines.reads, "the old model file was read in other transfers");
    check(fast.stoppedWith == byLines.stoppedWith, [&] {
        const auto name = [](const std::optional<ErrorCode>& code) {
            return code ? std::to_string(static_cast<int>(*code)) : std::string("none");
        };
        return "stopped with " + name(fast.stoppedWith) + " against " + name(byLines.stoppedWith);
    });
    checkSameState(fast.state, byLines.state);
    check(fast.droppedZeros == byLines.droppedZeros, "a different count of the bytes 0 dropped");
    check(!placesWanted || fast.places.noted == byLines.places.noted, "the places noted differ");
    check(!placesWanted || fast.places.oldOffsets == byLines.places.oldOffsets,
          "the places noted begin elsewhere in the old model");
    check(fast.warnings == byLines.warnings, [&] {
        std::string told = "the warnings differ:";
        for (const std::string& line : fast.warnings) told += "\n  whole lines: " + line;
        for (const std::string& line : byLines.warnings) told += "\n  line by line: " + line;
        return told;
    });
    return 0;
}
