#include "services/console/console.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "services/console/console_state.h"
#include "services/console/screen_output.h"
#include "services/errors/run_error.h"

namespace renumber {

namespace {

int cellsLeftInRow(int column, int width) {
    return std::max(0, width - column + 1);
}

}  // namespace

Console::~Console() {
    restoreConsole(*this);
}

std::unique_ptr<Console> makeConsole(const ConsoleParts& parts, bool inputFromConsole, bool outputToConsole) {
    auto console = std::make_unique<Console>(parts);
    ConsoleScreen& screen = console->screen;
    screen.width = std::clamp(parts.display.width(), 1, 255);
    screen.height = std::clamp(parts.display.height(), 1, 255);
    const CellPosition start = parts.display.cursorAtStart();
    screen.row = std::clamp(start.row, 1, screen.height);
    screen.column = std::clamp(start.column, 1, screen.width);
    if (screen.height > 1 && screen.row == screen.height) {
        // Output never starts on the bottom row: the text area makes room above it.
        screen.row = lastTextRow(screen);
        screen.scrollAtFirstOutput = true;
    }
    screen.inputFromConsole = inputFromConsole;
    screen.outputToConsole = outputToConsole;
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
        console.display.bell();
        flushTerminal(console);
    } else {
        console.streams.write("\a");
    }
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
    if (console.screen.inputFromConsole) {
        console.keyboard->discardTypeAhead();
    } else {
        console.streams.discardBuffered();
    }
}

void waitForAnyKey(Console& console) {
    console.streams.flush();
    flushTerminal(console);
    if (!console.screen.inputFromConsole) {
        return;  // bytes of a file or pipe are no answer to a key wait
    }
    std::this_thread::sleep_for(console.finalKeyPause);
    console.keyboard->discardTypeAhead();
    (void)console.keyboard->readKey();
}

void restoreConsole(Console& console) {
    if (console.restored) {
        return;
    }
    console.restored = true;
    console.streams.flush();
    // The shell goes on where the run's own output ended.
    const ConsoleScreen& screen = console.screen;
    console.display.showCursor(std::clamp(screen.row, 1, screen.height),
                                 std::clamp(screen.column, 1, screen.width), CursorShape::Hidden);
    flushTerminal(console);
    console.display.restore();
}

void writeScreenDevice(Console& console, std::string_view bytes) {
    if (console.screen.outputToConsole) {
        showDeviceBytes(console, bytes, false);
        flushTerminal(console);
    } else {
        streamWrite(console, bytes);
    }
}

}  // namespace renumber
