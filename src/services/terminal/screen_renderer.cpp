#include "services/terminal/screen_renderer.h"

#include <algorithm>
#include <utility>

#include "services/terminal/escape_sequences.h"
#include "services/terminal/glyphs.h"

namespace renumber {

namespace {

constexpr std::int16_t unknownCell = -1;  // the screen's content at start is not known
constexpr std::int16_t blankCell = ' ';
constexpr std::size_t maxRowsAboveTop = 255;

}  // namespace

ScreenRenderer::ScreenRenderer(const RendererSetup& setup)
    : width_(std::clamp(setup.width, 1, 255)),
      height_(std::clamp(setup.height, 1, 255)),
      shapeForm_(setup.shapeForm),
      utf8_(setup.utf8),
      shadow_(static_cast<std::size_t>(rowLength) * height_, unknownCell),
      lastOutput_{std::clamp(setup.cursorAtStart.row, 1, height_),
                  std::clamp(setup.cursorAtStart.column, 1, width_)} {}

// ---------------------------------------------------------------------------------------------
// Start and end. Each change of state is registered with its undo before its bytes go out.

void ScreenRenderer::start() {
    registerUndo(escape::showCursor);
    out_ += escape::hideCursor;
    terminalCursorVisible_ = false;
    setScrollRegion(true);
}

// A region needs two rows; the bottom row stays outside it.
void ScreenRenderer::setScrollRegion(bool send) {
    if (height_ < 3) {
        regionTop_ = 0;
        regionBottom_ = 0;
        return;
    }
    if (!regionUndoKept_) {
        // Resetting the region sends the cursor home; saving it around the reset keeps the
        // cursor where the run left it.
        registerUndo(std::string(escape::saveCursor) + std::string(escape::resetScrollRegion) +
                     std::string(escape::restoreCursor));
        regionUndoKept_ = true;
    }
    if (send) {
        out_ += escape::scrollRegion(1, height_ - 1);
    }
    regionTop_ = 1;
    regionBottom_ = height_ - 1;
    terminalCursor_.reset();
}

void ScreenRenderer::registerUndo(std::string_view undo) {
    undo_.emplace_back(undo);
}

std::vector<std::string> ScreenRenderer::takeUndoSteps() {
    return std::exchange(undo_, {});
}

// The shell goes on at the start of the row after the last output; when that row is below
// the screen, the whole screen scrolls once the region is gone.
std::string ScreenRenderer::closingBytes(std::string_view undo) {
    const int row = lastOutput_.column > 1 ? lastOutput_.row + 1 : lastOutput_.row;
    placeCursor(std::min(row, height_), 1);
    out_ += undo;
    if (row > height_) {
        out_ += escape::indexDown;
    }
    return std::exchange(out_, {});
}

void ScreenRenderer::redrawWhole() {
    redrawAll(false);
}

// `resetRegion`: a screen without a region of its own resets one left from a taller window.
void ScreenRenderer::redrawAll(bool resetRegion) {
    out_ += escape::hideCursor;
    terminalCursorVisible_ = false;
    if (regionTop_ > 0) {
        out_ += escape::scrollRegion(regionTop_, regionBottom_);
    } else if (resetRegion) {
        out_ += escape::resetScrollRegion;
    }
    if (shapeSent_) {
        out_ += cursorShapeSequence(shapeForm_, *shapeSent_);
    }
    out_ += escape::eraseScreen;
    terminalCursor_.reset();
    const CellPosition lastOutput = lastOutput_;
    for (int row = 1; row <= height_; ++row) {
        std::string codes(static_cast<std::size_t>(width_), ' ');
        for (int column = 1; column <= width_; ++column) {
            std::int16_t& code = cell(row, column);
            if (code != unknownCell) {
                codes[column - 1] = static_cast<char>(code);
            }
            code = blankCell;  // as the erase left it
        }
        writeCells(row, 1, codes);
    }
    lastOutput_ = lastOutput;
}

ScreenRenderer::Row ScreenRenderer::rowCells(int row) const {
    const auto start = shadow_.begin() + (row - 1) * rowLength;
    return Row(start, start + rowLength);
}

void ScreenRenderer::putRow(int row, const Row& cells) {
    std::copy(cells.begin(), cells.end(), shadow_.begin() + (row - 1) * rowLength);
}

void ScreenRenderer::keepAboveTop(int row) {
    above_.push_back(rowCells(row));
    if (above_.size() > maxRowsAboveTop) {
        above_.pop_front();
    }
}

// The text rows are laid out as one column of rows, those above the top first; the new top
// is `shift` rows further down it. The terminal has cut or reflowed what it showed, so every
// row is drawn again.
void ScreenRenderer::resize(ScreenSize size, int shift) {
    const Row blankRow(rowLength, blankCell);
    std::vector<Row> rows(above_.begin(), above_.end());
    for (int row = 1; row <= textBottom(); ++row) {
        rows.push_back(rowCells(row));
    }
    const Row bottom = height_ > 1 ? rowCells(height_) : blankRow;
    const long top = std::max<long>(0, static_cast<long>(above_.size()) + shift);

    width_ = std::clamp(size.width, 1, 255);
    height_ = std::clamp(size.height, 1, 255);
    shadow_.assign(static_cast<std::size_t>(rowLength) * height_, blankCell);
    above_.clear();
    for (long i = std::max<long>(0, top - static_cast<long>(maxRowsAboveTop)); i < top; ++i) {
        above_.push_back(i < static_cast<long>(rows.size()) ? rows[static_cast<std::size_t>(i)] : blankRow);
    }
    for (int row = 1; row <= textBottom(); ++row) {
        const long i = top + row - 1;
        putRow(row, i < static_cast<long>(rows.size()) ? rows[static_cast<std::size_t>(i)] : blankRow);
    }
    if (height_ > 1) {
        putRow(height_, bottom);
    }
    lastOutput_ = {std::clamp(lastOutput_.row - shift, 1, height_), std::clamp(lastOutput_.column, 1, width_ + 1)};
    cursorWantedAt_ = {std::min(cursorWantedAt_.row, height_), std::min(cursorWantedAt_.column, width_)};
    setScrollRegion(false);
    redrawAll(true);
}

// ---------------------------------------------------------------------------------------------
// Cells, compared with the shadow.

void ScreenRenderer::placeCursor(int row, int column) {
    const CellPosition target{row, column};
    if (terminalCursor_ == target) {
        return;
    }
    if (terminalCursor_ && terminalCursor_->row == row && column == 1) {
        out_ += escape::carriageReturn;
    } else {
        out_ += escape::cursorTo(row, column);
    }
    terminalCursor_ = target;
}

void ScreenRenderer::appendGlyph(std::uint8_t code) {
    if (utf8_) {
        out_ += glyphUtf8(code);
    } else {
        out_ += glyphAscii(code);
    }
}

void ScreenRenderer::writeCells(int row, int column, std::string_view codes) {
    if (row < 1 || row > height_ || column < 1 || column > width_) {
        return;
    }
    const int count = std::min<int>(static_cast<int>(codes.size()), width_ - column + 1);
    lastOutput_ = {row, column + count};
    auto codeAt = [&](int i) -> std::int16_t {
        const auto code = static_cast<std::uint8_t>(codes[i]);
        return code == 0 ? blankCell : code;  // code 0 shows as a blank
    };
    int first = 0;
    while (first < count && cell(row, column + first) == codeAt(first)) {
        ++first;
    }
    if (first == count) {
        return;
    }
    int last = count - 1;
    while (cell(row, column + last) == codeAt(last)) {
        --last;
    }
    placeCursor(row, column + first);
    for (int i = first; i <= last; ++i) {
        cell(row, column + i) = codeAt(i);
        appendGlyph(static_cast<std::uint8_t>(codeAt(i)));
    }
    // After the last column the terminal waits to wrap; where it stands then differs.
    const int next = column + last + 1;
    terminalCursor_ = next <= width_ ? std::optional<CellPosition>({row, next}) : std::nullopt;
}

void ScreenRenderer::blankRows(int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, height_);
    if (first == 1 && last >= textBottom() && textBottom() > 1) {
        above_.clear();  // the screen is cleared: nothing above it is the run's any more
    }
    for (int row = first; row <= last; ++row) {
        std::fill(&cell(row, width_) + 1, &cell(row, rowLength) + 1, blankCell);  // beyond the window
        int column = 1;
        while (column <= width_ && cell(row, column) == blankCell) {
            ++column;
        }
        if (column > width_) {
            continue;
        }
        placeCursor(row, column);
        out_ += escape::eraseToEndOfRow;
        std::fill(&cell(row, column), &cell(row, width_) + 1, blankCell);
    }
}

