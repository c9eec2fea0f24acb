#pragma once
// The seam through which the console shows its screen. The console keeps the screen state
// itself (ConsoleScreen) and tells the display which cells to change; it never reads the
// screen back. A terminal shows it, or, in a test, cells in memory.

#include <string_view>

#include "services/terminal/cell_position.h"
#include "services/terminal/cursor_shape.h"

namespace renumber {

class Display {
public:
    virtual ~Display() = default;

    /// Columns and rows found at start, each 1 to 255.
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Where the cursor stood at start.
    virtual CellPosition cursorAtStart() const = 0;

    /// Shows `codes` (each byte a PC character code, 0 to 255, shown as its glyph) in the
    /// cells of `row` from `column` on; the caller never passes column width().
    virtual void writeCells(int row, int column, std::string_view codes) = 0;
    /// Rows top to bottom move up by one; `bottom` becomes blank; other rows stay.
    virtual void scrollUp(int top, int bottom) = 0;
    /// Rows first to last become blank.
    virtual void blankRows(int first, int last) = 0;
    /// The cursor at (row, column) in `shape`; CursorShape::Hidden hides it.
    virtual void showCursor(int row, int column, CursorShape shape) = 0;
    virtual void bell() = 0;
    /// Sends what the calls above have collected, in one write.
    virtual void flush() = 0;

    /// Puts the screen back as it was found at start. Safe to call more than once.
    virtual void restore() = 0;
};

}  // namespace renumber
