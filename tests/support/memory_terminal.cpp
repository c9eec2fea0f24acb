/*
 * Keeps the screen as one string per row, with rows and columns counted from 1, and the rows that
 * scrolled off it in above_. Drawing calls count themselves and mark the output unflushed; one
 * whose range leaves the screen is counted as outOfRange and changes no cell. Keys come from a
 * queue the test fills. A new window size travels there as a key, with the size in a second queue,
 * until readKey() reaches it and takeWindowSize() hands it over once.
 */
#include "support/memory_terminal.h"

#include <algorithm>
#include <utility>

namespace renumber {

namespace {

constexpr char blank = ' ';

int clampSize(int size) {
    return std::clamp(size, 1, 255);
}

}  // namespace

MemoryTerminal::MemoryTerminal(int width, int height, CellPosition cursorAtStart)
    : width_(clampSize(width)),
      height_(clampSize(height)),
      cursorAtStart_(cursorAtStart),
      cells_(static_cast<std::size_t>(height_), std::string(static_cast<std::size_t>(width_), blank)),
      cursor_(cursorAtStart) {}

bool MemoryTerminal::inside(int row, int column) const {
    return row >= 1 && row <= height_ && column >= 1 && column <= width_;
}

void MemoryTerminal::writeCells(int row, int column, std::string_view codes) {
    ++counters_.cellWrites;
    unflushed_ = true;
    // Counted before the range check, so codes that are then refused are included.
    counters_.cellsWritten += static_cast<int>(codes.size());
    if (codes.empty()) {
        return;
    }
    // At width 80, three codes from column 78 end at 80 and fit; from 79 they would end at 81, and
    // none of them is written.
    const int lastColumn = column + static_cast<int>(codes.size()) - 1;
    if (!inside(row, column) || !inside(row, lastColumn)) {
        ++counters_.outOfRange;
        return;
    }
    rowCells(row).replace(static_cast<std::size_t>(column - 1), codes.size(), codes);
}

void MemoryTerminal::scrollUp(int top, int bottom) {
    ++counters_.scrolls;
    unflushed_ = true;
    if (top < 1 || bottom > height_ || top > bottom) {
        ++counters_.outOfRange;
        return;
    }
    // A row is kept just when the whole text area scrolls; the top row of a smaller range is lost.
    if (top == 1 && bottom == textBottom()) {
        above_.push_back(rowCells(1));
    }
    // Going downwards, each row is copied before it is overwritten.
    for (int row = top; row < bottom; ++row) {
        rowCells(row) = rowCells(row + 1);
    }
    rowCells(bottom).assign(static_cast<std::size_t>(width_), blank);
}

void MemoryTerminal::blankRows(int first, int last) {
    ++counters_.blanks;
    unflushed_ = true;
    if (first < 1 || last > height_ || first > last) {
        ++counters_.outOfRange;
        return;
    }
    // Blanking the whole text area also forgets the rows above it, so resize() cannot bring them
    // back.
    if (first == 1 && last >= textBottom() && textBottom() > 1) {
        above_.clear();
    }
    for (int row = first; row <= last; ++row) {
        rowCells(row).assign(static_cast<std::size_t>(width_), blank);
    }
}

void MemoryTerminal::showCursor(int row, int column, CursorShape shape) {
    ++counters_.cursorShows;
    unflushed_ = true;
    shapesShown_.push_back(shape);
    if (!inside(row, column)) {
        ++counters_.outOfRange;
        return;
    }
    cursor_ = {row, column};
    shape_ = shape;
}

void MemoryTerminal::bell() {
    ++counters_.bells;
    unflushed_ = true;
}

void MemoryTerminal::flush() {
    ++counters_.flushes;
    unflushed_ = false;
}

std::optional<Key> MemoryTerminal::readKey() {
    if (unflushed_) {
        ++keyReadsBeforeFlush_;
    }
    if (keys_.empty()) {
        return std::nullopt;
    }
    const Key key = keys_.front();
    keys_.pop_front();
    if (key.name == KeyName::WindowResized) {
        // The size changes only when its key is read, so keys queued earlier are still read under
        // the old one.
        windowSize_ = sizesToCome_.front();
        sizesToCome_.pop_front();
    }
    return key;
}

bool MemoryTerminal::keyWaiting() {
    return !slow_ && !keys_.empty();
}

void MemoryTerminal::discardTypeAhead() {
    keys_.clear();
}

void MemoryTerminal::resizeWindow(ScreenSize size) {
    keys_.push_back(Key{KeyName::WindowResized, 0});
    sizesToCome_.push_back(size);
}

std::optional<ScreenSize> MemoryTerminal::takeWindowSize() {
    return std::exchange(windowSize_, std::nullopt);
}

void MemoryTerminal::resize(ScreenSize size, int shift) {
    ++counters_.resizes;
    // Gathered before width_ and height_ change, as the old rows are still laid out by the old
    // size.
    std::vector<std::string> rows(above_.begin(), above_.end());
    rows.insert(rows.end(), cells_.begin(), cells_.begin() + textBottom());
    const std::string bottom = height_ > 1 ? cells_.back() : std::string();
    // With 5 rows above and a shift of -2, top is 3: three rows stay above and two come back onto
    // the screen. A shift of 1 moves one more row up.
    const std::size_t top = static_cast<std::size_t>(std::max(0, static_cast<int>(above_.size()) + shift));
    width_ = clampSize(size.width);
    height_ = clampSize(size.height);
    auto fitted = [&](std::size_t i) {
        // Past the last old row this gives a blank one; longer rows are cut to the new width.
        std::string row = i < rows.size() ? rows[i] : std::string();
        row.resize(static_cast<std::size_t>(width_), blank);
        return row;
    };
    above_.clear();
    for (std::size_t i = 0; i < top; ++i) {
        above_.push_back(fitted(i));
    }
    cells_.clear();
    for (int row = 1; row <= textBottom(); ++row) {
        cells_.push_back(fitted(top + static_cast<std::size_t>(row - 1)));
    }
    // The bottom row stays at the bottom whatever the shift; coming from a height of 1, it starts
    // blank.
    if (height_ > 1) {
        std::string row = bottom;
        row.resize(static_cast<std::size_t>(width_), blank);
        cells_.push_back(row);
    }
    cursor_ = {std::min(cursor_.row, height_), std::min(cursor_.column, width_)};
}

void MemoryTerminal::restore() {
    ++restores_;
}

std::string MemoryTerminal::rowText(int row) const {
    if (row < 1 || row > height_) {
        return {};
    }
    return cells_[static_cast<std::size_t>(row - 1)];
}

std::string MemoryTerminal::trimmedRow(int row) const {
    std::string text = rowText(row);
    // For a row of blanks the search gives npos, and adding 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(blank) + 1);
    return text;
}

char MemoryTerminal::cell(int row, int column) const {
    if (!inside(row, column)) {
        return '\0';
    }
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void MemoryTerminal::pressKey(Key key) {
    keys_.push_back(key);
}

void MemoryTerminal::typeText(std::string_view text) {
    for (const char c : text) {
        // The cast keeps bytes above 127 from turning negative where char is signed.
        keys_.push_back(Key{KeyName::Character, static_cast<std::uint8_t>(c)});
    }
}

}  // namespace renumber
