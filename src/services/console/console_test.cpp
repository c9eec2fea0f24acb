// The console operations on the screen, and on a redirected standard output.

#include <gtest/gtest.h>

#include <string>

#include "services/console/console_screen.h"
#include "services/errors/run_error.h"
#include "support/raised_code.h"
#include "support/test_console.h"

namespace renumber {
namespace {

TextValue text(std::string_view bytes) {
    return TextValue(bytes);
}

std::string repeated(std::size_t n, char c = 'x') {
    return std::string(n, c);
}

class ScreenTest : public ::testing::Test {
protected:
    // Runs after each test of this fixture, so all of them also check that `t` counted nothing out
    // of range. A second console built inside a test is not covered by this.
    void TearDown() override { EXPECT_EQ(t.terminal.counters().outOfRange, 0); }

    // Fills rows 1 to H with their own number, so scrolling shows.
    void numberRows() {
        for (int row = 1; row <= t.terminal.height(); ++row) {
            // Written straight to the terminal, past the console, so the console's kept cursor
            // does not move.
            t.terminal.writeCells(row, 1, "row" + std::to_string(row));
        }
    }

    TestConsole t;
};

// Eighty glyphs leave the cursor at column 81 with the wrap still pending. The line end goes to
// column 1 of row 2 without making that wrap first, so the next text stands directly below.
TEST_F(ScreenTest, FullRowThenLineEndLeavesNoEmptyRow) {
    printLine(t.console, text(repeated(80)));
    EXPECT_EQ(t.terminal.rowText(1), repeated(80));
    EXPECT_EQ(t.cursor(), (CellPosition{2, 1}));
    printLine(t.console, text("next"));
    EXPECT_EQ(t.terminal.trimmedRow(2), "next");
}

TEST_F(ScreenTest, FullRowLeavesWrapPendingUntilTheNextCharacter) {
    writeText(t.console, repeated(80));
    // Column 81 is one past the last cell: the row is full but nothing has moved down yet. The "a"
    // below makes the wrap, lands in row 2, column 1, and leaves the cursor at column 2.
    EXPECT_EQ(t.cursor(), (CellPosition{1, 81}));
    writeText(t.console, "a");
    EXPECT_EQ(t.terminal.trimmedRow(2), "a");
    EXPECT_EQ(t.cursor(), (CellPosition{2, 2}));
}

TEST_F(ScreenTest, FitRuleMovesATextThatWouldNotFitTheRestOfTheRow) {
    struct Case {
        std::size_t length;
        int row;
        int column;
    };
    // From column 20 an 80-column row has 61 cells left, so 61 characters stay on row 5 and 62
    // move to row 6, column 1. The 62 case has to come last, because the check after the loop
    // reads row 5 as that case leaves it.
    for (const Case c : {Case{61, 5, 20}, Case{62, 6, 1}}) {
        SCOPED_TRACE(c.length);
        clearScreen(t.console);
        placeCursor(t.console, 5, 20);
        printLine(t.console, text(repeated(c.length)));
        EXPECT_EQ(t.terminal.rowText(c.row).substr(static_cast<std::size_t>(c.column - 1), c.length),
                  repeated(c.length));
        EXPECT_EQ(t.cursor(), (CellPosition{c.row + 1, 1}));
    }
    // Row 5 stays empty when the text moved down.
    EXPECT_EQ(t.terminal.trimmedRow(5), "");
}

// Only 51 cells are left from column 30, so a line end comes before the 100 characters even though
// they cannot fit on one row either. They fill row 2, put 20 on row 3, and the closing line end
// gives row 4.
TEST_F(ScreenTest, TextLongerThanARowStartsAtColumnOneAndWraps) {
    placeCursor(t.console, 1, 30);
    printLine(t.console, text(repeated(100)));
    EXPECT_EQ(t.terminal.trimmedRow(1), "");
    EXPECT_EQ(t.terminal.rowText(2), repeated(80));
    EXPECT_EQ(t.terminal.trimmedRow(3), repeated(20));
    EXPECT_EQ(t.cursor(), (CellPosition{4, 1}));
}

TEST_F(ScreenTest, FitRuleIgnoresTheEmptyTextAndColumnOne) {
    placeCursor(t.console, 3, 80);
    printLine(t.console, text(""));
    EXPECT_EQ(t.cursor(), (CellPosition{4, 1}));
    // A line end in front of this text would leave row 4 empty. Instead 80 characters fill row 4
    // and the last one wraps to row 5.
    printLine(t.console, text(repeated(81)));  // from column 1 there is nothing to gain
    EXPECT_EQ(t.terminal.rowText(4), repeated(80));
    EXPECT_EQ(t.terminal.trimmedRow(5), "x");
}

// The text is written before its line end scrolls. "last" covers the first four characters of
// "row24", and the scroll then carries the result up to row 23 and blanks row 24, while row 25
// stays outside the moving area.
TEST_F(ScreenTest, PrintingOnRow24ScrollsTheTextAreaAndKeepsRow25) {
    numberRows();
    placeCursor(t.console, 24, 1);
    printLine(t.console, text("last"));
    EXPECT_EQ(t.terminal.trimmedRow(1), "row2");
    EXPECT_EQ(t.terminal.trimmedRow(22), "row23");
    EXPECT_EQ(t.terminal.trimmedRow(23), "last4");  // written over "row24"
    EXPECT_EQ(t.terminal.trimmedRow(24), "");
    EXPECT_EQ(t.terminal.trimmedRow(25), "row25");
    EXPECT_EQ(t.cursor(), (CellPosition{24, 1}));
}

// The line end takes the cursor from row 25 to row 24 and then scrolls rows 1 to 24, which is why
// "row24" is found on row 23 and the cursor stays on row 24.
TEST_F(ScreenTest, LineEndOnTheBottomRowGoesOnAsFromRow24) {
    numberRows();
    placeCursor(t.console, 25, 1);
    writeText(t.console, "bottom");
    endLine(t.console);
    EXPECT_EQ(t.terminal.trimmedRow(25), "bottom");  // written over "row25", never scrolled
    EXPECT_EQ(t.terminal.trimmedRow(23), "row24");
    EXPECT_EQ(t.cursor(), (CellPosition{24, 1}));
}

TEST_F(ScreenTest, TwoEmptyLinesAtStartMoveDownWithoutErasing) {
    TestConsole started(ConsoleSetup().startAt(3, 7));
    for (int row = 1; row <= 3; ++row) {
        started.terminal.writeCells(row, 1, "kept" + std::to_string(row));
    }
    // From row 3, column 7 the first empty line goes to row 4, column 1 and the second to row 5.
    // Neither reaches row 24, so nothing scrolls, and an empty text writes no cells over the kept
    // rows.
    printLine(started.console, text(""));
    printLine(started.console, text(""));
    EXPECT_EQ(started.cursor(), (CellPosition{5, 1}));
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(started.terminal.trimmedRow(row), "kept" + std::to_string(row));
    }
}

TEST_F(ScreenTest, CursorFoundOnTheBottomRowScrollsOnceMoreAtFirstOutput) {
    TestConsole started(ConsoleSetup().startAt(25, 10));
    for (int row = 1; row <= 25; ++row) {
        started.terminal.writeCells(row, 1, "row" + std::to_string(row));
    }
    // The kept cursor is already one row higher, but the terminal has not scrolled yet; the first
    // output does that.
    EXPECT_EQ(started.cursor(), (CellPosition{24, 10}));
    printLine(started.console, text(""));
    // One scroll owed for the start, one for the line end on row 24.
    EXPECT_EQ(started.terminal.trimmedRow(22), "row24");
    EXPECT_EQ(started.terminal.trimmedRow(25), "row25");
    EXPECT_EQ(started.cursor(), (CellPosition{24, 1}));
    // The owed scroll is made only once, so this line end moves "row24" by a single row, from 22
    // to 21.
    printLine(started.console, text(""));
    EXPECT_EQ(started.terminal.trimmedRow(21), "row24");
}

// With the key labels hidden, row 25 is blanked like the rest, so the loop runs over all 25 rows.
TEST_F(ScreenTest, ClearScreenBlanksEverythingAndHomesTheCursor) {
    numberRows();
    placeCursor(t.console, 10, 10);
    clearScreen(t.console);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(t.terminal.trimmedRow(row), "") << row;
    }
    EXPECT_EQ(t.cursor(), (CellPosition{1, 1}));
    EXPECT_EQ(t.terminal.cursorShape(), CursorShape::Hidden);
}

