// The whole pass over an arbitrary old model file, through the file service over the
// in-memory file system. Every non-empty line read gives exactly one line written; a statement
// line is written as the number text of the line counter without its sign position, a blank
// and the line less its old number; comment lines are written unchanged and FUNCTION data
// lines less one leading blank; a line too long to read, a rewritten line too long to hold or
// a counter beyond the largest single stops the pass with its error and keeps every line
// before it; the reminder flags follow the statement lines, and each line that meets a
// reminder's condition is told at its line of the new model; the old model file never changes.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_service_fixture.h"
#include "fuzz_check.h"
#include "renumber/pass/pass_state.h"
#include "renumber/pass/model_pass.h"
#include "renumber/pass/statement_keywords.h"
#include "services/errors/run_error.h"
#include "services/files/model_files.h"
#include "services/text/number_text.h"
#include "support/model_lines.h"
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

// Whether `word` stands in `line` from `at`, a byte at a time: memcmp is a call that the
// sanitizers and the fuzzer's compare hooks look into.
bool standsAt(std::string_view line, std::size_t at, std::string_view word) {
    if (line.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (line[at + i] != word[i]) return false;
    }
    return true;
}

// Whether a statement keyword stands anywhere in the line: at each place, the keywords that
// begin with its byte are tried. A library search for each keyword in turn took a sixth of
// the target's time, in the calls it makes.
bool holdsKeyword(std::string_view line) {
    static const auto keywordsByFirstByte = [] {
        std::array<std::vector<std::string_view>, 256> table;
        for (std::string_view keyword : StatementKeywords) {
            table[static_cast<unsigned char>(keyword.front())].push_back(keyword);
        }
        return table;
    }();
    for (std::size_t at = 0; at < line.size(); ++at) {
        for (std::string_view keyword : keywordsByFirstByte[static_cast<unsigned char>(line[at])]) {
            if (standsAt(line, at, keyword)) return true;
        }
    }
    return false;
}

bool isComment(std::string_view line) {
    return line.starts_with('*') || line.starts_with(';') || line.starts_with(" *") ||
           line.starts_with(" ;");
}

bool isDigitOrPoint(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

// What is left of a statement line once its old number is gone.
std::string_view withoutOldNumber(std::string_view line) {
    if (line.empty() || !isDigitOrPoint(line.front())) return line;
    while (!line.empty() && isDigitOrPoint(line.front())) {
        line.remove_prefix(1);
        if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return line;
}

struct ExpectedPass {
    std::string output;  // the bytes of the new model file
    bool stops = false;
    ErrorCode code{};
    ReminderFlags flags;
    std::vector<NotedPlace> places;  // each line of the new model that meets a reminder's condition
    Number lineCounter = 0;
};

void stopWith(ExpectedPass& expected, ErrorCode code) {
    expected.stops = true;
    expected.code = code;
}

void writeExpected(ExpectedPass& expected, std::string_view line, std::uint64_t& lines) {
    expected.output.append(line);
    expected.output.append("\r\n");
    ++lines;
}

ExpectedPass expectedPass(std::string_view model, Number start, Number increment) {
    ExpectedPass expected;
    Number counter = start;
    bool follower = false;
    std::uint64_t lines = 0;  // written
    // The lines one by one, none of them kept: false stops at a line the pass stops at.
    const bool endsInTooLongLine = forEachModelLine(model, [&](std::string_view line) {
        if (line.empty()) return true;
        if (follower) {
            if (!holdsKeyword(line)) {
                writeExpected(expected, line.front() == ' ' ? line.substr(1) : line, lines);
                return true;
            }
            follower = false;
        }
        if (isComment(line)) {
            writeExpected(expected, line, lines);
            return true;
        }
        const std::string number{numberText(counter).view()};
        check(!number.empty() && (number.front() == ' ' || number.front() == '-'),
              [&] { return "a number text without its sign position: '" + number + "'"; });
        const std::string_view rest = withoutOldNumber(line);
        if (number.size() + 1 + rest.size() > TextValue::maxLength) {
            stopWith(expected, ErrorCode::IllegalFunctionCall);
            return false;
        }
        const Number next = counter + increment;
        if (std::isinf(next)) {
            stopWith(expected, ErrorCode::Overflow);
            return false;
        }
        counter = next;
        const std::string written = number.substr(1) + " " + std::string(rest);
        writeExpected(expected, written, lines);
        const ReminderFlags met = remindersByPlainSearch(written);
        if (written.find("FUNCTION") != std::string::npos) follower = true;
        expected.flags |= met;
        if (met.any()) expected.places.push_back({lines, met});
        return true;
    });
    if (!expected.stops && endsInTooLongLine)
        stopWith(expected, ErrorCode::IllegalFunctionCall);
    expected.lineCounter = counter;
    return expected;
}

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

    const ExpectedPass expected = expectedPass(model, start, increment);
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
