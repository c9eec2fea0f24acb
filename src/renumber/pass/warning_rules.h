#pragma once
// Where the dialect's rules have surely broken a line of the model: each condition a pure
// function of the old line as read. They are asked on the few lines that a cheap look at what
// the pass already knows sends them (warning_watch.h), never on every line.

#include <cstddef>
#include <string_view>

namespace renumber::warning_rules {

/// The first word of `text` at or after `from`: words are parted by blanks and tabs. Empty,
/// at the text's end, when there is none.
std::string_view wordFrom(std::string_view text, std::size_t from = 0);

/// A keyword that needs a name in its label field (FUNCTION, VARIABLE, FVARIABLE, BVARIABLE,
/// TABLE, QTABLE, MATRIX, EQU) when `rest` begins with it as a word of its own; empty
/// otherwise. A rest that begins with a blank or a tab has its label field empty in the old
/// model too, so nothing was lost there.
std::string_view namedKeywordFirst(std::string_view rest);

/// The groups of an old number, runs of digits and points parted by single blanks: 2 for
/// '10 20 ' and '100 1 ', 1 for '10  ' and '1.2.3 '.
std::size_t numberGroups(std::string_view oldNumber);

/// The old number as a message quotes it: without the blanks after it.
std::string_view shownNumber(std::string_view oldNumber);

/// A statement keyword written in other case ('function', 'Seize') that is the first or the
/// second word of `words` (a line less its old number), unless one of those two words is a
/// keyword in capitals, which makes the other a label or an operand; empty for none.
std::string_view keywordInOtherCase(std::string_view words);

/// Whether a FUNCTION's data line that holds a keyword looks like data: its first word holds a
/// comma or a slash.
bool looksLikeData(std::string_view line);

/// The first statement keyword in `line` (";" and "*" included), as the line step finds one:
/// what ended a FUNCTION's data. Empty for none.
std::string_view firstKeywordIn(std::string_view line);

/// Whether a line is only blanks (and tabs), one at least.
bool blanksOnly(std::string_view line);

/// The white space in front of a comment mark that keeps the line from being a comment: a
/// tab, or two or more blanks, before the first ";" or "*". Empty when the line's first byte
/// that is no blank or tab is no mark, or when the space is one blank alone.
std::string_view spaceBeforeCommentMark(std::string_view line);

}  // namespace renumber::warning_rules