TEST_F(ScreenTest, ClearScreenRedrawsAShownKeyLabelRow) {
    numberRows();
    // Only the flag is set and nothing is drawn, so row 25 still holds "row25" and the labels
    // checked below must come from clearScreen.
    t.console.screen.keyLabelsShown = true;
    clearScreen(t.console);
    EXPECT_EQ(t.terminal.rowText(25), keyLabelRow(80));
    EXPECT_EQ(t.terminal.trimmedRow(24), "");
}

TEST(KeyLabelRow, TenCellsOfEightColumns) {
    const std::string row = keyLabelRow(80);
    ASSERT_EQ(row.size(), 80U);
    EXPECT_EQ(row.substr(0, 9), "1       2");
    EXPECT_EQ(row.substr(72), "10      ");
    // Labels start at columns 1, 9, 17 and so on to 73. Width 10 has room for the first two, and
    // width 73 ends after the 1 of the 10.
    EXPECT_EQ(keyLabelRow(10), "1       2 ");
    EXPECT_EQ(keyLabelRow(73), row.substr(0, 73));
}

TEST_F(ScreenTest, PlaceCursorRefusesCellsOffTheScreen) {
    struct Case {
        int row;
        int column;
    };
    placeCursor(t.console, 7, 8);
    // Four cases lie one step beyond an edge of the 80 by 25 screen, and the last is off in both
    // directions. A refused call must leave the cursor as it was, so 7, 8 is checked after each
    // one.
    for (const Case c : {Case{0, 1}, Case{26, 1}, Case{1, 0}, Case{1, 81}, Case{-1, -1}}) {
        SCOPED_TRACE(::testing::Message() << c.row << "," << c.column);
        EXPECT_EQ(testing::raisedCode([&] { placeCursor(t.console, c.row, c.column); }),
                  ErrorCode::IllegalFunctionCall);
        EXPECT_EQ(t.cursor(), (CellPosition{7, 8}));
    }
}

