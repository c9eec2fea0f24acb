#pragma once
// The steps under the console operations: cells of the screen and the redirected
// standard output, each kept in step with ConsoleScreen.

#include <string>
#include <string_view>

#include "services/console/console_state.h"

namespace renumber {

/// The last row of the text area, the rows that scroll (row 1 itself on a one-row screen).
int lastTextRow(const ConsoleScreen& screen);

/// Cell changes.
void putCells(Console& console, int row, int column, std::string_view codes);
void blankScreenRows(Console& console, int first, int last);
/// The text area moves up one row; its last row becomes blank; the bottom row stays.
void scrollTextArea(Console& console);
/// Makes the scroll owed for a cursor found on the bottom row at start, once.
void prepareScreenOutput(Console& console);

/// Glyphs at the cursor, wrapping at the last column; a piece that fits a row is one write.
void screenWrite(Console& console, std::string_view codes);
/// Column 1 of the next row, scrolling the text area from its last row.
void screenEndLine(Console& console);
/// One row down in the same column, scrolling like screenEndLine.
void screenLineDown(Console& console);
/// Bytes as a device shows them: 13 to column 1, 10 a row down, 7 the bell when
/// `bellOnSeven`, every other byte a glyph.
void showDeviceBytes(Console& console, std::string_view bytes, bool bellOnSeven);

/// Bytes to the redirected standard output, counted in the stream column.
void streamWrite(Console& console, std::string_view bytes);
void streamEndLine(Console& console);

/// The cursor at its cell of ConsoleScreen in `shape`; Hidden hides it.
void showScreenCursor(Console& console, CursorShape shape);
void flushTerminal(Console& console);

/// Row H as the key-label row shows it: cell k of eight columns holds k, for k 1 to 10.
std::string keyLabelRow(int width);
/// Draws row H again: the key-label row when shown, else blanks. Nothing on a one-row screen.
void drawBottomRow(Console& console);

}  // namespace renumber
