#pragma once
// The one console of a run: the screen state kept on this side of the terminal, the
// terminal itself, the standard streams, and the devices SCRN: and CONS: built on them.

#include <memory>
#include <string_view>

#include "services/console/console.h"
#include "services/console/standard_streams.h"
#include "services/console/terminal.h"
#include "services/files/console_devices.h"

namespace renumber {

/// Everything the screen shows is known from here; the terminal is never read back.
struct ConsoleScreen {
    int width = 80;
    int height = 25;
    int row = 1;
    int column = 1;  // width + 1: the row is full and the next character wraps first
    bool keyLabelsShown = false;
    bool cursorVisible = false;
    bool outputToConsole = true;
    bool inputFromConsole = true;
    int streamColumn = 1;  // column of the redirected standard output, for the fit rule
    bool scrollAtFirstOutput = false;  // the cursor was found on the bottom row

    // What the terminal was last told about its cursor, so an unchanged cursor costs nothing.
    CellPosition shownCursorCell;
    CursorShape shownCursorShape = CursorShape::Hidden;
    bool shownCursorStale = true;  // cells were written since, which moves a real cursor
};

class ConsoleDeviceWriter final : public ConsoleDevices {
public:
    explicit ConsoleDeviceWriter(Console& console) : console_(console) {}
    void writeToScreen(std::string_view bytes) override;
    void writeToStandardOutput(std::string_view bytes) override;

private:
    Console& console_;
};

struct Console {
    ConsoleScreen screen;
    std::unique_ptr<Terminal> terminal;
    std::unique_ptr<StandardStreams> streams;
    ConsoleDeviceWriter devices{*this};
    bool restored = false;
    bool lineFeedMayFollow = false;  // a redirected answer ended in a 13 whose 10 was not there yet
};

using ConsoleHandle = std::unique_ptr<Console, void (*)(Console*)>;

/// A console over `terminal` and `streams`. `inputFromConsole`: keys come from the terminal,
/// else bytes from standard input; `outputToConsole`: output is shown on the terminal, else
/// written to standard output. The handle restores the console when it goes.
ConsoleHandle makeConsole(std::unique_ptr<Terminal> terminal, std::unique_ptr<StandardStreams> streams,
                          bool inputFromConsole, bool outputToConsole);

}  // namespace renumber
