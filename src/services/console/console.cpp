#include "services/console/console.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "services/console/console_state.h"
#include "services/console/screen_output.h"
#include "services/errors/run_error.h"

namespace renumber {

namespace {

constexpr auto finalWaitPause = std::chrono::milliseconds(100);

int cellsLeftInRow(int column, int width) {
    return std::max(0, width - column + 1);
}

void destroyConsole(Console* console) {
    if (console != nullptr) {
        restoreConsole(*console);
    }
    delete console;
}

}  // namespace

ConsoleHandle makeConsole(std::unique_ptr<Terminal> terminal, std::unique_ptr<StandardStreams> streams,
                          bool inputFromConsole, bool outputToConsole) {
    ConsoleHandle console(new Console, destroyConsole);
    ConsoleScreen& screen = console->screen;
    screen.width = std::clamp(terminal->width(), 1, 255);
    screen.height = std::clamp(terminal->height(), 1, 255);
    const CellPosition start = terminal->cursorAtStart();
    screen.row = std::clamp(start.row, 1, screen.height);
    screen.column = std::clamp(start.column, 1, screen.width);
    if (screen.height > 1 && screen.row == screen.height) {
        // Output never starts on the bottom row: the text area makes room above it.
        screen.row = lastTextRow(screen);
        screen.scrollAtFirstOutput = true;
    }
    screen.inputFromConsole = inputFromConsole;
    screen.outputToConsole = outputToConsole;
    console->terminal = std::move(terminal);
    console->streams = std::move(streams);
    return console;
}

void writeText(Console& console, std::string_view text) {
    if (console.screen.outputToConsole) {
        screenWrite(console, text);
        flushTerminal(console);
    } else {
        streamWrite(console, text);
    }
}

void endLine(Console& console) {
    if (console.screen.outputToConsole) {
        screenEndLine(console);
        flushTerminal(console);
    } else {
        streamEndLine(console);
    }
}

void printLine(Console& console, const TextValue& text) {
    const ConsoleScreen& screen = console.screen;
    const int column = screen.outputToConsole ? screen.column : screen.streamColumn;
    // A text that fits on one row is never split across two.
    if (!text.empty() && column != 1 &&
        text.size() > static_cast<std::size_t>(cellsLeftInRow(column, screen.width))) {
        endLine(console);
    }
    writeText(console, text.view());
    endLine(console);
}

void clearScreen(Console& console) {
    ConsoleScreen& screen = console.screen;
    screen.scrollAtFirstOutput = false;  // nothing is left to make room for
    blankScreenRows(console, 1, lastTextRow(screen));
    drawBottomRow(console);
    screen.row = 1;
    screen.column = 1;
    flushTerminal(console);
}

void placeCursor(Console& console, Whole row, Whole column, std::source_location where) {
    ConsoleScreen& screen = console.screen;
    const bool rowInTextArea = row >= 1 && row <= lastTextRow(screen);
    const bool rowIsFreeBottom = row == screen.height && !screen.keyLabelsShown;
    if (!(rowInTextArea || rowIsFreeBottom) || column < 1 || column > screen.width) {
        raiseRunError(ErrorCode::IllegalFunctionCall, where);
    }
    screen.row = row;
    screen.column = column;
}

void soundBell(Console& console) {
    if (console.screen.outputToConsole) {
        console.terminal->bell();
        flushTerminal(console);
    } else {
        console.streams->write("\a");
    }
}

void stepBack(Console& console) {
    ConsoleScreen& screen = console.screen;
    if (screen.column > screen.width) {
        screen.column = screen.width;
    } else if (screen.column > 1) {
        --screen.column;
    } else if (screen.row > 1) {
        --screen.row;
        screen.column = screen.width;
    }
}

void showCursor(Console& console, CursorShape shape) {
    showScreenCursor(console, shape);
    flushTerminal(console);
}

void writeStandardOutput(Console& console, std::string_view bytes) {
    if (console.screen.outputToConsole) {
        showDeviceBytes(console, bytes, true);
        flushTerminal(console);
    } else {
        streamWrite(console, bytes);
    }
}

bool inputAndOutputAreConsole(const Console& console) {
    return console.screen.inputFromConsole && console.screen.outputToConsole;
}

void discardTypeAhead(Console& console) {
    // A redirected standard input is left as it is: its bytes belong to whoever reads next.
    if (console.screen.inputFromConsole) {
        console.terminal->discardTypeAhead();
    }
}

void waitForAnyKey(Console& console) {
    console.streams->flush();
    flushTerminal(console);
    if (!console.screen.inputFromConsole) {
        return;  // bytes of a file or pipe are no answer to a key wait
    }
    std::this_thread::sleep_for(finalWaitPause);
    console.terminal->discardTypeAhead();
    (void)console.terminal->readKey();
}

void restoreConsole(Console& console) {
    if (console.restored) {
        return;
    }
    console.restored = true;
    console.streams->flush();
    // The shell goes on where the run's own output ended.
    const ConsoleScreen& screen = console.screen;
    console.terminal->showCursor(std::clamp(screen.row, 1, screen.height),
                                 std::clamp(screen.column, 1, screen.width), CursorShape::Hidden);
    flushTerminal(console);
    console.terminal->restore();
}

ConsoleDevices& consoleDevices(Console& console) {
    return console.devices;
}

void ConsoleDeviceWriter::writeToScreen(std::string_view bytes) {
    if (console_.screen.outputToConsole) {
        showDeviceBytes(console_, bytes, false);
        flushTerminal(console_);
    } else {
        streamWrite(console_, bytes);
    }
}

void ConsoleDeviceWriter::writeToStandardOutput(std::string_view bytes) {
    writeStandardOutput(console_, bytes);
}

}  // namespace renumber
