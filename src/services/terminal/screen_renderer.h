#pragma once
// The screen as the terminal shows it, and the bytes that bring the terminal up to date. No
// I/O here: cell, scroll and cursor changes go in, render() gives the bytes to send. A shadow
// of the cells keeps unchanged cells from being sent again, and the one record of where the
// terminal's cursor stands keeps it from being placed again.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/terminal/cell_position.h"
#include "services/terminal/cursor_shape.h"
#include "services/terminal/terminal_kind.h"

namespace renumber {

/// How the renderer talks to its terminal.
struct RendererSetup {
    int width = 80;                     // columns, 1 to 255
    int height = 25;                    // rows, 1 to 255
    CellPosition cursorAtStart{25, 1};  // where the terminal's cursor stood at start
    CursorShapeForm shapeForm = CursorShapeForm::None;
    bool utf8 = false;                  // glyphs go out as UTF-8, else as ASCII stand-ins
};

class ScreenRenderer {
public:
    /// Nothing of the screen's content is known yet: the first write of any cell sends it.
    explicit ScreenRenderer(const RendererSetup& setup);

    /// The state the run needs: the cursor hidden, and rows 1 to H - 1 a scroll region when
    /// the screen has three rows or more. Each change comes with its undo (takeUndoSteps).
    void start();

    /// Shows `codes` (PC character codes; 0 shows as a blank) in `row` from `column` on,
    /// cut at the last column; a cell outside the screen changes nothing.
    void writeCells(int row, int column, std::string_view codes);
    /// Rows `top` to `bottom` move up by one; `bottom` becomes blank.
    void scrollUp(int top, int bottom);
    /// Rows `first` to `last` become blank.
    void blankRows(int first, int last);
    /// The cursor at (row, column) in `shape`; Hidden hides it. Settled by render().
    void showCursor(int row, int column, CursorShape shape);
    void bell();

    /// The bytes for every change since the last call, the cursor's shape, place and
    /// visibility settled last. Empty when nothing changed.
    std::string render();
    /// The sequences that undo the changes of the terminal's state (beyond its cells) made
    /// since the last call, in the order the changes were made. The undo of a change is
    /// known before the bytes that make it are rendered.
    std::vector<std::string> takeUndoSteps();
    /// After the terminal was given back and taken again (a stop and a continue): the state
    /// the run needs (cursor hidden, the scroll region, the cursor's shape) set again, the
    /// screen blanked and every cell the run knows drawn again; the cursor follows in render().
    /// Cells never written show blank from now on.
    void redrawWhole();
    /// The window's new size: the rows of the text area move up by `shift` (down when it is
    /// negative, rows kept above the top coming back), the bottom row becomes the new bottom
    /// row, cells beyond the new width are kept for a wider window, the state the run needs is
    /// set for the new size and the whole screen drawn again, as after redrawWhole().
    void resize(ScreenSize size, int shift);
    /// Rows of the text area that scrolls and resizes have moved above the top (at most 255).
    int rowsAboveTop() const { return static_cast<int>(above_.size()); }
    /// The bytes that end the run: what was not yet rendered, the cursor to the start of the
    /// row after the last output, `undo` (every undo step, newest first), and a scroll when
    /// that row is below the screen.
    std::string closingBytes(std::string_view undo);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    void placeCursor(int row, int column);
    void appendGlyph(std::uint8_t code);
    void moveShadowUp(int top, int bottom);
    void scrollInRegion(int top, int bottom);
    void applyWantedCursor();
    void registerUndo(std::string_view undo);
    void setScrollRegion(bool send);
    void redrawAll(bool resetRegion);
    void keepAboveTop(int row);
    int textBottom() const { return height_ > 1 ? height_ - 1 : 1; }
    using Row = std::vector<std::int16_t>;
    Row rowCells(int row) const;
    void putRow(int row, const Row& cells);
    std::int16_t& cell(int row, int column) { return shadow_[(row - 1) * rowLength + (column - 1)]; }

    // A row keeps cells for the widest window, so a window that grows again shows them.
    static constexpr int rowLength = 255;

    int width_;
    int height_;
    CursorShapeForm shapeForm_;
    bool utf8_;

    std::string out_;                              // collected until render
    std::vector<std::string> undo_;                // undo steps not yet taken
    std::vector<std::int16_t> shadow_;             // the codes the terminal shows, row by row
    std::deque<Row> above_;                        // text rows moved above the top, oldest first
    std::optional<CellPosition> terminalCursor_;   // where the terminal's cursor is, if known
    bool terminalCursorVisible_ = true;            // a terminal starts with its cursor shown
    std::optional<CursorShape> shapeSent_;         // nullopt: the user's own shape
    bool cursorWanted_ = false;
    CellPosition cursorWantedAt_;
    CursorShape shapeWanted_ = CursorShape::Underline;
    int regionTop_ = 0;                            // the scroll region set, 0 for none
    int regionBottom_ = 0;
    bool regionUndoKept_ = false;                  // the region's undo is registered
    CellPosition lastOutput_;                      // where output ended; the shell goes on below
};

}  // namespace renumber
