#pragma once
// The screen of a PC text console, drawn with its cell functions. It keeps what every cell
// holds, as the terminal's renderer does, so that a window that changes its size is drawn
// again whole: the rows nearest the cursor stay in view, the bottom row stays the bottom row,
// and cells beyond the window's width are kept for a window that grows again.

#include <deque>
#include <string>
#include <vector>

#include "services/terminal/console_cells.h"
#include "services/terminal/display.h"

namespace renumber {

class ConsoleWindowDisplay final : public Display {
public:
    /// `cells` must outlive the display. The size and the cursor are the window's at start.
    explicit ConsoleWindowDisplay(ConsoleCells& cells);
    ~ConsoleWindowDisplay() override;
    ConsoleWindowDisplay(const ConsoleWindowDisplay&) = delete;
    ConsoleWindowDisplay& operator=(const ConsoleWindowDisplay&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    CellPosition cursorAtStart() const override { return cursorAtStart_; }

    void writeCells(int row, int column, std::string_view codes) override;
    void scrollUp(int top, int bottom) override;
    void blankRows(int first, int last) override;
    void showCursor(int row, int column, CursorShape shape) override;
    void bell() override;
    void flush() override {}
    /// The window's size when it differs from the screen's (the console may say nothing of a
    /// change, so the window is looked at).
    std::optional<ScreenSize> takeWindowSize() override;
    void resize(ScreenSize size, int shift) override;
    int rowsAboveTop() const override { return static_cast<int>(above_.size()); }
    /// The cursor to the start of the row after the last output, and the console as it was.
    void restore() override;

private:
    using Row = std::vector<std::uint8_t>;
    Row& row(int number) { return rows_[static_cast<std::size_t>(number - 1)]; }
    void drawRow(int number);
    void keepAboveTop(const Row& row);

    // A row keeps cells for the widest window, so a window that grows again shows them.
    static constexpr int rowLength = 255;

    ConsoleCells& cells_;
    int width_;
    int height_;
    CellPosition cursorAtStart_;
    std::vector<Row> rows_;  // the codes every cell shows
    std::deque<Row> above_;  // text rows moved above the top, oldest first
    int lastOutputRow_ = 0;  // the row the last output went to, 0 for none
    bool restored_ = false;
};

/// The cell text of `codes`: the code page 437 glyph of each code, 0 shown as a blank.
std::u16string consoleGlyphs(std::string_view codes);

}  // namespace renumber