// Row 25 is an ordinary target until the labels take it over; then the same row raises, while row
// 24 is still accepted.
TEST_F(ScreenTest, Row25IsRefusedOnlyWhileTheKeyLabelRowIsShown) {
    placeCursor(t.console, 25, 80);
    EXPECT_EQ(t.cursor(), (CellPosition{25, 80}));
    t.console.screen.keyLabelsShown = true;
    EXPECT_THROW(placeCursor(t.console, 25, 1), RunError);
    placeCursor(t.console, 24, 1);
    EXPECT_EQ(t.cursor(), (CellPosition{24, 1}));
}

TEST_F(ScreenTest, PlaceCursorCancelsAPendingWrap) {
    writeText(t.console, repeated(80));
    // Column 80 replaces the pending 81, so "y" overwrites the last cell of row 1 instead of
    // wrapping to row 2, and the row is full again.
    placeCursor(t.console, 1, 80);
    writeText(t.console, "y");
    EXPECT_EQ(t.terminal.cell(1, 80), 'y');
    EXPECT_EQ(t.cursor(), (CellPosition{1, 81}));
}

TEST_F(ScreenTest, ATextThatFitsTheRowIsOneCellWrite) {
    placeCursor(t.console, 3, 5);
    t.terminal.resetCounters();
    // Columns 5 to 80 are exactly 76 cells, so the text fits and goes out as one piece; the line
    // end adds no cell write.
    printLine(t.console, text(repeated(76)));
    EXPECT_EQ(t.terminal.counters().cellWrites, 1);
    EXPECT_EQ(t.terminal.counters().cursorShows, 0);  // printing leaves the cursor alone
    t.terminal.resetCounters();
    // The cursor is at row 4, column 1 here, so 100 characters split into pieces of 80 and 20.
    writeText(t.console, repeated(100));
    EXPECT_EQ(t.terminal.counters().cellWrites, 2);
    EXPECT_EQ(t.terminal.counters().cellsWritten, 100);
}

TEST_F(ScreenTest, ControlCodesOfATextAreGlyphs) {
    // writeText does not interpret 13, 10 or 7: each takes a cell of its own, so all five bytes
    // stand side by side on row 1 and no bell sounds.
    writeText(t.console, std::string("a\r\n\ab", 5));
    EXPECT_EQ(t.terminal.rowText(1).substr(0, 5), std::string("a\r\n\ab", 5));
    EXPECT_EQ(t.terminal.counters().bells, 0);
}

