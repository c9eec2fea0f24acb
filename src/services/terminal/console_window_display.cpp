#include "services/terminal/console_window_display.h"

#include <algorithm>

#include "services/terminal/glyphs.h"

namespace renumber {

namespace {

constexpr std::size_t maxRowsAboveTop = 255;

int clampSize(int value) {
    return std::clamp(value, 1, 255);
}

}  // namespace

std::u16string consoleGlyphs(std::string_view codes) {
    std::u16string glyphs;
    glyphs.reserve(codes.size());
    // Every glyph of code page 437 lies in the first plane: one unit each.
    for (char code : codes) glyphs += static_cast<char16_t>(glyphCodePoint(static_cast<std::uint8_t>(code)));
    return glyphs;
}

ConsoleWindowDisplay::ConsoleWindowDisplay(ConsoleCells& cells) : cells_(cells) {
    const ScreenSize size = cells_.windowSize();
    width_ = clampSize(size.width);
    height_ = clampSize(size.height);
    const CellPosition cursor = cells_.cursor();
    cursorAtStart_ = {std::clamp(cursor.row, 1, height_), std::clamp(cursor.column, 1, width_)};
    lastOutputRow_ = cursorAtStart_.column > 1 ? cursorAtStart_.row : cursorAtStart_.row - 1;
    // What the window showed at start is not known; it counts as blank.
    rows_.assign(static_cast<std::size_t>(height_), Row(rowLength, 0));
    cells_.placeCursor(cursorAtStart_.row, cursorAtStart_.column, CursorShape::Hidden);
}

ConsoleWindowDisplay::~ConsoleWindowDisplay() {
    restore();
}

void ConsoleWindowDisplay::writeCells(int row, int column, std::string_view codes) {
    if (row < 1 || row > height_ || column < 1 || column > width_) return;
    const std::size_t count = std::min(codes.size(), static_cast<std::size_t>(width_ - column + 1));
    Row& cells = this->row(row);
    for (std::size_t i = 0; i < count; ++i) cells[static_cast<std::size_t>(column - 1) + i] = static_cast<std::uint8_t>(codes[i]);
    codes = codes.substr(0, count);
    cells_.write(row, column, consoleGlyphs(codes));
    lastOutputRow_ = row;
}

void ConsoleWindowDisplay::keepAboveTop(const Row& row) {
    above_.push_back(row);
    if (above_.size() > maxRowsAboveTop) above_.pop_front();
}

void ConsoleWindowDisplay::scrollUp(int top, int bottom) {
    top = std::max(top, 1);
    bottom = std::min(bottom, height_);
    if (top == 1 && bottom == std::max(height_ - 1, 1)) keepAboveTop(row(1));
    if (top >= bottom) {
        blankRows(top, bottom);
        return;
    }
    std::move(rows_.begin() + top, rows_.begin() + bottom, rows_.begin() + (top - 1));
    row(bottom).assign(rowLength, 0);
    cells_.scrollUp(top, bottom, width_);
    if (lastOutputRow_ > top && lastOutputRow_ <= bottom) --lastOutputRow_;
}

void ConsoleWindowDisplay::blankRows(int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, height_);
    for (int number = first; number <= last; ++number) {
        row(number).assign(rowLength, 0);
        cells_.blank(number, 1, width_);
    }
}

void ConsoleWindowDisplay::showCursor(int row, int column, CursorShape shape) {
    const int placedRow = std::clamp(row, 1, height_);
    cells_.placeCursor(placedRow, std::clamp(column, 1, width_), shape);
    lastOutputRow_ = column > 1 ? placedRow : placedRow - 1;
}

void ConsoleWindowDisplay::bell() {
    cells_.beep();
}

std::optional<ScreenSize> ConsoleWindowDisplay::takeWindowSize() {
    const ScreenSize window = cells_.windowSize();
    const ScreenSize size{clampSize(window.width), clampSize(window.height)};
    if (size == ScreenSize{width_, height_}) return std::nullopt;
    cells_.followWindow();
    return size;
}

// The text rows are laid out as one column of rows, those above the top first; the new top is
// `shift` rows further down it. The window has cut or moved what it showed, so every row is
// drawn again.
void ConsoleWindowDisplay::resize(ScreenSize size, int shift) {
    const Row blankRow(rowLength, 0);
    const int textRows = std::max(height_ - 1, 1);
    std::vector<Row> column(above_.begin(), above_.end());
    column.insert(column.end(), rows_.begin(), rows_.begin() + textRows);
    const Row bottom = height_ > 1 ? rows_.back() : blankRow;
    const long top = std::max<long>(0, static_cast<long>(above_.size()) + shift);

    width_ = clampSize(size.width);
    height_ = clampSize(size.height);
    const auto rowAt = [&](long i) { return i < static_cast<long>(column.size()) ? column[static_cast<std::size_t>(i)] : blankRow; };
    above_.clear();
    for (long i = std::max<long>(0, top - static_cast<long>(maxRowsAboveTop)); i < top; ++i) above_.push_back(rowAt(i));
    rows_.assign(static_cast<std::size_t>(height_), blankRow);
    const int newTextRows = std::max(height_ - 1, 1);
    for (int number = 1; number <= newTextRows; ++number) row(number) = rowAt(top + number - 1);
    if (height_ > 1) rows_.back() = bottom;
    lastOutputRow_ = std::clamp(lastOutputRow_ - shift, 0, height_);
    for (int number = 1; number <= height_; ++number) drawRow(number);
}

void ConsoleWindowDisplay::drawRow(int number) {
    const Row& cells = row(number);
    cells_.write(number, 1, consoleGlyphs(std::string_view(reinterpret_cast<const char*>(cells.data()),
                                                           static_cast<std::size_t>(width_))));
}

void ConsoleWindowDisplay::restore() {
    if (restored_) return;
    restored_ = true;
    cells_.restore(lastOutputRow_ + 1, 1);
}

}  // namespace renumber
