#pragma once
// The one console of a run: the screen state kept on this side of the terminal, the
// terminal itself and the standard streams.

#include <chrono>
#include <memory>
#include <string_view>

#include "services/console/console.h"
#include "services/console/standard_streams.h"
#include "services/terminal/terminal.h"

namespace renumber {

/// Everything the screen shows is known from here; the terminal is never read back.
struct ConsoleScreen {
    int width = 80;
    int height = 25;
    int row = 1;
    int column = 1;  // width + 1: the row is full and the next character wraps first
    bool keyLabelsShown = false;
    bool outputToConsole = true;
    bool inputFromConsole = true;
    int streamColumn = 1;  // column of the redirected standard output, for the fit rule
    bool scrollAtFirstOutput = false;  // the cursor was found on the bottom row

    // What the terminal was last told about its cursor, so an unchanged cursor costs nothing.
    CellPosition shownCursorCell;
    CursorShape shownCursorShape = CursorShape::Hidden;
    bool shownCursorStale = true;  // cells were written since, which moves a real cursor
};

struct Console {
    ConsoleScreen screen;
    std::unique_ptr<Terminal> terminal;
    std::unique_ptr<StandardStreams> streams;
    // The short pause before the final key wait discards the keys typed ahead; tests that
    // wait for a key make it 0.
    std::chrono::milliseconds finalKeyPause{100};
    bool restored = false;
};

using ConsoleHandle = std::unique_ptr<Console, void (*)(Console*)>;

/// A console over `terminal` and `streams`. `inputFromConsole`: keys come from the terminal,
/// else bytes from standard input; `outputToConsole`: output is shown on the terminal, else
/// written to standard output. The handle restores the console when it goes.
ConsoleHandle makeConsole(std::unique_ptr<Terminal> terminal, std::unique_ptr<StandardStreams> streams,
                          bool inputFromConsole, bool outputToConsole);

}  // namespace renumber
