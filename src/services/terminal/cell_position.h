#pragma once

namespace renumber {

/// A cell of the screen, 1-based.
struct CellPosition {
    int row = 1;
    int column = 1;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

/// Columns and rows of a screen, each 1 to 255.
struct ScreenSize {
    int width = 80;
    int height = 25;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

}  // namespace renumber
