#pragma once
// The cell functions of a PC text console (the Windows console's WriteConsoleOutputW,
// ScrollConsoleScreenBufferW, SetConsoleCursorInfo, ...), as the console display uses them.
// Rows and columns count from 1 at the top left of the console window. A test gives cells in
// memory.

#include <string_view>

#include "services/terminal/cell_position.h"
#include "services/terminal/cursor_shape.h"

namespace renumber {

class ConsoleCells {
public:
    virtual ~ConsoleCells() = default;

    /// Columns and rows of the console window now.
    virtual ScreenSize windowSize() = 0;
    /// Where the console's cursor stands now, in the window.
    virtual CellPosition cursor() = 0;
    /// The window's size has been read again after a change: the cells are those of the new
    /// window from now on.
    virtual void followWindow() {}

    /// Shows `glyphs` (one UTF-16 unit a cell) from (row, column) on, in the normal colours.
    virtual void write(int row, int column, std::u16string_view glyphs) = 0;
    /// Rows `top` to `bottom` move up by one and `bottom` becomes blank, across `width` columns.
    virtual void scrollUp(int top, int bottom, int width) = 0;
    /// `count` cells of `row` from `column` on become blank.
    virtual void blank(int row, int column, int count) = 0;
    /// The cursor at (row, column) as an underline or a half-height block; Hidden hides it.
    virtual void placeCursor(int row, int column, CursorShape shape) = 0;
    virtual void beep() = 0;
    /// The console as it was found: its modes, its cursor, its code pages; the cursor then at
    /// (row, column), or, with `row` past the window, at the start of a new line below it.
    virtual void restore(int row, int column) = 0;
};

}  // namespace renumber
