#pragma once
// ConsoleScreen, the one screen state of a run, and the steps under the console operations
// that keep it and the display in step: cells, line ends, scrolling, the cursor and the
// key-label row.

#include <string>
#include <string_view>

#include "services/terminal/cursor_shape.h"
#include "services/terminal/display.h"

namespace renumber {

/// Everything the screen shows is known from here; the display is never read back.
struct ConsoleScreen {
    /// The size and the cursor the display was found with; a cursor on the bottom row is
    /// taken as one on the row above, and the text area scrolls at the first output.
    explicit ConsoleScreen(Display& display);

    Display& display;
    int width = 80;
    int height = 25;
    int row = 1;
    int column = 1;  // width + 1: the row is full and the next character wraps first
    bool keyLabelsShown = false;
    bool scrollAtFirstOutput = false;  // the cursor was found on the bottom row
};

/// The last row of the text area, the rows that scroll (row 1 itself on a one-row screen).
int lastTextRow(const ConsoleScreen& screen);

void putCells(ConsoleScreen& screen, int row, int column, std::string_view codes);
void blankScreenRows(ConsoleScreen& screen, int first, int last);
/// The text area moves up one row; its last row becomes blank; the bottom row stays.
void scrollTextArea(ConsoleScreen& screen);
/// Makes the scroll owed for a cursor found on the bottom row at start, once.
void prepareScreenOutput(ConsoleScreen& screen);

/// Takes the window's new size `size`: the rows of the text area move so that `lastRowKept`
/// (a row of the text area before the change) stays in view, as far down as rows kept above
/// the top allow when the window grows; the bottom row moves to the new bottom row; the cursor
/// moves with its row, and a column beyond the new width waits to wrap. Gives the rows moved
/// up (negative: down).
int fitScreenToWindow(ConsoleScreen& screen, ScreenSize size, int lastRowKept);
/// Outside an answer: takes the window's size when it has changed, the cursor's row kept.
void followWindowSize(ConsoleScreen& screen);

/// Glyphs at the cursor, wrapping at the last column; a piece that fits a row is one write.
void screenWrite(ConsoleScreen& screen, std::string_view codes);
/// Column 1 of the next row, scrolling the text area from its last row.
void screenEndLine(ConsoleScreen& screen);
/// One row down in the same column, scrolling like screenEndLine.
void screenLineDown(ConsoleScreen& screen);
/// Bytes as a device shows them: 13 to column 1, 10 a row down, 7 the bell when
/// `bellOnSeven`, every other byte a glyph.
void showDeviceBytes(ConsoleScreen& screen, std::string_view bytes, bool bellOnSeven);

/// The cursor at its cell of the screen in `shape`; Hidden hides it.
void showScreenCursor(ConsoleScreen& screen, CursorShape shape);
void flushScreen(ConsoleScreen& screen);

/// Row H as the key-label row shows it: cell k of eight columns holds k, for k 1 to 10.
std::string keyLabelRow(int width);
/// Draws row H again: the key-label row when shown, else blanks. Nothing on a one-row screen.
void drawBottomRow(ConsoleScreen& screen);

}  // namespace renumber
