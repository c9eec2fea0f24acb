/*
 * Lays key numbers into a row of blanks and redraws the bottom screen row from it, or blanks that
 * row, as the flag in ConsoleScreen says.
 */
#include <string>

#include "services/console/screen_output.h"

namespace renumber {

namespace {

constexpr int labelCount = 10;
constexpr int labelWidth = 8;

}  // namespace

std::string keyLabelRow(int width) {
    std::string row(static_cast<std::size_t>(width), ' ');
    for (int k = 1; k <= labelCount; ++k) {
        const std::string number = std::to_string(k);
        std::size_t column = static_cast<std::size_t>(labelWidth * (k - 1));
        // The bound on column cuts labels at the right edge: 10 starts at index 72, so width 73
        // keeps only its 1.
        for (std::size_t i = 0; i < number.size() && column < row.size(); ++i, ++column) {
            row[column] = number[i];
        }
    }
    return row;
}

void drawBottomRow(Console& console) {
    const ConsoleScreen& screen = console.screen;
    if (screen.height < 2) {
        return;  // the only row is the text area
    }
    if (screen.keyLabelsShown) {
        putCells(console, screen.height, 1, keyLabelRow(screen.width));
    } else {
        blankScreenRows(console, screen.height, screen.height);
    }
}

}  // namespace renumber
