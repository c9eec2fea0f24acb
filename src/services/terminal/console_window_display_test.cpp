// The console display over a console in memory: what it asks of the cell functions, and how
// it follows a window that changes its size. Wine's console sends no event for a new window
// size, so the resize is tested here, on the seam, rather than under Wine.

#include "services/terminal/console_window_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace renumber {
namespace {

// A console window of cells in memory; rows beyond the window are not kept.
class FakeConsole final : public ConsoleCells {
public:
    FakeConsole(ScreenSize size, CellPosition cursor) : size_(size), cursor_(cursor) { resizeCells(); }

    void setWindow(ScreenSize size) {
        size_ = size;
        resizeCells();
    }

    ScreenSize windowSize() override { return size_; }
    CellPosition cursor() override { return cursor_; }
    void followWindow() override { ++follows; }
    void write(int row, int column, std::u16string_view glyphs) override {
        ++writes;
        for (std::size_t i = 0; i < glyphs.size(); ++i) put(row, column + static_cast<int>(i), glyphs[i]);
    }
    void scrollUp(int top, int bottom, int width) override {
        ++scrolls;
        for (int row = top; row < bottom; ++row) {
            for (int column = 1; column <= width; ++column) put(row, column, at(row + 1, column));
        }
        for (int column = 1; column <= width; ++column) put(bottom, column, u' ');
    }
    void blank(int row, int column, int count) override {
        for (int i = 0; i < count; ++i) put(row, column + i, u' ');
    }
    void placeCursor(int row, int column, CursorShape shape) override {
        cursor_ = {row, column};
        shape_ = shape;
    }
    void beep() override { ++beeps; }
    void restore(int row, int column) override {
        restoredAt = {row, column};
        ++restores;
    }

    std::u16string rowText(int row) const { return cells_[static_cast<std::size_t>(row - 1)]; }
    CursorShape shape() const { return shape_; }

    int writes = 0, scrolls = 0, beeps = 0, restores = 0, follows = 0;
    CellPosition restoredAt{};

private:
    void resizeCells() {
        cells_.resize(static_cast<std::size_t>(size_.height));
        for (auto& row : cells_) row.resize(static_cast<std::size_t>(size_.width), u' ');
    }
    char16_t at(int row, int column) const { return cells_[row - 1][column - 1]; }
    void put(int row, int column, char16_t glyph) {
        ASSERT_GE(row, 1);
        ASSERT_LE(row, size_.height);
        ASSERT_GE(column, 1);
        ASSERT_LE(column, size_.width);
        cells_[row - 1][column - 1] = glyph;
    }