void ScreenRenderer::moveShadowUp(int top, int bottom) {
    auto rowStart = [&](int row) { return shadow_.begin() + (row - 1) * rowLength; };
    std::copy(rowStart(top + 1), rowStart(bottom + 1), rowStart(top));
    std::fill(rowStart(bottom), rowStart(bottom + 1), blankCell);
    if (lastOutput_.row > top && lastOutput_.row <= bottom) {
        --lastOutput_.row;
    }
}

// IND at the bottom margin scrolls just the region; a region other than the one set is set
// for the one scroll.
void ScreenRenderer::scrollInRegion(int top, int bottom) {
    const bool regionSet = top == regionTop_ && bottom == regionBottom_;
    const bool wholeScreen = regionTop_ == 0 && top == 1 && bottom == height_;
    if (!regionSet && !wholeScreen) {
        out_ += escape::scrollRegion(top, bottom);
        terminalCursor_.reset();
    }
    if (!terminalCursor_ || terminalCursor_->row != bottom) {
        placeCursor(bottom, 1);  // IND scrolls from any column of the bottom row
    }
    out_ += escape::indexDown;
    if (!regionSet && !wholeScreen) {
        out_ += regionTop_ > 0 ? escape::scrollRegion(regionTop_, regionBottom_)
                               : std::string(escape::resetScrollRegion);
        terminalCursor_.reset();
    }
}

