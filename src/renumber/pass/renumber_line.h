#pragma once
// The rules of a line in their order, written once for both routes of the pass: the line step
// runs them on a copy of its line padded with zeros, the pass over whole lines where the line
// stands in the old model file's block. The order: an empty line, a FUNCTION's data line, a
// comment line, a statement line with its old number and then its reminders.

#include <cstddef>

#include "renumber/pass/byte_classes.h"
#include "renumber/pass/line_rules.h"

namespace renumber {

/// What a line is, by the rules.
enum class LineKind {
    Empty,      // nothing is written, and follower mode stays as it is
    Data,       // a FUNCTION's data line, written less one leading blank
    Comment,    // written as it is
    Statement,  // written with the counter's number in place of its old one
    Refused,    // a statement the route could not number: nothing was written for it
};

/// Renumbers the `length` bytes at `line`, of which line_rules::reach more may be read, in
/// follower mode when `follower` (which it keeps). What is written, and how, is the route's:
///   route.copy(from)            the line from place `from` on, without a number;
///   route.number(rest)          the counter's text in front of the bytes from place `rest`
///                               (the old number gone), the counter moved on; the size of the
///                               text, or 0 when the counter cannot move on;
///   route.mayWarn(start, rest, endedData)
///                               whether the statement, with the classes of its first bytes,
///                               may meet a warning's condition; `endedData`: it ended a
///                               FUNCTION's data;
///   route.warnAt(rest, endedData)   once it is numbered, the look at one that may;
///   route.wordsIn(rest)         the reminder words at the candidates in the bytes from `rest`;
///   route.wantedRows()          the rows whose conditions are searched for;
///   route.meets(rows)           the reminders of `rows` whose conditions the statement meets;
///   route.copyRest(rest)        the bytes from `rest` on, after the number.
/// Route::oneWindow: the line and what its searches read lie in 64 bytes from where each starts.
/// Gives back the kind of line, where the line's own observations may be made.
template <typename Route>
[[gnu::always_inline]] inline LineKind renumberLine(const char* line, std::size_t length, bool& follower,
                                                    Route& route) {
    if (length == 0) [[unlikely]] return LineKind::Empty;
    const bool endedData = follower;
    if (follower) {
        if (!line_rules::holdsStatementKeyword(line, length)) {
            route.copy(line_rules::dataLineSkip(line));
            return LineKind::Data;
        }
        follower = false;
    }
    const byte_classes::LineStart start = byte_classes::lineStart(line);
    if (line_rules::isCommentLine(start)) {
        route.copy(0);
        return LineKind::Comment;
    }
    const std::size_t rest = line_rules::oldNumberLength(line, start);
    // The warnings' look while the line's classes are at hand; the watch once it is numbered.
    const bool mayWarn = route.mayWarn(start, rest, endedData);
    const std::size_t numberSize = route.number(rest);
    if (numberSize == 0) [[unlikely]] return LineKind::Refused;
    if (mayWarn) [[unlikely]] route.warnAt(rest, endedData);
    line_rules::WordsFound<> found = route.wordsIn(rest);
    if (found.words != 0) {
        if (line_rules::startsFollowerMode(found)) follower = true;
        // The words whose flags are set already need no second search, unless places are wanted.
        found.words &= route.wantedRows();
        if (found.words != 0) {
            route.meets(line_rules::remindersMet<Route::oneWindow>(found, line + rest, line + length, numberSize));
        }
    }
    route.copyRest(rest);
    return LineKind::Statement;
}

}  // namespace renumber
