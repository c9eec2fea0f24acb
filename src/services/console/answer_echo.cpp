#include "services/console/answer_echo.h"

#include <algorithm>
#include <string>
#include <vector>

namespace renumber {

namespace {

struct AnswerCell {
    std::size_t rowIndex;
    int column;
};

// Where the answer stands on the screen. rows_[k] is the screen row of the k-th row of the
// answer; scrolling moves them up, and a row scrolled off the top is no longer drawn.
class ScreenEcho final : public AnswerEcho {
public:
    explicit ScreenEcho(ConsoleScreen& screen) : screen_(screen) {}

    void begin() override {
        prepareScreenOutput(screen_);
        if (screen_.column > screen_.width) {
            screenEndLine(screen_);  // a prompt that filled its row: the answer starts below
        }
        firstColumn_ = screen_.column;
        rows_.assign(1, screen_.row);
        coveredCells_ = 0;
    }

    void redraw(std::string_view text, std::size_t first) override {
        const std::size_t end = std::max(text.size(), coveredCells_);
        if (first < end) {
            reachRow(cellOf(end - 1).rowIndex);
        }
        std::size_t index = first;
        while (index < end) {
            const AnswerCell cell = cellOf(index);
            const std::size_t count =
                std::min(end - index, static_cast<std::size_t>(screen_.width - cell.column + 1));
            std::string codes(count, ' ');
            if (index < text.size()) {
                const std::size_t typed = std::min(count, text.size() - index);
                codes.replace(0, typed, text.substr(index, typed));
            }
            if (rows_[cell.rowIndex] >= 1) {
                putCells(screen_, rows_[cell.rowIndex], cell.column, codes);
            }
            index += count;
        }
        coveredCells_ = text.size();
    }

    void placeCursor(std::size_t cursor) override {
        const AnswerCell cell = cellOf(cursor);
        reachRow(cell.rowIndex);
        screen_.row = std::max(1, rows_[cell.rowIndex]);
        screen_.column = cell.column;
    }

    void showCursor(CursorShape shape) override {
        showScreenCursor(screen_, shape);
        flushScreen(screen_);
    }

    void writeAfter(std::string_view text) override { screenWrite(screen_, text); }

    void endLine() override {
        screenEndLine(screen_);
        flushScreen(screen_);
    }

    // The old cells are blanked first, so no piece of the answer stays in the rows kept.
    void refit(std::string_view text, std::size_t cursor) override {
        const auto size = screen_.display.takeWindowSize();
        if (!size) {
            return;
        }
        redraw({}, 0);
        const int promptRow = rows_.front();
        const std::size_t lastIndex = std::max(cursor, text.empty() ? 0 : text.size() - 1);
        const int lastRow = promptRow + static_cast<int>(cellAt(lastIndex, size->width).rowIndex);
        const int shift = fitScreenToWindow(screen_, *size, lastRow);
        rows_.clear();
        for (int row = promptRow; row <= lastRow; ++row) {
            rows_.push_back(row - shift);
        }
        redraw(text, 0);
        placeCursor(cursor);
    }

private:
    // A prompt wider than the window leaves the answer to start on the row below it.
    AnswerCell cellAt(std::size_t index, int screenWidth) const {
        const std::size_t width = static_cast<std::size_t>(screenWidth);
        const std::size_t offset = static_cast<std::size_t>(std::min(firstColumn_, screenWidth + 1) - 1) + index;
        return {offset / width, static_cast<int>(offset % width) + 1};
    }

    AnswerCell cellOf(std::size_t index) const { return cellAt(index, screen_.width); }

    // A further row for the answer comes as a line end would make it: below the last one, or
    // with the text area scrolled up when that one is its last row (or the bottom row).
    void addAnswerRow() {
        const int last = lastTextRow(screen_);
        const int previous = rows_.back();
        if (previous < last) {
            rows_.push_back(previous + 1);
            return;
        }
        scrollTextArea(screen_);
        for (int& row : rows_) {
            if (row <= last) {
                --row;
            }
        }
        rows_.push_back(last);
    }

    void reachRow(std::size_t rowIndex) {
        while (rows_.size() <= rowIndex) {
            addAnswerRow();
        }
    }

    ConsoleScreen& screen_;
    int firstColumn_ = 1;
    std::vector<int> rows_;
    std::size_t coveredCells_ = 0;  // cells the answer covers on the screen now
};

class NoEcho final : public AnswerEcho {
public:
    void begin() override {}
    void redraw(std::string_view, std::size_t) override {}
    void placeCursor(std::size_t) override {}
    void showCursor(CursorShape) override {}
    void writeAfter(std::string_view) override {}
    void endLine() override {}
    void refit(std::string_view, std::size_t) override {}
};

}  // namespace

std::unique_ptr<AnswerEcho> makeScreenEcho(ConsoleScreen& screen) {
    return std::make_unique<ScreenEcho>(screen);
}

std::unique_ptr<AnswerEcho> makeNoEcho() {
    return std::make_unique<NoEcho>();
}

namespace {

class LineEcho final : public AnswerEcho {
public:
    explicit LineEcho(ConsoleOutput& output) : output_(output) {}

    void begin() override {}
    void redraw(std::string_view, std::size_t) override {}
    void placeCursor(std::size_t) override {}
    void showCursor(CursorShape) override {}
    void writeAfter(std::string_view text) override { output_.write(text); }
    void endLine() override {}
    void refit(std::string_view, std::size_t) override {}

private:
    ConsoleOutput& output_;
};

}  // namespace

std::unique_ptr<AnswerEcho> makeLineEcho(ConsoleOutput& output) {
    return std::make_unique<LineEcho>(output);
}

}  // namespace renumber
