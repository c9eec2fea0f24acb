// The real terminal driven on a pseudo-terminal: the test holds the master side and sees the
// exact bytes sent, and types keys by writing to it.

#include "services/console/terminal_posix.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "services/console/console.h"
#include "services/errors/run_error.h"
#include "services/errors/signals.h"

namespace renumber {
namespace {

// Checks start, drawing, keys and restoring of a terminal by comparing its byte stream with
// strings built from the constants below. A test opens a pseudo-terminal, then a terminal on the
// slave side, and reads the sent bytes back through output(), which empties the stream so that the
// next call sees new bytes alone. Drawing calls collect until flush() or readKey(), so one of
// these must come before the comparison. The fixture holds both descriptors and the terminal, and
// loops over cases call TearDown() to start afresh. The ending tests run the terminal in a forked
// child and inspect the slave's settings from the parent.
constexpr std::string_view query = "\x1b[6n";
constexpr std::string_view hide = "\x1b[?25l";
constexpr std::string_view show = "\x1b[?25h";
// The literal is split because D is a hexadecimal digit: written in one piece, the escape would
// take it in and become \x1bD, one number too large for a char.
constexpr std::string_view indexDown = "\x1b" "D";
constexpr std::string_view eraseRow = "\x1b[K";
// ESC 7 and ESC 8 save and restore the cursor around the reset, since setting the scroll region
// moves the cursor to the home position.
constexpr std::string_view regionReset = "\x1b" "7" "\x1b[r" "\x1b" "8";

// Rows and columns count from 1, row first: cup(5, 20) gives ESC[5;20H.
std::string cup(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Comparisons pass both sides through this, so a failure message prints readable text and does not
// send live sequences to the developer's screen. Other control bytes, such as the carriage return,
// stay as they are.
std::string visible(std::string_view bytes) {
    std::string shown;
    for (char c : bytes) {
        shown += c == '\x1b' ? std::string("ESC") : std::string(1, c);
    }
    return shown;
}

// Compares member by member, as the structure may hold padding whose bytes mean nothing. The
// speeds go through their accessors because POSIX does not say where they are stored.
bool sameTermios(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

class UnixTerminalTest : public ::testing::Test {
protected:
    // The terminal goes first, because its destructor writes to the slave and puts its settings
    // back, which needs the descriptor still open. Closed descriptors become -1, so a test may
    // call this between cases and the framework's own call at the end closes nothing twice.
    void TearDown() override {
        terminal.reset();
        closeMaster();
        if (slave >= 0) {
            close(slave);
            slave = -1;
        }
    }

    void openPty(int columns = 80, int rows = 25) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        // ASSERT macros return from the function they stand in, so a helper that uses one must
        // return void, and a failure here leaves the helper but not the calling test.
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    }

    // The slave neither echoes nor holds lines back, so bytes typed before the terminal
    // opens wait unchanged, as on a terminal that answers at once.
    void quietSlave() {
        termios settings{};
        tcgetattr(slave, &settings);
        // With ECHO on, typed bytes would come back on the master and mix with what the terminal
        // sends. With ICANON on, a reply such as ESC[7;12R would not be readable, as no line end
        // follows it.
        settings.c_lflag &= ~(ECHO | ICANON);
        tcsetattr(slave, TCSANOW, &settings);
    }

    // Keyboard and screen are both the slave, so openPty() must have run before; otherwise both
    // descriptors are -1.
    UnixTerminalSetup setupFor(std::string term, bool utf8 = true) {
        UnixTerminalSetup setup;
        setup.keyboardFd = slave;
        setup.screenFd = slave;
        setup.term = std::move(term);
        setup.utf8 = utf8;
        // When the cursor query gets no answer, the opening waits this long, so the value is kept
        // short for the many tests that type no reply.
        setup.cursorQueryTimeoutMs = 50;
        return setup;
    }

    void openTerminal(std::string term = "xterm-256color", bool utf8 = true) {
        terminal = openTerminalOn(setupFor(std::move(term), utf8));
        ASSERT_NE(terminal, nullptr);
    }

    // A terminal that is through its start, with the start's bytes already read.
    void openQuietTerminal(std::string term = "xterm-256color", bool utf8 = true, int columns = 80, int rows = 25) {
        openPty(columns, rows);
        openTerminal(std::move(term), utf8);
        // Reading the start's bytes away here lets a test compare output() with exactly what its
        // own calls caused.
        startBytes = output();
    }

    // Bytes written to the master arrive as input on the slave. While the slave still echoes, they
    // also come back through output(), so call quietSlave() before typing ahead of the opening.
    void type(std::string_view bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Everything the terminal has sent, once it has been quiet for a moment.
    std::string output() {
        // Each poll waits up to 50 ms afresh, so the loop ends after 50 ms without new bytes, on a
        // hang-up without data, or on a failed read. An empty result therefore costs the full wait
        // and cannot tell a silent terminal from a closed one.
        std::string bytes;
        pollfd poller{master, POLLIN, 0};
        while (poll(&poller, 1, 50) > 0 && (poller.revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t count = read(master, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }

    // Closing the master hangs up the slave, which is how a test makes the keyboard end.
    void closeMaster() {
        if (master >= 0) {
            close(master);
            master = -1;
        }
    }

    int master = -1;
    int slave = -1;
    std::unique_ptr<Terminal> terminal;
    std::string startBytes;
};

// ---------------------------------------------------------------------------------------------
// Start: size, cursor position, scroll region, hidden cursor.

TEST_F(UnixTerminalTest, StartAsksForTheCursorThenHidesItAndSetsTheScrollRegion) {
    openQuietTerminal();
    // With 25 rows the region ends at row 24, so the bottom row stays put while the text above it
    // scrolls.
    EXPECT_EQ(visible(startBytes), visible(std::string(query) + std::string(hide) + "\x1b[1;24r"));
}

TEST_F(UnixTerminalTest, CursorAtStartComesFromTheReplyAndEarlierKeysAreKept) {
    openPty();
    // The terminal is not in raw mode yet, so the slave must be made quiet before anything is
    // typed.
    quietSlave();
    type("a\x1b[7;12R");
    openTerminal();
    EXPECT_EQ(terminal->cursorAtStart(), (CellPosition{7, 12}));
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 'a'}));
}

// Without a reply the cursor is taken to be at the bottom left, (25, 1) here. The reply that comes
// later must be swallowed whole, so the next key is z and not the pieces of ESC[3;4R.
TEST_F(UnixTerminalTest, TerminalThatNeverAnswersGetsTheDefaultAndALateReplyIsNotTyped) {
    openQuietTerminal();
    EXPECT_EQ(terminal->cursorAtStart(), (CellPosition{25, 1}));
    type("\x1b[3;4Rz");
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 'z'}));
}

// The reply gives the row first: 99 is cut to the 10 rows and 300 to the 40 columns.
TEST_F(UnixTerminalTest, ReplyOutsideTheScreenIsClamped) {
    openPty(40, 10);
    quietSlave();
    type("\x1b[99;300R");
    openTerminal();
    EXPECT_EQ(terminal->cursorAtStart(), (CellPosition{10, 40}));
}

TEST_F(UnixTerminalTest, SizeFromTheTerminalClampedTo255) {
    const struct {
        int columns, rows;
        int width, height;
        std::string_view region;
    } cases[] = {
        {80, 25, 80, 25, "\x1b[1;24r"},
        {40, 10, 40, 10, "\x1b[1;9r"},
        {200, 60, 200, 60, "\x1b[1;59r"},
        {300, 300, 255, 255, "\x1b[1;254r"},
        {0, 0, 80, 25, "\x1b[1;24r"},  // a terminal that does not know its size
    };
    for (const auto& c : cases) {
        // The previous case's terminal and descriptors must go first, as openPty() overwrites the
        // descriptor fields.
        TearDown();
        openQuietTerminal("xterm", true, c.columns, c.rows);
        EXPECT_EQ(terminal->width(), c.width) << c.columns << "x" << c.rows;
        EXPECT_EQ(terminal->height(), c.height) << c.columns << "x" << c.rows;
        EXPECT_NE(startBytes.find(c.region), std::string::npos) << visible(startBytes);
    }
}

TEST_F(UnixTerminalTest, TwoRowTerminalHasNoScrollRegion) {
    openQuietTerminal("xterm", true, 80, 2);
    // The letter r occurs in neither the cursor query nor the hide sequence, so finding none means
    // that no region was set.
    EXPECT_EQ(startBytes.find("r"), std::string::npos) << visible(startBytes);
    terminal->writeCells(1, 1, "a");
    terminal->scrollUp(1, 1);
    terminal->flush();
    // A region of one row has nothing to move up, so scrolling it just erases it. The cursor
    // stands on row 1 after the a, and a carriage return is enough to reach column 1.
    EXPECT_EQ(visible(output()), visible(cup(1, 1) + "a\r" + std::string(eraseRow)));
}

TEST_F(UnixTerminalTest, KeyboardThatIsNoTerminalIsRefused) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    UnixTerminalSetup setup;
    setup.keyboardFd = pipeEnds[0];
    setup.screenFd = pipeEnds[1];
    EXPECT_EQ(openTerminalOn(setup), nullptr);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // A setup with its default values is refused as well.
    EXPECT_EQ(openTerminalOn(UnixTerminalSetup{}), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Output: one placement per row, only changed cells, glyphs.

TEST_F(UnixTerminalTest, RowWriteIsOnePlacementPlusGlyphs) {
    openQuietTerminal();
    terminal->writeCells(5, 20, "Renumbering the Line Numbers...   ");
    terminal->flush();
    // The trailing blanks are sent too: the start does not clear the screen, so older text may
    // still stand in those cells.
    EXPECT_EQ(visible(output()), visible(cup(5, 20) + "Renumbering the Line Numbers...   "));
}

TEST_F(UnixTerminalTest, OnlyChangedCellsAreSent) {
    openQuietTerminal();
    terminal->writeCells(3, 1, "OLD.DAT and more");
    terminal->flush();
    output();

    terminal->writeCells(3, 1, "OLD.DAT and more");
    terminal->flush();
    EXPECT_EQ(output(), "");

    terminal->writeCells(3, 1, "OLD.DAX and mope");
    terminal->flush();
    // Columns 7 and 15 differ. The seven equal cells between them are sent again, which costs no
    // more than the seven bytes of a second placement, ESC[3;15H. The equal e in column 16 is left
    // out.
    EXPECT_EQ(visible(output()), visible(cup(3, 7) + "X and mop"));
}

// The terminal keeps track of its cursor: after abc it stands in column 4, just where the second
// write begins.
TEST_F(UnixTerminalTest, WritesThatFollowOnNeedNoNewPlacement) {
    openQuietTerminal();
    terminal->writeCells(2, 1, "abc");
    terminal->writeCells(2, 4, "def");
    terminal->flush();
    EXPECT_EQ(visible(output()), visible(cup(2, 1) + "abcdef"));
}

TEST_F(UnixTerminalTest, CharacterTypedAtTheEndOfAnAnswerCostsItsGlyph) {
    openQuietTerminal();
    terminal->writeCells(10, 1, "OLD FILE NAME: ");
    terminal->showCursor(10, 16, CursorShape::Underline);
    terminal->flush();
    output();

    // Hiding and showing again before one flush leaves no trace in the bytes. The glyph itself
    // moves the cursor from column 16 to 17, so no placement is needed either.
    terminal->showCursor(10, 16, CursorShape::Hidden);
    terminal->writeCells(10, 16, "x");
    terminal->showCursor(10, 17, CursorShape::Underline);
    terminal->flush();
    EXPECT_EQ(visible(output()), "x");
}

TEST_F(UnixTerminalTest, CursorIsHiddenForOutputAndShownWhereAsked) {
    openQuietTerminal();
    terminal->showCursor(4, 9, CursorShape::Underline);
    terminal->flush();
    // The start has already hidden the cursor, so the first flush sends no hide. The cursor is
    // placed and shaped before it is shown, so it does not flash up in the wrong place.
    EXPECT_EQ(visible(output()), visible(cup(4, 9) + "\x1b[3 q" + std::string(show)));

    terminal->showCursor(4, 9, CursorShape::Hidden);
    terminal->writeCells(6, 1, "hi");
    terminal->flush();
    EXPECT_EQ(visible(output()), visible(std::string(hide) + cup(6, 1) + "hi"));
}

// Columns 79 and 80 take ab and the rest is cut off without wrapping. Rows 0 and 26 lie outside 1
// to 25, so their text is dropped.
TEST_F(UnixTerminalTest, WritesPastTheRightEdgeAreClipped) {
    openQuietTerminal();
    terminal->writeCells(1, 79, "abcd");
    terminal->writeCells(0, 1, "never");
    terminal->writeCells(26, 1, "never");
    terminal->flush();
    EXPECT_EQ(visible(output()), visible(cup(1, 79) + "ab"));
}

TEST_F(UnixTerminalTest, GlyphsAsUtf8OrAsciiStandIns) {
    // Each byte is one screen cell, whatever the length of its glyph in UTF-8: 0xc9 shows as ╔ or
    // as +, and 0x82 as é or as e.
    const std::string codes = "\xc9\xcd\xbb\x01\x10\xe1\x82";
    const struct {
        bool utf8;
        std::string_view shown;
    } cases[] = {
        {true, "╔═╗☺►ßé"},
        {false, "+=+o>se"},
    };
    for (const auto& c : cases) {
        TearDown();
        openQuietTerminal("xterm", c.utf8);
        terminal->writeCells(1, 1, codes);
        terminal->flush();
        EXPECT_EQ(output(), cup(1, 1) + std::string(c.shown));
    }
}

TEST_F(UnixTerminalTest, CodeZeroIsABlank) {
    openQuietTerminal();
    // The explicit length is needed, since a string built from the bare literal would end at the
    // zero.
    terminal->writeCells(1, 1, std::string("a\0b", 3));
    terminal->flush();
    EXPECT_EQ(visible(output()), visible(cup(1, 1) + "a b"));
}

TEST_F(UnixTerminalTest, ScrollingTheTextAreaIsOneLineFeedAtItsBottom) {
    openQuietTerminal();
    terminal->writeCells(24, 1, "abc");
    terminal->flush();
    output();

    // Index moves the cursor down a row, and at the bottom of the region it scrolls instead. The
    // cursor is on row 24 after abc, so no placement comes first.
    terminal->scrollUp(1, 24);
    terminal->flush();
    EXPECT_EQ(visible(output()), visible(indexDown));  // the cursor is on the bottom row already

    // The row moved up on the screen, and so it did in the shadow.
    terminal->writeCells(23, 1, "abc");
    // Row 23 already holds abc after the scroll and costs nothing. Row 24 became blank, and as the
    // cursor stayed in column 4 there, a carriage return and the text are enough.
    terminal->writeCells(24, 1, "abc");
    terminal->flush();
    EXPECT_EQ(visible(output()), "\rabc");

    terminal->writeCells(3, 1, "x");
    terminal->scrollUp(1, 24);
    terminal->flush();
    EXPECT_EQ(visible(output()), visible(cup(3, 1) + "x" + cup(24, 1) + std::string(indexDown)));
}

TEST_F(UnixTerminalTest, ScrollingAnotherRegionSetsItForTheOneScroll) {
    openQuietTerminal();
    terminal->scrollUp(1, 25);
    terminal->flush();
    // Setting a region sends the cursor home, so the placement on row 25 has to follow it. The
    // usual region comes back straight after the scroll.
    EXPECT_EQ(visible(output()), visible("\x1b[1;25r" + cup(25, 1) + std::string(indexDown) + "\x1b[1;24r"));
}

TEST_F(UnixTerminalTest, BlankingSendsOnlyRowsThatHoldSomething) {
    openQuietTerminal();
    // What the screen showed before the start is unknown, so this first blanking brings it to a
    // known state and its bytes are not checked.
    terminal->blankRows(1, 25);
    terminal->flush();
    output();

    terminal->writeCells(3, 5, "xy");
    terminal->flush();
    output();
    terminal->blankRows(1, 25);
    terminal->flush();
    // Erasing starts at the first cell that holds something, column 5, and not at the row's
    // beginning.
    EXPECT_EQ(visible(output()), visible(cup(3, 5) + std::string(eraseRow)));

    terminal->blankRows(1, 25);
    terminal->flush();
    EXPECT_EQ(output(), "");
}

TEST_F(UnixTerminalTest, BellIsByteSeven) {
    openQuietTerminal();
    terminal->bell();
    terminal->flush();
    EXPECT_EQ(output(), "\a");
}

// ---------------------------------------------------------------------------------------------
// Cursor shapes by terminal type.

TEST_F(UnixTerminalTest, CursorShapeSequencesFollowTerm) {
    const struct {
        std::string term;
        std::string underline, halfBlock, userShape;
    } cases[] = {
        {"xterm-256color", "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},
        {"tmux-256color", "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},
        {"linux", "\x1b[?2c", "\x1b[?4c", "\x1b[?0c"},
    };
    for (const auto& c : cases) {
        TearDown();
        openQuietTerminal(c.term);
        terminal->showCursor(1, 1, CursorShape::Underline);
        terminal->flush();
        // This flush also places and shows the cursor, hence a search. The next one changes the
        // shape alone and is compared exactly.
        EXPECT_NE(output().find(c.underline), std::string::npos) << c.term;
        terminal->showCursor(1, 1, CursorShape::HalfBlock);
        terminal->flush();
        EXPECT_EQ(visible(output()), visible(c.halfBlock)) << c.term;
        terminal->restore();
        EXPECT_EQ(output().find(c.userShape), 0u) << c.term;  // undone first: it was set last
    }
}

TEST_F(UnixTerminalTest, DumbTerminalGetsNoShapeAndNoQuery) {
    for (std::string term : {"dumb", ""}) {
        TearDown();
        openQuietTerminal(term);
        terminal->showCursor(1, 1, CursorShape::Underline);
        terminal->flush();
        terminal->showCursor(1, 1, CursorShape::HalfBlock);
        terminal->flush();
        terminal->restore();
        // The start's bytes are included, because a cursor query would have been sent there.
        const std::string bytes = startBytes + output();
        EXPECT_EQ(bytes.find(" q"), std::string::npos) << visible(bytes);
        EXPECT_EQ(bytes.find("\x1b[?2c"), std::string::npos) << visible(bytes);
        EXPECT_EQ(bytes.find("\x1b[?4c"), std::string::npos) << visible(bytes);
        EXPECT_EQ(bytes.find(query), std::string::npos) << visible(bytes);
        EXPECT_EQ(terminal->cursorAtStart(), (CellPosition{25, 1}));
    }
}

// ---------------------------------------------------------------------------------------------
// Restore.

TEST_F(UnixTerminalTest, RestorePutsTermiosBackExactly) {
    openPty();
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    openTerminal();

    termios during{};
    tcgetattr(slave, &during);
    // ISIG off makes Ctrl+C arrive as byte 3, ICRNL off keeps Enter as 13, and IXON off lets
    // Ctrl+S and Ctrl+Q through.
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);

    terminal->restore();
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(sameTermios(before, after));
}

TEST_F(UnixTerminalTest, RestoreUndoesInReverseOrderOnceOnly) {
    openQuietTerminal();
    terminal->writeCells(5, 1, "Done. Press <Enter>. ");
    terminal->flush();
    output();
    terminal->restore();
    // The shell goes on at the start of the next row; the region and the cursor come back.
    EXPECT_EQ(visible(output()), visible(cup(6, 1) + std::string(regionReset) + std::string(show)));
    terminal->restore();
    EXPECT_EQ(output(), "");
}

TEST_F(UnixTerminalTest, RestoreAfterOutputOnTheBottomRowScrolls) {
    openQuietTerminal();
    terminal->writeCells(25, 1, "bottom");
    terminal->flush();
    output();
    terminal->restore();
    // There is no row below 25 to go to, so the screen must scroll. The index comes after the
    // region reset, because below a region that ends at row 24 it would scroll nothing.
    EXPECT_EQ(visible(output()), visible("\r" + std::string(regionReset) + std::string(show) +
                                         std::string(indexDown)));
}

TEST_F(UnixTerminalTest, DestroyingTheTerminalRestoresIt) {
    openPty();
    termios before{};
    tcgetattr(slave, &before);
    openTerminal();
    terminal.reset();
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(sameTermios(before, after));
    // The fixture's own slave descriptor is still open, so the bytes sent by the destructor wait
    // on the master to be read.
    EXPECT_NE(output().find(regionReset), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Keys.

TEST_F(UnixTerminalTest, KeysAreDecodedFromTheKeyboard) {
    openQuietTerminal();
    type("\x1b[D\x03\x7f\x1b[1;5C\r");
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Left}));
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 3}));  // Ctrl+C is a key, no signal
    // The Backspace key's byte 0x7f is delivered as code 8.
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 8}));
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::CtrlRight}));
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 13}));
}