TEST_F(ScreenTest, StandardOutputBytesOnTheScreen) {
    placeCursor(t.console, 2, 1);
    // After "de", 13 returns to column 1 and X replaces the d, giving "Xe" with the cursor at
    // column 2. The lone 10 keeps that column, so Y lands in column 2 of row 4. The closing 7
    // rings and takes no cell.
    writeStandardOutput(t.console, "abc\r\nde\rX\nY\a");
    EXPECT_EQ(t.terminal.trimmedRow(2), "abc");
    EXPECT_EQ(t.terminal.trimmedRow(3), "Xe");
    EXPECT_EQ(t.terminal.trimmedRow(4), " Y");  // 10 keeps the column
    EXPECT_EQ(t.terminal.counters().bells, 1);
    EXPECT_EQ(t.streams.output(), "");
}

TEST_F(ScreenTest, ScreenDeviceShowsTheBellByteAsAGlyph) {
    writeScreenDevice(t.console, "a\ab\r\n");
    EXPECT_EQ(t.terminal.trimmedRow(1), "a\ab");
    EXPECT_EQ(t.cursor(), (CellPosition{2, 1}));
    EXPECT_EQ(t.terminal.counters().bells, 0);
    // The same byte 7 rings on this path and leaves no glyph, so row 2 holds just the "c".
    writeStandardOutput(t.console, "c\a");
    EXPECT_EQ(t.terminal.trimmedRow(2), "c");
    EXPECT_EQ(t.terminal.counters().bells, 1);
}

TEST_F(ScreenTest, BellOnTheConsoleRingsTheTerminal) {
    soundBell(t.console);
    EXPECT_EQ(t.terminal.counters().bells, 1);
    EXPECT_EQ(t.streams.output(), "");
}

TEST_F(ScreenTest, RestoreFlushesAndRestoresOnce) {
    writeText(t.console, "abc");
    restoreConsole(t.console);
    // The second call must change nothing: the terminal counts one restore. The terminal's own
    // cursor ends at column 4, right after "abc".
    restoreConsole(t.console);
    EXPECT_EQ(t.terminal.restores(), 1);
    EXPECT_EQ(t.terminal.cursor(), (CellPosition{1, 4}));
    EXPECT_EQ(t.terminal.cursorShape(), CursorShape::Hidden);
}

// The key-label row goes at the end; the rows the run wrote, the bottom one included, stay.
TEST_F(ScreenTest, RestoreClearsAShownKeyLabelRowOnly) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "labels shown" : "labels hidden");
        TestConsole c;
        writeText(c.console, "abc");
        if (shown) {
            c.console.screen.keyLabelsShown = true;
            // Setting the flag draws nothing, so the row is drawn here to give the restore
            // something to clear.
            drawBottomRow(c.console.screen);
        } else {
            // putCells leaves the kept cursor alone, so both cases end at row 1, column 4.
            putCells(c.console.screen, 25, 1, "own row");
        }
        restoreConsole(c.console);
        EXPECT_EQ(c.terminal.trimmedRow(1), "abc");
        EXPECT_EQ(c.terminal.trimmedRow(25), shown ? "" : "own row");
        EXPECT_EQ(c.terminal.cursor(), (CellPosition{1, 4}));
        EXPECT_EQ(c.terminal.restores(), 1);
    }
}

// The wait applies only when both sides are the terminal; redirecting either the input or the
// output turns it off.
TEST_F(ScreenTest, ConsoleFlags) {
    EXPECT_TRUE(keyWaitAtEnd(t.console));
    TestConsole piped(ConsoleSetup().inputFromStreams());
    EXPECT_FALSE(keyWaitAtEnd(piped.console));
    TestConsole toFile(ConsoleSetup().outputToStreams());
    EXPECT_FALSE(keyWaitAtEnd(toFile.console));
}

class RedirectedOutputTest : public ::testing::Test {
protected:
    TestConsole t{ConsoleSetup().outputToStreams()};
};

TEST_F(RedirectedOutputTest, LinesGoToStandardOutputWithCrLf) {
    printLine(t.console, text(""));
    printLine(t.console, text("Reminders:"));
    writeText(t.console, "A: ");
    endLine(t.console);
    EXPECT_EQ(t.streams.output(), "\r\nReminders:\r\nA: \r\n");
    // None of the redirected text may reach the terminal as well.
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(t.terminal.trimmedRow(row), "");
    }
}

