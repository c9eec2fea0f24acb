#pragma once
// The one console of a run: the screen state kept on this side of the display, and what the
// console is built on: the display, the keyboard and the standard streams.

#include <chrono>
#include <memory>
#include <string_view>

#include "services/console/console.h"
#include "services/console/standard_streams.h"
#include "services/terminal/display.h"
#include "services/terminal/keyboard.h"

namespace renumber {

/// Everything the screen shows is known from here; the display is never read back.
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
};

/// What a console is built on; each part must outlive the console.
struct ConsoleParts {
    Display& display;          // the screen; one that shows nothing when nobody sees it
    Keyboard* keyboard;        // the keys; null when there is no keyboard to read them from
    StandardStreams& streams;  // standard input and standard output
};

struct Console {
    explicit Console(const ConsoleParts& parts)
        : display(parts.display), keyboard(parts.keyboard), streams(parts.streams) {}
    /// Restores the console.
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    ConsoleScreen screen;
    Display& display;
    Keyboard* keyboard;
    StandardStreams& streams;
    // The short pause before the final key wait discards the keys typed ahead; tests that
    // wait for a key make it 0.
    std::chrono::milliseconds finalKeyPause{100};
    bool restored = false;
};

/// A console over `parts`. `inputFromConsole`: keys come from the keyboard, else bytes from
/// standard input; `outputToConsole`: output is shown on the display, else written to
/// standard output.
std::unique_ptr<Console> makeConsole(const ConsoleParts& parts, bool inputFromConsole, bool outputToConsole);

}  // namespace renumber