// An ESC byte may begin a longer sequence, so it counts as a key of its own once nothing has
// followed it for a while.
TEST_F(UnixTerminalTest, LoneEscArrivesAfterTheTimeOut) {
    openQuietTerminal();
    type("\x1b");
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 27}));
}

TEST_F(UnixTerminalTest, Utf8KeyboardInputBecomesThePcCode) {
    openQuietTerminal("xterm", true);
    type("\xc3\xa9");
    // The two bytes c3 a9 become the single code 0x82, the same code that is drawn as é on output.
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 0x82}));
}

TEST_F(UnixTerminalTest, KeyWaitingSeesTypedAheadKeys) {
    openQuietTerminal();
    EXPECT_FALSE(terminal->keyWaiting());
    type("ab");
    pollfd poller{slave, POLLIN, 0};
    // Waits until the typed bytes have reached the slave, as keyWaiting() might otherwise look too
    // early.
    ASSERT_EQ(poll(&poller, 1, 1000), 1);
    EXPECT_TRUE(terminal->keyWaiting());
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 'a'}));
    // Both letters may have been read at once, so a key already held by the decoder has to count
    // as waiting.
    EXPECT_TRUE(terminal->keyWaiting());
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 'b'}));
    EXPECT_FALSE(terminal->keyWaiting());
}

