#pragma once
// A terminal that lives in memory, for the tests of the console: W x H cells of PC character
// codes, a cursor, a count of bells and a script of keys. The tests read the screen back from it.

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/terminal/display.h"
#include "services/terminal/keyboard.h"

namespace renumber {

/// What the console asked of the terminal, counted since the last resetCounters().
struct TerminalCounters {
    int cellWrites = 0;     // writeCells calls
    int cellsWritten = 0;   // codes passed to writeCells
    int scrolls = 0;
    int blanks = 0;         // blankRows calls
    int cursorShows = 0;    // showCursor calls, hiding included
    int bells = 0;
    int flushes = 0;
    int outOfRange = 0;     // calls that named a cell outside the screen
    int resizes = 0;        // resize calls
};

class MemoryTerminal final : public Display, public Keyboard {
public:
    MemoryTerminal(int width = 80, int height = 25, CellPosition cursorAtStart = {});

    int width() const override { return width_; }
    int height() const override { return height_; }
    CellPosition cursorAtStart() const override { return cursorAtStart_; }

    void writeCells(int row, int column, std::string_view codes) override;
    void scrollUp(int top, int bottom) override;
    void blankRows(int first, int last) override;
    void showCursor(int row, int column, CursorShape shape) override;
    void bell() override;
    void flush() override;

    void restore() override;

    /// The size a WindowResized key read last brought, once.
    std::optional<ScreenSize> takeWindowSize() override;
    /// Cells are cut at the new width; rows move as Display says.
    void resize(ScreenSize size, int shift) override;
    int rowsAboveTop() const override { return static_cast<int>(above_.size()); }

    std::optional<Key> readKey() override;
    bool keyWaiting() override;
    void discardTypeAhead() override;

    /// The codes of row `row`, all W of them.
    std::string rowText(int row) const;
    /// Row `row` without the blanks at its end.
    std::string trimmedRow(int row) const;
    char cell(int row, int column) const;
    CellPosition cursor() const { return cursor_; }
    CursorShape cursorShape() const { return shape_; }
    /// Every shape showCursor was given, in order, hidden included.
    const std::vector<CursorShape>& shapesShown() const { return shapesShown_; }

    /// Keys handed out by readKey in order; when they run out, readKey gives nullopt.
    void pressKey(Key key);
    /// The window takes `size` at this point of the keys: a WindowResized key that brings it.
    void resizeWindow(ScreenSize size);
    /// Each byte as the Character key of that code.
    void typeText(std::string_view text);
    /// Keys waiting count as not yet typed: keyWaiting() answers false, as at typing speed.
    void setTypingSlow(bool slow) { slow_ = slow; }
    std::size_t keysLeft() const { return keys_.size(); }

    const TerminalCounters& counters() const { return counters_; }
    void resetCounters() { counters_ = {}; }
    int restores() const { return restores_; }
    /// Keys read while changes to the screen were still unflushed (a prompt nobody sees yet).
    int keyReadsBeforeFlush() const { return keyReadsBeforeFlush_; }

private:
    bool inside(int row, int column) const;
    std::string& rowCells(int row) { return cells_[static_cast<std::size_t>(row - 1)]; }

    int width_;
    int height_;
    CellPosition cursorAtStart_;
    int textBottom() const { return height_ > 1 ? height_ - 1 : 1; }

    std::deque<std::string> cells_;
    std::deque<std::string> above_;            // text rows moved above the top
    std::deque<ScreenSize> sizesToCome_;       // one for each WindowResized key not yet read
    std::optional<ScreenSize> windowSize_;     // brought by the last WindowResized key read
    CellPosition cursor_;
    CursorShape shape_ = CursorShape::Hidden;
    std::vector<CursorShape> shapesShown_;
    std::deque<Key> keys_;
    bool slow_ = false;
    TerminalCounters counters_;
    int restores_ = 0;
    bool unflushed_ = false;
    int keyReadsBeforeFlush_ = 0;
};

}  // namespace renumber