    ScreenSize size_;
    CellPosition cursor_;
    CursorShape shape_ = CursorShape::Underline;
    std::vector<std::u16string> cells_;
};

std::u16string padded(std::u16string_view text, int width) {
    std::u16string row(static_cast<std::size_t>(width), u' ');
    std::copy(text.begin(), text.end(), row.begin());
    return row;
}

TEST(ConsoleWindowDisplay, TakesTheWindowsSizeAndCursorAndHidesTheCursor) {
    FakeConsole console({100, 30}, {7, 3});
    ConsoleWindowDisplay display(console);
    EXPECT_EQ(display.width(), 100);
    EXPECT_EQ(display.height(), 30);
    EXPECT_EQ(display.cursorAtStart(), (CellPosition{7, 3}));
    EXPECT_EQ(console.shape(), CursorShape::Hidden);
}

TEST(ConsoleWindowDisplay, WritesGlyphsOfCodePage437CutAtTheLastColumn) {
    FakeConsole console({10, 5}, {1, 1});
    ConsoleWindowDisplay display(console);
    display.writeCells(2, 8, std::string("A\xC9\x01\x03Z", 5));  // cut after three cells
    EXPECT_EQ(console.rowText(2), u"       A\u2554\u263A");
    display.writeCells(3, 1, std::string("\0x", 2));  // code 0 shows as a blank
    EXPECT_EQ(console.rowText(3), padded(u" x", 10));
    display.writeCells(6, 1, "off the screen");
    display.writeCells(1, 11, "past the last column");
    EXPECT_EQ(console.writes, 2);
}

TEST(ConsoleWindowDisplay, ScrollsTheTextAreaAndKeepsTheBottomRow) {
    FakeConsole console({10, 4}, {1, 1});
    ConsoleWindowDisplay display(console);
    display.writeCells(1, 1, "one");
    display.writeCells(2, 1, "two");
    display.writeCells(3, 1, "three");
    display.writeCells(4, 1, "bottom");
    display.scrollUp(1, 3);
    EXPECT_EQ(console.rowText(1), padded(u"two", 10));
    EXPECT_EQ(console.rowText(2), padded(u"three", 10));
    EXPECT_EQ(console.rowText(3), padded(u"", 10));
    EXPECT_EQ(console.rowText(4), padded(u"bottom", 10));
    EXPECT_EQ(display.rowsAboveTop(), 1);
}

TEST(ConsoleWindowDisplay, ShowsTheCursorInEachShape) {
    FakeConsole console({80, 25}, {1, 1});
    ConsoleWindowDisplay display(console);
    display.showCursor(5, 20, CursorShape::HalfBlock);
    EXPECT_EQ(console.cursor(), (CellPosition{5, 20}));
    EXPECT_EQ(console.shape(), CursorShape::HalfBlock);
    display.showCursor(5, 21, CursorShape::Underline);
    EXPECT_EQ(console.shape(), CursorShape::Underline);
    display.showCursor(5, 21, CursorShape::Hidden);
    EXPECT_EQ(console.shape(), CursorShape::Hidden);
    display.bell();
    EXPECT_EQ(console.beeps, 1);
}

TEST(ConsoleWindowDisplay, AWindowOfANewSizeIsToldOnceAndDrawnAgainWhole) {
    FakeConsole console({12, 6}, {1, 1});
    ConsoleWindowDisplay display(console);
    for (int row = 1; row <= 5; ++row) display.writeCells(row, 1, "row " + std::to_string(row) + " wide..");
    display.writeCells(6, 1, "1       2");  // the key labels
    EXPECT_FALSE(display.takeWindowSize());

    // Narrower and two rows fewer: the rows nearest the cursor (the last ones) stay in view.
    console.setWindow({8, 4});
    const auto size = display.takeWindowSize();
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (ScreenSize{8, 4}));
    EXPECT_EQ(console.follows, 1);
    display.resize(*size, 2);
    EXPECT_EQ(display.width(), 8);
    EXPECT_EQ(display.height(), 4);
    EXPECT_EQ(console.rowText(1), u"row 3 wi");
    EXPECT_EQ(console.rowText(3), u"row 5 wi");
    EXPECT_EQ(console.rowText(4), u"1       ");  // the bottom row stays the bottom row
    EXPECT_EQ(display.rowsAboveTop(), 2);
    EXPECT_FALSE(display.takeWindowSize());

    // Back to the first size: the rows come back from above the top, and the cells beyond the
    // narrow window were kept.
    console.setWindow({12, 6});
    display.resize(*display.takeWindowSize(), -2);
    EXPECT_EQ(console.rowText(1), u"row 1 wide..");
    EXPECT_EQ(console.rowText(5), u"row 5 wide..");
    EXPECT_EQ(console.rowText(6), u"1       2   ");
    EXPECT_EQ(display.rowsAboveTop(), 0);
}

TEST(ConsoleWindowDisplay, RestoresOnceWithTheCursorBelowTheLastOutput) {
    FakeConsole console({80, 25}, {3, 1});
    {
        ConsoleWindowDisplay display(console);
        display.writeCells(10, 1, "Done.");
        display.restore();
        display.restore();
    }
    EXPECT_EQ(console.restores, 1);
    EXPECT_EQ(console.restoredAt, (CellPosition{11, 1}));

    FakeConsole untouched({80, 25}, {3, 1});
    { ConsoleWindowDisplay display(untouched); }
    EXPECT_EQ(untouched.restoredAt, (CellPosition{3, 1}));  // nothing written: where it stood
}

}  // namespace
}  // namespace renumber