TEST_F(UnixTerminalTest, DiscardTypeAheadDropsReadAndUnreadKeys) {
    openQuietTerminal();
    type("abc");
    pollfd poller{slave, POLLIN, 0};
    ASSERT_EQ(poll(&poller, 1, 1000), 1);
    EXPECT_TRUE(terminal->keyWaiting());  // some of it is now in the decoder
    type("def");
    ASSERT_EQ(poll(&poller, 1, 1000), 1);
    terminal->discardTypeAhead();
    EXPECT_FALSE(terminal->keyWaiting());
    type("g");
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 'g'}));
}

TEST_F(UnixTerminalTest, EndOfTheKeyboardIsNoKey) {
    openQuietTerminal();
    type("q");
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 'q'}));
    closeMaster();
    EXPECT_EQ(terminal->readKey(), std::nullopt);
    // The end is lasting: a second call gives no key again instead of blocking.
    EXPECT_EQ(terminal->readKey(), std::nullopt);
}

TEST_F(UnixTerminalTest, ReadKeyFlushesWhatWasCollected) {
    openQuietTerminal();
    terminal->writeCells(1, 1, "prompt");
    // Typing ahead lets readKey() return at once. The test calls no flush(), so the prompt can
    // reach the screen through readKey() alone.
    type("k");
    EXPECT_EQ(terminal->readKey(), (Key{KeyName::Character, 'k'}));
    EXPECT_EQ(visible(output()), visible(cup(1, 1) + "prompt"));
}

