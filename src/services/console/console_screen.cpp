/*
 * Turns text and device bytes into cell writes on a display while keeping the cursor position
 * itself. showDeviceBytes splits its bytes into glyph runs and controls; runs go to screenWrite,
 * which cuts them at the row's end, and line ends go through screenLineDown, which scrolls when
 * the text area is full. Both of these first make the scroll owed from start, while putCells and
 * blankScreenRows neither do that nor move the cursor. The display learns the cursor's place only
 * from showScreenCursor, so output costs no cursor updates.
 */
#include "services/console/console_screen.h"

#include <algorithm>

namespace renumber {

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char bellCode = 7;
constexpr int labelCount = 10;
constexpr int labelWidth = 8;

bool isDeviceControl(char c, bool bellOnSeven) {
    return c == carriageReturn || c == lineFeed || (bellOnSeven && c == bellCode);
}

}  // namespace

ConsoleScreen::ConsoleScreen(Display& shown)
    : display(shown), width(std::clamp(shown.width(), 1, 255)), height(std::clamp(shown.height(), 1, 255)) {
    const CellPosition start = shown.cursorAtStart();
    row = std::clamp(start.row, 1, height);
    column = std::clamp(start.column, 1, width);
    // With 25 rows and a cursor found at row 25, column 10, the kept cursor becomes row 24, column
    // 10, and the matching scroll waits until something is written. A one-row screen has no
    // separate bottom row, so nothing is owed there.
    if (height > 1 && row == height) {
        // Output never starts on the bottom row: the text area makes room above it.
        row = lastTextRow(*this);
        scrollAtFirstOutput = true;
    }
}

int lastTextRow(const ConsoleScreen& screen) {
    return screen.height > 1 ? screen.height - 1 : 1;
}

void putCells(ConsoleScreen& screen, int row, int column, std::string_view codes) {
    screen.display.writeCells(row, column, codes);
}

void blankScreenRows(ConsoleScreen& screen, int first, int last) {
    screen.display.blankRows(first, last);
}

void scrollTextArea(ConsoleScreen& screen) {
    screen.display.scrollUp(1, lastTextRow(screen));
}

void prepareScreenOutput(ConsoleScreen& screen) {
    if (screen.scrollAtFirstOutput) {
        screen.scrollAtFirstOutput = false;
        scrollTextArea(screen);
    }
}

int fitScreenToWindow(ConsoleScreen& screen, ScreenSize size, int lastRowKept) {
    size = {std::clamp(size.width, 1, 255), std::clamp(size.height, 1, 255)};
    // Must be read before screen.height is overwritten below; afterwards the old bottom row can no
    // longer be told from a text row.
    const bool onBottomRow = screen.height > 1 && screen.row == screen.height;
    const int newLast = size.height > 1 ? size.height - 1 : 1;
    // With kept row 24 and a window cut to 20 rows, newLast is 19 and 5 rows go up. Grown to 30
    // rows with 3 rows above the top, newLast is 29 and min(3, 5) gives -3, so the kept row ends
    // on 27.
    const int shift = lastRowKept > newLast ? lastRowKept - newLast
                                            : -std::min(screen.display.rowsAboveTop(), newLast - lastRowKept);
    screen.display.resize(size, shift);
    screen.width = size.width;
    screen.height = size.height;
    screen.row = onBottomRow && size.height > 1 ? size.height : std::clamp(screen.row - shift, 1, newLast);
    screen.column = std::min(screen.column, screen.width + 1);
    if (screen.keyLabelsShown) {
        drawBottomRow(screen);
    }
    return shift;
}

void followWindowSize(ConsoleScreen& screen) {
    if (const auto size = screen.display.takeWindowSize()) {
        // A cursor on the bottom row lies outside the text area, so the last text row is kept in
        // its place.
        fitScreenToWindow(screen, *size, std::min(screen.row, lastTextRow(screen)));
    }
}

void screenWrite(ConsoleScreen& screen, std::string_view codes) {
    prepareScreenOutput(screen);
    while (!codes.empty()) {
        // The wrap happens here, before a further glyph, and not when the row fills; a line end
        // after a full row therefore leaves no empty row.
        if (screen.column > screen.width) {
            screenEndLine(screen);
        }
        // At least 1 after the wrap above, since the width is at least 1, so each pass consumes
        // something. At width 80 and column 30, 100 codes go out as pieces of 51 and 49.
        const auto room = static_cast<std::size_t>(screen.width - screen.column + 1);
        const std::string_view piece = codes.substr(0, room);
        putCells(screen, screen.row, screen.column, piece);
        screen.column += static_cast<int>(piece.size());
        codes.remove_prefix(piece.size());
    }
}

void screenEndLine(ConsoleScreen& screen) {
    screen.column = 1;
    screenLineDown(screen);
}

void screenLineDown(ConsoleScreen& screen) {
    prepareScreenOutput(screen);
    const int last = lastTextRow(screen);
    // From the bottom row a line end goes on as from the last row of the text area.
    screen.row = std::min(screen.row, last);
    if (screen.row == last) {
        scrollTextArea(screen);
    } else {
        ++screen.row;
    }
}

void showDeviceBytes(ConsoleScreen& screen, std::string_view bytes, bool bellOnSeven) {
    while (!bytes.empty()) {
        std::size_t glyphs = 0;
        while (glyphs < bytes.size() && !isDeviceControl(bytes[glyphs], bellOnSeven)) {
            ++glyphs;
        }
        if (glyphs > 0) {
            screenWrite(screen, bytes.substr(0, glyphs));
            bytes.remove_prefix(glyphs);
            continue;
        }
        const char control = bytes.front();
        bytes.remove_prefix(1);
        if (control == carriageReturn) {
            // This also cancels a pending wrap: 80 glyphs followed by 13 and 10 move down one row,
            // not two.
            screen.column = 1;
        } else if (control == lineFeed) {
            screenLineDown(screen);
        } else {
            screen.display.bell();
        }
    }
}

void showScreenCursor(ConsoleScreen& screen, CursorShape shape) {
    // The kept column may be width + 1 while a wrap is pending; the cursor is then shown on the
    // last cell.
    screen.display.showCursor(std::clamp(screen.row, 1, screen.height), std::clamp(screen.column, 1, screen.width),
                              shape);
}

void flushScreen(ConsoleScreen& screen) {
    screen.display.flush();
}

std::string keyLabelRow(int width) {
    std::string row(static_cast<std::size_t>(width), ' ');
    for (int k = 1; k <= labelCount; ++k) {
        const std::string number = std::to_string(k);
        std::size_t column = static_cast<std::size_t>(labelWidth * (k - 1));
        // The bound cuts labels on narrow screens: at width 73 the 10 starts at index 72 and only
        // its 1 is drawn.
        for (std::size_t i = 0; i < number.size() && column < row.size(); ++i, ++column) {
            row[column] = number[i];
        }
    }
    return row;
}

void drawBottomRow(ConsoleScreen& screen) {
    if (screen.height < 2) {
        return;  // the only row is the text area
    }
    if (screen.keyLabelsShown) {
        putCells(screen, screen.height, 1, keyLabelRow(screen.width));
    } else {
        blankScreenRows(screen, screen.height, screen.height);
    }
}

}  // namespace renumber
