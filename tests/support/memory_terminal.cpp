#include "support/memory_terminal.h"

#include <algorithm>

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
    counters_.cellsWritten += static_cast<int>(codes.size());
    if (codes.empty()) {
        return;
    }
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
    return key;
}

bool MemoryTerminal::keyWaiting() {
    return !slow_ && !keys_.empty();
}

void MemoryTerminal::discardTypeAhead() {
    keys_.clear();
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
        keys_.push_back(Key{KeyName::Character, static_cast<std::uint8_t>(c)});
    }
}

}  // namespace renumber