void ScreenRenderer::scrollUp(int top, int bottom) {
    top = std::max(top, 1);
    bottom = std::min(bottom, height_);
    if (top == 1 && bottom == textBottom()) {
        keepAboveTop(1);
    }
    if (top >= bottom) {
        blankRows(top, bottom);
        return;
    }
    scrollInRegion(top, bottom);
    moveShadowUp(top, bottom);
}

void ScreenRenderer::bell() {
    out_ += escape::bell;
}

// ---------------------------------------------------------------------------------------------
// The cursor.

void ScreenRenderer::showCursor(int row, int column, CursorShape shape) {
    const CellPosition position{std::clamp(row, 1, height_), std::clamp(column, 1, width_)};
    lastOutput_ = position;
    cursorWanted_ = shape != CursorShape::Hidden;
    if (cursorWanted_) {
        cursorWantedAt_ = position;
        shapeWanted_ = shape;
    }
}

// The cursor's shape and visibility are settled once per render, so a character typed at the
// end of an answer costs its glyph alone.
void ScreenRenderer::applyWantedCursor() {
    if (!cursorWanted_) {
        if (terminalCursorVisible_) {
            out_.insert(0, escape::hideCursor);
            terminalCursorVisible_ = false;
        }
        return;
    }
    placeCursor(cursorWantedAt_.row, cursorWantedAt_.column);
    const std::string_view shape = cursorShapeSequence(shapeForm_, shapeWanted_);
    if (!shape.empty() && shapeSent_ != shapeWanted_) {
        if (!shapeSent_) {
            registerUndo(userCursorShapeSequence(shapeForm_));
        }
        out_ += shape;
        shapeSent_ = shapeWanted_;
    }
    if (!terminalCursorVisible_) {
        out_ += escape::showCursor;
        terminalCursorVisible_ = true;
    }
}

std::string ScreenRenderer::render() {
    applyWantedCursor();
    return std::exchange(out_, {});
}

}  // namespace renumber