// ---------------------------------------------------------------------------------------------
// Ends by signal and by crash, in a child process that owns the terminal.

class UnixTerminalEndingTest : public UnixTerminalTest {
protected:
    // Runs `body` in a child on the slave side, sends it `signalNumber` (0: none) once its
    // terminal has started; returns its wait status.
    template <typename Body>
    int runChild(Body body, int signalNumber) {
        // The child gets copies of the fixture and its descriptors, so it opens its terminal on
        // the same slave while the parent reads the master.
        const pid_t child = fork();
        if (child == 0) {
            // Installed after the fork, so the handlers do not touch the test runner's own
            // process.
            installSignalHandlers();
            auto childTerminal = openTerminalOn(setupFor("xterm"));
            body(*childTerminal);
            // Reached when the body returns; status 1 differs from the codes of 128 and above used
            // for signals. _exit keeps the child from running on into the test framework.
            _exit(1);
        }
        std::string seen;
        int status = 0;
        bool ended = false;
        // The scroll region is the last thing the start sends, so seeing it means the child is
        // ready for a signal. A child that dies earlier is noticed once output is quiet, which
        // keeps the loop from running forever.
        while (!ended && seen.find("\x1b[1;24r") == std::string::npos) {
            const std::string more = output();
            seen += more;
            ended = more.empty() && waitpid(child, &status, WNOHANG) == child;
        }
        // A child that has ended was already collected by waitpid, so its process number may
        // belong to another process and must be neither signalled nor waited for again.
        if (signalNumber != 0 && !ended) {
            kill(child, signalNumber);
        }
        if (!ended) {
            waitpid(child, &status, 0);
        }
        allBytes = seen + output();
        return status;
    }

