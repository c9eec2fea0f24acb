#pragma once
// The answer being typed as the screen shows it, chosen once at start: on the screen whenever
// the user can see one (standard input or output the console), nowhere when both are
// redirected. The entry line editor draws through this and never asks which it has.

#include <cstddef>
#include <memory>
#include <string_view>

#include "services/console/console_output.h"
#include "services/console/console_screen.h"
#include "services/terminal/cursor_shape.h"

namespace renumber {

class AnswerEcho {
public:
    virtual ~AnswerEcho() = default;

    /// A new answer begins at the cursor, or at the start of the next row when a prompt
    /// filled its row.
    virtual void begin() = 0;
    /// The cells of `text` from index `first` to its end written again, and the cells it
    /// covered before and no longer covers blanked.
    virtual void redraw(std::string_view text, std::size_t first) = 0;
    /// The screen cursor to the cell of index `cursor`, never beyond the last column.
    virtual void placeCursor(std::size_t cursor) = 0;
    /// Shows the cursor at its cell in `shape`, or hides it (Hidden), and sends the screen.
    virtual void showCursor(CursorShape shape) = 0;
    /// Text written at the cursor, after the answer.
    virtual void writeAfter(std::string_view text) = 0;
    /// The line end after Enter, from the row the cursor stood on.
    virtual void endLine() = 0;
    /// When the window's size has changed: the screen follows it, and the answer `text` is
    /// laid out again from its first cell at the new width, whole, with the cursor at index
    /// `cursor`, the rows from the prompt to its end kept in view where they fit.
    virtual void refit(std::string_view text, std::size_t cursor) = 0;
};

/// The answer shown on `screen`, scrolling the text area as it grows.
std::unique_ptr<AnswerEcho> makeScreenEcho(ConsoleScreen& screen);
/// An answer nobody sees.
std::unique_ptr<AnswerEcho> makeNoEcho();
/// An answer the terminal echoes itself (line mode): only the text written after it, the
/// "*Break*" of a break, goes to `output`.
std::unique_ptr<AnswerEcho> makeLineEcho(ConsoleOutput& output);

}  // namespace renumber