TEST_F(RedirectedOutputTest, FitRuleCountsTheStreamColumn) {
    struct Case {
        std::size_t before;
        std::size_t length;
        bool lineEndFirst;
    };
    // After 70 characters the stream column is 71, so 10 more fit within 80 and 11 do not. After
    // 200 it is 201: the count does not wrap at 80, or it would stand at 41 and a single character
    // would fit. With nothing before it, even a text of 200 gets no line end in front.
    for (const Case c : {Case{70, 10, false}, Case{70, 11, true}, Case{80, 1, true}, Case{200, 1, true},
                         Case{0, 200, false}}) {
        SCOPED_TRACE(::testing::Message() << c.before << "+" << c.length);
        TestConsole fresh(ConsoleSetup().outputToStreams());
        writeText(fresh.console, repeated(c.before, 'a'));
        printLine(fresh.console, text(repeated(c.length, 'b')));
        EXPECT_EQ(fresh.streams.output(), repeated(c.before, 'a') + (c.lineEndFirst ? "\r\n" : "") +
                                              repeated(c.length, 'b') + "\r\n");
    }
}

// Placing the cursor and clearing add no bytes to the stream, which holds the bell's byte alone.
// The range check of placeCursor still applies while output is redirected.
TEST_F(RedirectedOutputTest, ScreenOperationsStayOnTheScreenAndTheBellIsAByte) {
    placeCursor(t.console, 5, 20);
    clearScreen(t.console);
    soundBell(t.console);
    EXPECT_EQ(t.streams.output(), "\a");
    EXPECT_EQ(t.terminal.counters().bells, 0);
    EXPECT_THROW(placeCursor(t.console, 26, 1), RunError);
}

TEST_F(RedirectedOutputTest, StandardOutputBytesPassUnchanged) {
    writeText(t.console, "Done. ");
    // The length is given because the text holds a 0 byte, at which a plain literal would be cut.
    // The 32 below is 6 bytes of "Done. ", these 20, and 6 of "scrn" with its line end.
    writeStandardOutput(t.console, std::string("\r\nFile not found\a\0\r\n", 20));
    writeScreenDevice(t.console, "scrn\r\n");
    EXPECT_EQ(t.streams.output(), std::string("Done. \r\nFile not found\a\0\r\nscrn\r\n", 32));
    // Eighty characters fit only from column 1, so a line end in front of them would show that the
    // raw bytes above had not been followed by the column count.
    printLine(t.console, text(repeated(80)));  // the stream column is back at 1
    EXPECT_EQ(t.streams.output().substr(32), repeated(80) + "\r\n");
}

TEST_F(RedirectedOutputTest, RestoreFlushesTheStream) {
    writeText(t.console, "abc");
    // Writing alone does not flush, so all three bytes are still held until the restore.
    EXPECT_EQ(t.streams.unflushedBytes(), 3U);
    restoreConsole(t.console);
    EXPECT_EQ(t.streams.unflushedBytes(), 0U);
}

TEST(OddScreenSizes, PrintingStaysOnTheScreen) {
    struct Size {
        int width;
        int height;
    };
    // The sizes cover a screen of one cell, a single column, a single row, a text area of one row
    // above the bottom row, and the upper limit of 255.
    for (const Size s : {Size{1, 1}, Size{1, 25}, Size{80, 1}, Size{80, 2}, Size{255, 255}, Size{3, 2}}) {
        SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height);
        // Starting in the last cell covers the owed scroll on screens of two or more rows, and its
        // absence on one-row screens.
        TestConsole t(ConsoleSetup().size(s.width, s.height).startAt(s.height, s.width));
        for (int i = 0; i < 30; ++i) {
            // Lengths run from 0 to 203 in steps of 7, so narrow screens wrap and scroll many
            // times within one text.
            printLine(t.console, text(repeated(static_cast<std::size_t>(i * 7), 'a' + static_cast<char>(i % 26))));
        }
        writeStandardOutput(t.console, "x\r\ny\n\n");
        clearScreen(t.console);
        placeCursor(t.console, static_cast<int>(s.height), static_cast<int>(s.width));
        printLine(t.console, text("end"));
        EXPECT_EQ(t.terminal.counters().outOfRange, 0);
        EXPECT_GE(t.cursor().row, 1);
        EXPECT_LE(t.cursor().row, s.height);
    }
}

}  // namespace
}  // namespace renumber
