#pragma once
// The seam through which the console shows its screen. The console keeps the screen state
// itself (ConsoleScreen) and tells the display which cells to change; it never reads the
// screen back. A terminal shows it, or, in a test, cells in memory.

#include <optional>
#include <string_view>

#include "services/terminal/cell_position.h"
#include "services/terminal/cursor_shape.h"

namespace renumber {

class Display {
public:
    virtual ~Display() = default;

    /// Columns and rows, each 1 to 255: those found at start, then those of the last resize().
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

    /// The window's size, once after each change of it (even to the same size); nullopt when
    /// it has not changed. A screen without a window never changes.
    virtual std::optional<ScreenSize> takeWindowSize() { return std::nullopt; }
    /// The screen takes `size`. The rows of the text area (all rows but the bottom one) move up
    /// by `shift`, into the rows kept above the top, or down when it is negative, with rows
    /// from above coming back; the bottom row becomes the new bottom row; cells beyond the new
    /// width are kept for a wider window. The whole screen is drawn again at the next flush.
    virtual void resize(ScreenSize size, int shift) { static_cast<void>(size), static_cast<void>(shift); }
    /// How many rows resize() and scrollUp() of the text area have moved above the top.
    virtual int rowsAboveTop() const { return 0; }

    /// Puts the screen back as it was found at start. Safe to call more than once.
    virtual void restore() = 0;
};

}  // namespace renumber
