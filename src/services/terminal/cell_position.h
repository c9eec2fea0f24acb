#pragma once

namespace renumber {

/// A cell of the screen, 1-based.
struct CellPosition {
    int row = 1;
    int column = 1;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

}  // namespace renumber