    std::string allBytes;  // everything the child sent, from its start to its end
};

TEST_F(UnixTerminalEndingTest, TerminatingSignalWhileWaitingForAKeyEndsTheWaitAndRestores) {
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGRTMIN, SIGRTMAX}) {
        TearDown();
        openPty();
        termios before{};
        tcgetattr(slave, &before);
        const int status = runChild(
            [](Terminal& childTerminal) {
                try {
                    childTerminal.readKey();
                } catch (const RunSignal& signal) {
                    // _exit runs no destructors, so the body has to restore the terminal itself.
                    // The code carries the signal out: SIGTERM, 15, gives 143.
                    childTerminal.restore();
                    _exit(128 + signal.signalNumber);
                }
            },
            signalNumber);
        // The child must have exited by itself; a signal left at its default action would have
        // killed it before it could restore.
        ASSERT_TRUE(WIFEXITED(status)) << signalNumber;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
        termios after{};
        tcgetattr(slave, &after);
        EXPECT_TRUE(sameTermios(before, after)) << signalNumber;
        EXPECT_NE(allBytes.find(regionReset), std::string::npos) << visible(allBytes);
    }
}

// A signal that comes before the terminal has answered where its cursor is ends the opening;
// the half-opened terminal is put back on the way out.
TEST_F(UnixTerminalEndingTest, SignalWhileTheTerminalOpensEndsTheOpeningAndRestores) {
    openPty();
    termios before{};
    tcgetattr(slave, &before);
    const pid_t child = fork();
    if (child == 0) {
        installSignalHandlers();
        // The handlers must be in place first, as the default action of SIGUSR1 ends the process.
        // The signal is then already pending for the run when the opening starts to wait for the
        // cursor reply.
        raise(SIGUSR1);
        try {
            openTerminalOn(setupFor("xterm"));
        } catch (const RunSignal& signal) {
            _exit(128 + signal.signalNumber);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const std::string seen = output();  // the slave stays open here, so the bytes wait
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGUSR1);
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(sameTermios(before, after));
    // The opening got no further than the query, so neither the cursor nor the region was changed,
    // and the settings are all there is to undo.
    EXPECT_EQ(visible(seen), visible(query));
}

TEST_F(UnixTerminalEndingTest, CrashRestoresThroughTheEmergencyRestore) {
    openPty();
    termios before{};
    tcgetattr(slave, &before);
    const int status = runChild(
        [](Terminal& childTerminal) {
            childTerminal.showCursor(1, 1, CursorShape::HalfBlock);
            childTerminal.flush();
            // abort() runs no destructors, so restored settings prove that the emergency path did
            // the work.
            std::abort();
        },
        0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // After restoring, the process still dies of the original signal, so its parent sees a crash
    // and not a normal exit.
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(sameTermios(before, after));
    // The undo runs in reverse: the shape set last goes back first, then the region, then the
    // cursor is shown.
    EXPECT_NE(allBytes.find("\x1b[0 q" + std::string(regionReset) + std::string(show)), std::string::npos)
        << visible(allBytes);
}

}  // namespace
}  // namespace renumber
