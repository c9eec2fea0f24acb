#pragma once
// The whole pass written plainly from the rules, with no classifier, no masks and neither of
// the program's routes: what both routes are held to, by the tests in every build and by the
// fuzz targets. Lines are split by splitModel's rules, keywords and reminder words searched
// for byte by byte, numbers written by numberText.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "renumber/pass/reminder_words.h"
#include "services/errors/run_error.h"
#include "services/text/number.h"
#include "support/reminder_sets.h"

namespace renumber::testing {

/// What a pass over a model comes to.
struct PlainPass {
    std::string output;  // the bytes of the new model file
    bool stops = false;
    ErrorCode code{};
    ReminderFlags flags;
    std::vector<NotedPlace> places;  // each line of the new model that meets a reminder's condition
    Number lineCounter = 0;
    bool followerMode = false;
    std::uint64_t linesWritten = 0;
};

/// The pass over the bytes of an old model file, from the counter `start` by `increment`.
PlainPass plainPass(std::string_view model, Number start, Number increment);

/// What a statement line is written as, plainly: the counter's number text less its sign,
/// a blank, and the line less its old number.
std::string plainStatement(std::string_view line, Number counter);

/// The old number of a statement line, plainly: the leading run of digits and points in which
/// one blank may follow any of them, and one blank more.
std::size_t plainOldNumberLength(std::string_view line);

}  // namespace renumber::testing
