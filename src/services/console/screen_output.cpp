/*
 * Turns text and control bytes into cell writes, scrolls and cursor moves, keeping the position in
 * ConsoleScreen in step with the display. Bytes for the screen are split into runs of glyphs and
 * single controls; a run wraps by ending the line, and a line end either moves down or scrolls the
 * text area. Text and line ends both make the scroll owed from the start before anything else.
 * Redirected output goes a separate way and has its own column count.
 */
#include "services/console/screen_output.h"

#include <algorithm>

namespace renumber {

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char bellCode = 7;
constexpr int maxStreamColumn = 255;  // never below W + 1, so the fit rule is unaffected

bool isDeviceControl(char c, bool bellOnSeven) {
    return c == carriageReturn || c == lineFeed || (bellOnSeven && c == bellCode);
}

}  // namespace

int lastTextRow(const ConsoleScreen& screen) {
    return screen.height > 1 ? screen.height - 1 : 1;
}

void putCells(Console& console, int row, int column, std::string_view codes) {
    console.display.writeCells(row, column, codes);
}

void blankScreenRows(Console& console, int first, int last) {
    console.display.blankRows(first, last);
}

void scrollTextArea(Console& console) {
    console.display.scrollUp(1, lastTextRow(console.screen));
}

void prepareScreenOutput(Console& console) {
    if (console.screen.scrollAtFirstOutput) {
        console.screen.scrollAtFirstOutput = false;
        scrollTextArea(console);
    }
}

void screenWrite(Console& console, std::string_view codes) {
    prepareScreenOutput(console);
    ConsoleScreen& screen = console.screen;
    while (!codes.empty()) {
        // The wrap waits for the next glyph: 80 glyphs from column 1 of an 80-column screen leave
        // column at 81 and the row unchanged.
        if (screen.column > screen.width) {
            screenEndLine(console);
        }
        const auto room = static_cast<std::size_t>(screen.width - screen.column + 1);
        const std::string_view piece = codes.substr(0, room);
        putCells(console, screen.row, screen.column, piece);
        screen.column += static_cast<int>(piece.size());
        codes.remove_prefix(piece.size());
    }
}

void screenEndLine(Console& console) {
    console.screen.column = 1;
    screenLineDown(console);
}

void screenLineDown(Console& console) {
    prepareScreenOutput(console);
    ConsoleScreen& screen = console.screen;
    const int last = lastTextRow(screen);
    // From the bottom row a line end goes on as from the last row of the text area.
    screen.row = std::min(screen.row, last);
    // On a one-row screen last is 1, so a line end scrolls and the row stays 1.
    if (screen.row == last) {
        scrollTextArea(console);
    } else {
        ++screen.row;
    }
}

void showDeviceBytes(Console& console, std::string_view bytes, bool bellOnSeven) {
    while (!bytes.empty()) {
        std::size_t glyphs = 0;
        // Without bellOnSeven a 7 counts as a glyph and goes into a cell with its neighbours.
        while (glyphs < bytes.size() && !isDeviceControl(bytes[glyphs], bellOnSeven)) {
            ++glyphs;
        }
        if (glyphs > 0) {
            screenWrite(console, bytes.substr(0, glyphs));
            bytes.remove_prefix(glyphs);
            continue;
        }
        const char control = bytes.front();
        bytes.remove_prefix(1);
        if (control == carriageReturn) {
            console.screen.column = 1;
        } else if (control == lineFeed) {
            screenLineDown(console);
        } else {
            // Only 7 gets here, since isDeviceControl stops the run above at nothing but 13, 10
            // and 7.
            console.display.bell();
        }
    }
}

void streamWrite(Console& console, std::string_view bytes) {
    console.streams.write(bytes);
    int& column = console.screen.streamColumn;
    for (const char c : bytes) {
        // A line feed alone also returns this count to 1, while on the screen it keeps the column.
        if (c == carriageReturn || c == lineFeed) {
            column = 1;
        } else if (column < maxStreamColumn) {
            ++column;
        }
    }
}

void streamEndLine(Console& console) {
    streamWrite(console, "\r\n");
}

void showScreenCursor(Console& console, CursorShape shape) {
    const ConsoleScreen& screen = console.screen;
    // After a full row the column is width + 1; clamping shows the cursor on the last cell and
    // leaves the pending wrap in ConsoleScreen.
    console.display.showCursor(std::clamp(screen.row, 1, screen.height), std::clamp(screen.column, 1, screen.width),
                               shape);
}

void flushTerminal(Console& console) {
    console.display.flush();
}

}  // namespace renumber
