// The renderer without a terminal: cell, scroll and cursor changes go in, and the exact bytes
// a terminal would be sent come out.

#include "services/terminal/screen_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/show_escapes.h"

namespace renumber {
namespace {

using testing::showEscapes;

// Private mode 25 switches the cursor's visibility: a final l hides it, a final h shows it.
constexpr std::string_view hide = "\x1b[?25l";
constexpr std::string_view show = "\x1b[?25h";
// The literal is in two parts because a hex escape takes in every hex digit that follows: written
// as one, the D would become part of the number.
constexpr std::string_view indexDown = "\x1b" "D";
constexpr std::string_view eraseRow = "\x1b[K";
// Resetting the region also sends the cursor home, so the position is saved before it (ESC 7) and
// brought back after it (ESC 8).
constexpr std::string_view regionReset = "\x1b" "7" "\x1b[r" "\x1b" "8";
// Stands for the undo steps a session hands to closingBytes.
constexpr std::string_view undoMark = "<undo>";

// The absolute placement, row before column and both 1-based: cup(3, 7) is ESC[3;7H.
std::string cup(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// A test names just the fields it changes. cursorAtStart does not follow height: Screen{.height =
// 5} still has the cursor start in row 25.
struct Screen {
    int width = 80;
    int height = 25;
    CursorShapeForm shapeForm = CursorShapeForm::Decscusr;
    bool utf8 = true;
    CellPosition cursorAtStart{25, 1};
};

// A renderer through its start, with the start's bytes already taken.
ScreenRenderer started(const Screen& screen = {}) {
    ScreenRenderer renderer(
        RendererSetup{screen.width, screen.height, screen.cursorAtStart, screen.shapeForm, screen.utf8});
    // The start queues its bytes and its undo steps separately. Both are drained here, so that the
    // first render() and takeUndoSteps() of a test return what the test itself caused.
    renderer.start();
    (void)renderer.render();
    (void)renderer.takeUndoSteps();
    return renderer;
}

// Both sides go through showEscapes, so a failure prints readable sequences. As a macro it reports
// the line of the calling test and accepts a message streamed into it.
#define EXPECT_BYTES(actual, expected) EXPECT_EQ(showEscapes(actual), showEscapes(expected))

// ---------------------------------------------------------------------------------------------
// Start and end.

TEST(ScreenRenderer, StartHidesTheCursorAndMakesTheRowsAboveTheBottomAScrollRegion) {
    // The region ends one row above the bottom: 25 rows give 1 to 24. With 2 rows a single text
    // row is left, so neither the region nor its undo appears.
    const struct {
        int rows;
        std::string bytes;
        std::vector<std::string> undo;
    } cases[] = {
        {25, std::string(hide) + "\x1b[1;24r", {std::string(show), std::string(regionReset)}},
        {10, std::string(hide) + "\x1b[1;9r", {std::string(show), std::string(regionReset)}},
        {255, std::string(hide) + "\x1b[1;254r", {std::string(show), std::string(regionReset)}},
        {2, std::string(hide), {std::string(show)}},  // a region needs two rows
    };
    for (const auto& c : cases) {
        ScreenRenderer renderer(RendererSetup{80, c.rows, {c.rows, 1}, CursorShapeForm::Decscusr, true});
        renderer.start();
        // The undo steps are there before render() is called, so a caller can register them before
        // a byte goes out.
        EXPECT_EQ(renderer.takeUndoSteps(), c.undo) << c.rows;
        EXPECT_BYTES(renderer.render(), c.bytes);
        // Both calls hand over what has collected and empty it; asking again without a change
        // returns nothing.
        EXPECT_TRUE(renderer.takeUndoSteps().empty());
        EXPECT_EQ(renderer.render(), "");
    }
}

TEST(ScreenRenderer, EndGoesToTheStartOfTheRowAfterTheLastOutput) {
    ScreenRenderer renderer = started();
    renderer.writeCells(5, 1, "Done. Press <Enter>. ");
    (void)renderer.render();
    // The last output was in row 5, so the cursor goes to row 6, and the placement comes before
    // the undo steps.
    EXPECT_BYTES(renderer.closingBytes(undoMark), cup(6, 1) + std::string(undoMark));
}

TEST(ScreenRenderer, EndAfterOutputOnTheBottomRowScrollsTheWholeScreen) {
    ScreenRenderer renderer = started();
    renderer.writeCells(25, 1, "bottom");
    (void)renderer.render();
    // There is no row 26 to go to, so the screen has to move up. The index comes after the undo
    // because the row lies below the scroll region: while the region stands, a line feed there
    // scrolls nothing.
    EXPECT_BYTES(renderer.closingBytes(undoMark), "\r" + std::string(undoMark) + std::string(indexDown));
}

TEST(ScreenRenderer, EndWhereTheHiddenCursorWasLeftInColumnOne) {
    ScreenRenderer renderer = started();
    renderer.writeCells(7, 1, "text");
    // A hidden cursor still has a place, and that place counts at the end. Column 1 of row 9 is
    // already a free line start, so the end stays there instead of going to row 8, below the text.
    renderer.showCursor(9, 1, CursorShape::Hidden);
    (void)renderer.render();
    EXPECT_BYTES(renderer.closingBytes(undoMark), cup(9, 1) + std::string(undoMark));
}

// ---------------------------------------------------------------------------------------------
// Cells: one placement per row, only changed cells, glyphs.

TEST(ScreenRenderer, RowWriteIsOnePlacementPlusGlyphs) {
    ScreenRenderer renderer = started();
    renderer.writeCells(5, 20, "Renumbering the Line Numbers...   ");
    // The three blanks at the end are sent too: nothing was known about those cells before.
    EXPECT_BYTES(renderer.render(), cup(5, 20) + "Renumbering the Line Numbers...   ");
}

TEST(ScreenRenderer, OnlyChangedCellsAreSent) {
    ScreenRenderer renderer = started();
    renderer.writeCells(3, 1, "OLD.DAT and more");
    (void)renderer.render();

    renderer.writeCells(3, 1, "OLD.DAT and more");
    EXPECT_EQ(renderer.render(), "");

    renderer.writeCells(3, 1, "OLD.DAX and mope");
    // Columns 7 and 15 differ. They go out as one run, so the seven equal cells between them are
    // sent again without a second placement; the equal cell in column 16 after the run is left
    // out.
    EXPECT_BYTES(renderer.render(), cup(3, 7) + "X and mop");
}

TEST(ScreenRenderer, WritesThatFollowOnNeedNoNewPlacement) {
    ScreenRenderer renderer = started();
    renderer.writeCells(2, 1, "abc");
    renderer.writeCells(2, 4, "def");
    // After "abc" the terminal's cursor already stands in column 4, where the second write begins.
    EXPECT_BYTES(renderer.render(), cup(2, 1) + "abcdef");
}

TEST(ScreenRenderer, CharacterTypedAtTheEndOfAnAnswerCostsItsGlyph) {
    ScreenRenderer renderer = started();
    renderer.writeCells(10, 1, "OLD FILE NAME: ");
    renderer.showCursor(10, 16, CursorShape::Underline);
    (void)renderer.render();

    // Hiding and showing between two renders cancel out, as the state at render time is what
    // counts. The glyph itself moves the cursor from column 16 to 17, so neither a placement nor a
    // shape is needed.
    renderer.showCursor(10, 16, CursorShape::Hidden);
    renderer.writeCells(10, 16, "x");
    renderer.showCursor(10, 17, CursorShape::Underline);
    EXPECT_BYTES(renderer.render(), "x");
}

TEST(ScreenRenderer, CursorThatNeitherMovesNorChangesCostsNothing) {
    ScreenRenderer renderer = started();
    renderer.showCursor(4, 9, CursorShape::Underline);
    (void)renderer.render();
    renderer.showCursor(4, 9, CursorShape::Underline);
    EXPECT_EQ(renderer.render(), "");
    // A write moves the terminal's own cursor, so it is placed again.
    renderer.writeCells(1, 1, "a");
    renderer.showCursor(4, 9, CursorShape::Underline);
    // The cursor is visible at both renders, so no hide and show are sent around the write.
    EXPECT_BYTES(renderer.render(), cup(1, 1) + "a" + cup(4, 9));
}

TEST(ScreenRenderer, CursorIsHiddenForOutputAndShownWhereAsked) {
    ScreenRenderer renderer = started();
    renderer.showCursor(4, 9, CursorShape::Underline);
    // The show comes last, so the cursor appears in its place and shape at once.
    EXPECT_BYTES(renderer.render(), cup(4, 9) + "\x1b[3 q" + std::string(show));

    renderer.showCursor(4, 9, CursorShape::Hidden);
    renderer.writeCells(6, 1, "hi");
    // The hide leads, so the cursor is not seen running along with the text.
    EXPECT_BYTES(renderer.render(), std::string(hide) + cup(6, 1) + "hi");
}

TEST(ScreenRenderer, WritesPastTheRightEdgeAreClipped) {
    ScreenRenderer renderer = started();
    // Columns 79 and 80 take "ab" and the rest is cut. The writes below start outside the 80 x 25
    // cells and are dropped whole, without even a placement.
    renderer.writeCells(1, 79, "abcd");
    renderer.writeCells(0, 1, "never");
    renderer.writeCells(26, 1, "never");
    renderer.writeCells(1, 81, "never");
    EXPECT_BYTES(renderer.render(), cup(1, 79) + "ab");
}

TEST(ScreenRenderer, GlyphsAsUtf8OrAsciiStandIns) {
    // Seven codes fill seven cells in either form, though a UTF-8 glyph may take several bytes.
    // Codes below 32 have glyphs as well and must not reach the terminal as control bytes.
    const std::string codes = "\xc9\xcd\xbb\x01\x10\xe1\x82";
    const struct {
        bool utf8;
        std::string_view shown;
    } cases[] = {
        {true, "╔═╗☺►ßé"},
        {false, "+=+o>se"},
    };
    for (const auto& c : cases) {
        ScreenRenderer renderer = started(Screen{.utf8 = c.utf8});
        renderer.writeCells(1, 1, codes);
        EXPECT_EQ(renderer.render(), cup(1, 1) + std::string(c.shown));
    }
}

TEST(ScreenRenderer, CodeZeroIsABlank) {
    ScreenRenderer renderer = started();
    // The length is given because a string made from the literal alone would end at the zero byte.
    renderer.writeCells(1, 1, std::string("a\0b", 3));
    EXPECT_BYTES(renderer.render(), cup(1, 1) + "a b");
}

TEST(ScreenRenderer, CellsNeverWrittenAreSentEvenWhenBlank) {
    ScreenRenderer renderer = started();
    renderer.writeCells(2, 1, "  ");  // what the screen held at start is not known
    EXPECT_BYTES(renderer.render(), cup(2, 1) + "  ");
    // An unknown row cannot be skipped either, but one erase from column 1 covers all of it.
    renderer.blankRows(3, 3);
    EXPECT_BYTES(renderer.render(), cup(3, 1) + std::string(eraseRow));
}

// ---------------------------------------------------------------------------------------------
// Scrolling and blanking.

TEST(ScreenRenderer, ScrollingTheTextAreaIsOneLineFeedAtItsBottom) {
    ScreenRenderer renderer = started();
    renderer.writeCells(24, 1, "abc");
    (void)renderer.render();

    // The region set at the start is rows 1 to 24 already, so no margins have to be sent for this
    // scroll.
    renderer.scrollUp(1, 24);
    EXPECT_BYTES(renderer.render(), indexDown);  // the cursor is on the bottom row already

    // The row moved up on the screen, and so it did in the shadow.
    renderer.writeCells(23, 1, "abc");
    // Row 23 matches the shadow and costs nothing. Row 24 became blank, so its text is sent. The
    // index left the cursor in column 4 of that row, so a carriage return does instead of a
    // placement.
    renderer.writeCells(24, 1, "abc");
    EXPECT_BYTES(renderer.render(), "\rabc");

    renderer.writeCells(3, 1, "x");
    // Changes keep their order: the x must be on the screen before the scroll that carries it from
    // row 3 to row 2.
    renderer.scrollUp(1, 24);
    EXPECT_BYTES(renderer.render(), cup(3, 1) + "x" + cup(24, 1) + std::string(indexDown));
}

TEST(ScreenRenderer, ScrollingAnotherRegionSetsItForTheOneScroll) {
    ScreenRenderer renderer = started();
    // Rows 1 to 25 are not the standing region, so it is widened and then set back to 1 to 24.
    // Setting margins moves the cursor home, which is why the placement follows them.
    renderer.scrollUp(1, 25);
    EXPECT_BYTES(renderer.render(), "\x1b[1;25r" + cup(25, 1) + std::string(indexDown) + "\x1b[1;24r");
}

TEST(ScreenRenderer, OnATwoRowScreenTheOneRowTextAreaIsBlankedInsteadOfScrolled) {
    ScreenRenderer renderer = started(Screen{.height = 2});
    renderer.writeCells(1, 1, "a");
    renderer.scrollUp(1, 1);
    // Scrolling one row up leaves it blank, so an erase has the same result. The earlier write
    // still goes out first, and the cursor is in row 1 already, so a carriage return is enough.
    EXPECT_BYTES(renderer.render(), cup(1, 1) + "a\r" + std::string(eraseRow));
}

TEST(ScreenRenderer, BlankingSendsOnlyRowsThatHoldSomething) {
    ScreenRenderer renderer = started();
    // This makes every row known to be blank; without it the later call would have to erase all
    // 25.
    renderer.blankRows(1, 25);
    (void)renderer.render();

    renderer.writeCells(3, 5, "xy");
    (void)renderer.render();
    renderer.blankRows(1, 25);
    // The erase starts at the first cell that holds something, column 5, and runs to the end of
    // the row.
    EXPECT_BYTES(renderer.render(), cup(3, 5) + std::string(eraseRow));

    renderer.blankRows(1, 25);
    EXPECT_EQ(renderer.render(), "");
}

TEST(ScreenRenderer, BellIsByteSeven) {
    ScreenRenderer renderer = started();
    renderer.bell();
    EXPECT_EQ(renderer.render(), "\a");
}

// ---------------------------------------------------------------------------------------------
// Cursor shapes by terminal type.

TEST(ScreenRenderer, CursorShapeSequencesFollowTheTerminalAndAreUndoneToTheUsersShape) {
    const struct {
        CursorShapeForm form;
        std::string underline, halfBlock, userShape;
    } cases[] = {
        {CursorShapeForm::Decscusr, "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},
        {CursorShapeForm::LinuxConsole, "\x1b[?2c", "\x1b[?4c", "\x1b[?0c"},
    };
    for (const auto& c : cases) {
        ScreenRenderer renderer = started(Screen{.shapeForm = c.form});
        renderer.showCursor(1, 1, CursorShape::Underline);
        EXPECT_BYTES(renderer.render(), cup(1, 1) + c.underline + std::string(show));
        // The undo is there as soon as the change is rendered, and only once.
        EXPECT_EQ(renderer.takeUndoSteps(), std::vector<std::string>{c.userShape});
        renderer.showCursor(1, 1, CursorShape::HalfBlock);
        // The cursor is already visible at this cell, so the shape is all that changes.
        EXPECT_BYTES(renderer.render(), c.halfBlock);
        EXPECT_TRUE(renderer.takeUndoSteps().empty());
    }
}

TEST(ScreenRenderer, TerminalWithoutShapesGetsNone) {
    ScreenRenderer renderer = started(Screen{.shapeForm = CursorShapeForm::None});
    renderer.showCursor(1, 1, CursorShape::Underline);
    EXPECT_BYTES(renderer.render(), cup(1, 1) + std::string(show));
    // Without a sequence for either shape, a change from one to the other leaves nothing to send.
    renderer.showCursor(1, 1, CursorShape::HalfBlock);
    EXPECT_EQ(renderer.render(), "");
    EXPECT_TRUE(renderer.takeUndoSteps().empty());
}


}  // namespace
}  // namespace renumber

namespace renumber {
namespace {

// ---------------------------------------------------------------------------------------------
// Taken again after a stop: the shell wrote over the screen, so everything the run knows goes
// out again, after the state the run needs; nothing new is left to undo.

TEST(ScreenRenderer, RedrawWholeSetsTheStateAgainAndSendsEveryKnownCell) {
    ScreenRenderer renderer = started(Screen{.width = 10, .height = 5});
    renderer.writeCells(2, 1, "PROMPT abc");  // fills row 2 to its last column
    renderer.writeCells(5, 1, "1       2");
    renderer.showCursor(3, 1, CursorShape::HalfBlock);
    (void)renderer.render();
    (void)renderer.takeUndoSteps();

    renderer.redrawWhole();
    // Hide, region and shape come first, then the erase, then the rows that hold text, and the
    // cursor last. Rows 1, 3 and 4 send nothing, since the erase has already made them blank.
    EXPECT_BYTES(renderer.render(), std::string(hide) + "\x1b[1;4r" + "\x1b[1 q" + "\x1b[2J" + cup(2, 1) +
                                        "PROMPT abc" + cup(5, 1) + "1       2" + cup(3, 1) + std::string(show));
    EXPECT_TRUE(renderer.takeUndoSteps().empty());

    // The blanks the erase left are known now: blanking them again sends nothing.
    renderer.blankRows(1, 1);
    renderer.showCursor(3, 1, CursorShape::HalfBlock);
    EXPECT_BYTES(renderer.render(), "");
}

TEST(ScreenRenderer, RedrawWholeOfAScreenWithoutRegionOrShape) {
    ScreenRenderer renderer = started(Screen{.width = 10, .height = 2, .shapeForm = CursorShapeForm::None});
    renderer.writeCells(1, 4, "ab");
    (void)renderer.render();

    renderer.redrawWhole();
    // No cursor was asked for, so neither a placement nor a show follows the cells. Two rows are
    // too few for a region, so none is set again.
    EXPECT_BYTES(renderer.render(), std::string(hide) + "\x1b[2J" + cup(1, 4) + "ab");
}


// ---------------------------------------------------------------------------------------------
// A change of the window's size.

constexpr std::string_view eraseScreen = "\x1b[2J";

// 10 x 5: four rows of text, a full one among them, and the bottom row.
ScreenRenderer smallScreenWithText() {
    ScreenRenderer renderer = started(Screen{.width = 10, .height = 5});
    renderer.writeCells(1, 1, "r1");
    renderer.writeCells(2, 1, "r2");
    renderer.writeCells(3, 1, "ABCDEFGHIJ");
    renderer.writeCells(4, 1, "r4");
    // The last output is in the bottom row here; a test about the end of the output has to write
    // once more.
    renderer.writeCells(5, 1, "LABELS");
    (void)renderer.render();
    return renderer;
}

TEST(ScreenRenderer, ResizeMovesTheTextRowsAndTheBottomRowAndDrawsEverythingAgain) {
    const std::string start = std::string(hide);
    const struct {
        const char* name;
        ScreenSize size;
        // How many rows the text moves up: with shift 1, old row 3 goes to row 2. The bottom row
        // does not follow the shift; it goes to the new last row if the window has at least two
        // rows.
        int shift;
        std::string bytes;
    } cases[] = {
        {"narrower and shorter, the top row above the top", {6, 4}, 1,
         start + "\x1b[1;3r" + std::string(eraseScreen) + cup(1, 1) + "r2" + cup(2, 1) + "ABCDEF" + cup(3, 1) + "r4" +
             cup(4, 1) + "LABELS"},
        {"wider and taller, new rows blank above the bottom row", {12, 7}, 0,
         start + "\x1b[1;6r" + std::string(eraseScreen) + cup(1, 1) + "r1" + cup(2, 1) + "r2" + cup(3, 1) +
             "ABCDEFGHIJ" + cup(4, 1) + "r4" + cup(7, 1) + "LABELS"},
        {"one cell: the cursor's row alone, without a region", {1, 1}, 3,
         start + "\x1b[r" + std::string(eraseScreen) + cup(1, 1) + "r"},
        {"two rows: one text row and the bottom row", {4, 2}, 3,
         start + "\x1b[r" + std::string(eraseScreen) + cup(1, 1) + "r4" + cup(2, 1) + "LABE"},
        {"shifted further than there are rows", {10, 5}, 6,
         start + "\x1b[1;4r" + std::string(eraseScreen) + cup(5, 1) + "LABELS"},
    };
    // Where the new window is too short for a region, ESC[r drops the one set at the start. The
    // undo of that first region still holds, so no case adds another.
    for (const auto& c : cases) {
        ScreenRenderer renderer = smallScreenWithText();
        renderer.resize(c.size, c.shift);
        // The new size counts from the call itself, before anything is rendered.
        EXPECT_EQ(renderer.width(), c.size.width) << c.name;
        EXPECT_EQ(renderer.height(), c.size.height) << c.name;
        EXPECT_BYTES(renderer.render(), c.bytes) << c.name;
        EXPECT_TRUE(renderer.takeUndoSteps().empty()) << c.name;
    }
}

// What a smaller window cut off comes back when it grows again: the cells beyond its width and
// the rows it pushed above the top. A window of one row has no bottom row: the console draws
// its own bottom row again.
TEST(ScreenRenderer, ResizeBackAfterATinyWindowShowsEveryCellAgain) {
    ScreenRenderer renderer = smallScreenWithText();
    renderer.resize({1, 1}, 3);
    (void)renderer.render();
    // These are r1, r2 and ABCDEFGHIJ, kept at full width although the window shows one column.
    EXPECT_EQ(renderer.rowsAboveTop(), 3);
    // A negative shift moves the text down: the row shown as 1 becomes row 4 again, and the three
    // kept rows fill 1 to 3.
    renderer.resize({10, 5}, -3);
    EXPECT_BYTES(renderer.render(), std::string(hide) + "\x1b[1;4r" + std::string(eraseScreen) + cup(1, 1) + "r1" +
                                        cup(2, 1) + "r2" + cup(3, 1) + "ABCDEFGHIJ" + cup(4, 1) + "r4");
    EXPECT_EQ(renderer.rowsAboveTop(), 0);
}

TEST(ScreenRenderer, RowsScrolledOffTheTopComeBackWhenTheWindowGrows) {
    ScreenRenderer renderer = smallScreenWithText();
    // Two scrolls put r1 and r2 above the top and leave ABCDEFGHIJ in row 1 and r4 in row 2. Shift
    // -2 later moves "new" from row 4 to row 6; row 5 is blank and sends nothing.
    renderer.scrollUp(1, 4);
    renderer.scrollUp(1, 4);
    renderer.writeCells(4, 1, "new");
    (void)renderer.render();
    EXPECT_EQ(renderer.rowsAboveTop(), 2);
    renderer.resize({10, 7}, -2);
    EXPECT_BYTES(renderer.render(), std::string(hide) + "\x1b[1;6r" + std::string(eraseScreen) + cup(1, 1) + "r1" +
                                        cup(2, 1) + "r2" + cup(3, 1) + "ABCDEFGHIJ" + cup(4, 1) + "r4" + cup(6, 1) +
                                        "new" + cup(7, 1) + "LABELS");
}

// A cleared screen leaves nothing behind: no row above the top, no cell beyond the width.
TEST(ScreenRenderer, BlankingTheTextAreaForgetsWhatASmallerWindowKept) {
    ScreenRenderer renderer = smallScreenWithText();
    renderer.scrollUp(1, 4);
    // r1 is now above the top and FGHIJ beyond the width; blanking the visible text rows has to
    // drop both.
    renderer.resize({5, 5}, 0);
    renderer.blankRows(1, 4);
    (void)renderer.render();
    EXPECT_EQ(renderer.rowsAboveTop(), 0);
    // The bottom row was not blanked, so the S that a width of 5 cut from LABELS returns.
    renderer.resize({10, 5}, 0);
    EXPECT_BYTES(renderer.render(),
                 std::string(hide) + "\x1b[1;4r" + std::string(eraseScreen) + cup(5, 1) + "LABELS");
}

// A screen that started too short for a region gets one, with its undo, once it is tall enough.
TEST(ScreenRenderer, RegionAndItsUndoComeWithTheFirstWindowTallEnough) {
    ScreenRenderer renderer = started(Screen{.width = 10, .height = 2});
    renderer.resize({10, 6}, 0);
    EXPECT_EQ(renderer.takeUndoSteps(), std::vector<std::string>{std::string(regionReset)});
    EXPECT_BYTES(renderer.render(), std::string(hide) + "\x1b[1;5r" + std::string(eraseScreen));
    // The region goes and comes back, but its undo was handed out the first time and is not
    // repeated.
    renderer.resize({10, 2}, 0);
    renderer.resize({10, 8}, 0);
    EXPECT_TRUE(renderer.takeUndoSteps().empty());
}

TEST(ScreenRenderer, EndAfterAResizeGoesBelowTheLastOutputWhereItNowStands) {
    ScreenRenderer renderer = smallScreenWithText();
    renderer.writeCells(4, 1, "end");
    (void)renderer.render();
    // "end" moves from row 4 to row 2. The redraw writes LABELS in row 4 after it, yet drawing
    // known cells again does not count as output, so the end is row 3.
    renderer.resize({10, 4}, 2);
    (void)renderer.render();
    // "end" has moved up to row 2.
    EXPECT_BYTES(renderer.closingBytes(undoMark), cup(3, 1) + std::string(undoMark));
}

}  // namespace
}  // namespace renumber
