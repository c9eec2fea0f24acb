#pragma once
// The console of a run: lines printed on an 80 x 25 PC text screen or on the redirected
// standard output, the screen cleared and the cursor placed, and what the ending needs. Where
// output goes and answers come from is chosen once, when the console is made.

#include <chrono>
#include <memory>
#include <source_location>
#include <string_view>

#include "services/console/answer_echo.h"
#include "services/console/console_input.h"
#include "services/console/console_output.h"
#include "services/console/console_screen.h"
#include "services/console/standard_streams.h"
#include "services/terminal/display.h"
#include "services/terminal/keyboard.h"
#include "services/text/text_value.h"

namespace renumber {

/// What a console is built on; each part must outlive the console.
struct ConsoleParts {
    Display& display;          // the screen; one that shows nothing when nobody sees it
    Keyboard* keyboard;        // the keys; null when there is no keyboard to read them from
    StandardStreams& streams;  // standard input and standard output
    std::chrono::milliseconds finalKeyPause{100};  // before the final key wait
    // The terminal cannot place its cursor: it is written as a stream of lines, and answers
    // are the lines it edits and echoes itself. The display then shows nothing.
    bool lineMode = false;
};

struct Console {
    explicit Console(Display& display) : screen(display) {}
    /// Restores the console.
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    ConsoleScreen screen;
    std::unique_ptr<ConsoleOutput> output;
    std::unique_ptr<ConsoleInput> input;
    std::unique_ptr<AnswerEcho> echo;
    bool keyWaitAtEnd = false;  // the user sits at the screen and the keyboard
    bool restored = false;
};

/// The console over `parts`, with its output and its input chosen once and for all:
/// `outputToConsole`, output is shown on the display, else written to standard output;
/// `inputFromConsole`, answers are typed at the keyboard (which must then be given), else
/// read from standard input. An answer is shown on the display as it is typed unless both
/// are redirected. In line mode the console's side of each goes through the streams too.
std::unique_ptr<Console> makeConsole(const ConsoleParts& parts, bool inputFromConsole, bool outputToConsole);

/// Prints `text` at the cursor and ends the line; a text that would fit on one row but not
/// in the rest of this one starts on the next.
void printLine(Console& console, const TextValue& text);
/// Blanks the screen (the key-label row is drawn again when shown); cursor to row 1, column 1.
void clearScreen(Console& console);
/// Moves the cursor; a cell off the screen, or the bottom row while it shows the key labels,
/// stops the run with "Illegal function call".
void placeCursor(Console& console, int row, int column,
                 std::source_location where = std::source_location::current());

void writeText(Console& console, std::string_view text);
void endLine(Console& console);
void soundBell(Console& console);

// What the ending of a run and the devices SCRN: and CONS: need.

/// Bytes to the standard output as they are; on the screen 13 returns to column 1 and
/// 10 moves a row down (scrolling the text area).
void writeStandardOutput(Console& console, std::string_view bytes);
/// Bytes as the device SCRN: shows them: on the screen 13 returns to column 1, 10 moves a
/// row down, every other byte is a glyph.
void writeScreenDevice(Console& console, std::string_view bytes);
/// Both standard input and standard output are the console, so the run ends with a key wait.
bool keyWaitAtEnd(const Console& console);
/// Discards keys typed ahead at the keyboard; a redirected standard input is left as it is.
void discardTypeAhead(Console& console);
/// Between the answers: when a break has been typed at the keyboard meanwhile, the keys typed
/// ahead are discarded, "*Break*" is written at the cursor and the run ends as a break. Other
/// keys stay typed ahead for the next answer. Does not wait.
void breakIfTyped(Console& console);
/// Sends what has been written so far, so that what a model file on the same standard output
/// gets next follows it there.
void flushOutput(Console& console);
/// The short pause, typed-ahead keys discarded, then one key awaited (not echoed).
void waitForAnyKey(Console& console);
/// Puts the terminal back as it was found at start. Safe to call more than once.
void restoreConsole(Console& console);

}  // namespace renumber
