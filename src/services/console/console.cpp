#include "services/console/console.h"

#include <algorithm>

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

// The one place that asks where output goes and answers come from.
std::unique_ptr<Console> makeConsole(const ConsoleParts& parts, bool inputFromConsole, bool outputToConsole) {
    auto console = std::make_unique<Console>(parts.display);
    ConsoleScreen& screen = console->screen;
    console->keyWaitAtEnd = inputFromConsole && outputToConsole;
    if (parts.lineMode) {
        // A file that takes the output still gets each answer; the terminal echoes its own.
        console->output = console->keyWaitAtEnd ? makeLineOutput(parts.streams) : makeStreamOutput(parts.streams);
        console->input = inputFromConsole ? makeLineInput(parts.streams, parts.finalKeyPause)
                                          : makeStreamInput(parts.streams);
        console->echo = console->keyWaitAtEnd ? makeLineEcho(*console->output) : makeNoEcho();
        return console;
    }
    console->output = outputToConsole ? makeScreenOutput(screen) : makeStreamOutput(parts.streams);
    console->input = inputFromConsole ? makeKeyboardInput(*parts.keyboard, parts.finalKeyPause, screen)
                                      : makeStreamInput(parts.streams);
    // Someone sees the screen when either side is the console.
    console->echo = inputFromConsole || outputToConsole ? makeScreenEcho(screen) : makeNoEcho();
    return console;
}

void writeText(Console& console, std::string_view text) {
    console.output->write(text);
}

void endLine(Console& console) {
    console.output->endLine();
}

void printLine(Console& console, const TextValue& text) {
    const int column = console.output->column();
    // A text that fits on one row is never split across two.
    if (!text.empty() && column != 1 &&
        text.size() > static_cast<std::size_t>(cellsLeftInRow(column, console.screen.width))) {
        endLine(console);
    }
    writeText(console, text.view());
    endLine(console);
}

void clearScreen(Console& console) {
    ConsoleScreen& screen = console.screen;
    screen.scrollAtFirstOutput = false;  // nothing is left to make room for
    blankScreenRows(screen, 1, lastTextRow(screen));
    drawBottomRow(screen);
    screen.row = 1;
    screen.column = 1;
    flushScreen(screen);
}

void placeCursor(Console& console, int row, int column, std::source_location where) {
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
    console.output->bell();
}

void writeStandardOutput(Console& console, std::string_view bytes) {
    console.output->writeStandardOutput(bytes);
}

void writeScreenDevice(Console& console, std::string_view bytes) {
    console.output->writeScreenDevice(bytes);
}

bool keyWaitAtEnd(const Console& console) {
    return console.keyWaitAtEnd;
}

void discardTypeAhead(Console& console) {
    console.input->discardTypeAhead();
}

void breakIfTyped(Console& console) {
    if (!console.input->breakTyped()) {
        return;
    }
    console.input->discardTypeAhead();
    writeText(console, "*Break*");
    breakRun();
}

void flushOutput(Console& console) {
    console.output->flush();
    flushScreen(console.screen);
}

void waitForAnyKey(Console& console) {
    console.output->flush();
    flushScreen(console.screen);
    console.input->waitForAnyKey();
}

void restoreConsole(Console& console) {
    if (console.restored) {
        return;
    }
    console.restored = true;
    console.output->flush();
    // The key labels are the run's own and go with it; the rows it wrote stay.
    if (console.screen.keyLabelsShown) {
        console.screen.keyLabelsShown = false;
        drawBottomRow(console.screen);
    }
    // The shell goes on where the run's own output ended.
    showScreenCursor(console.screen, CursorShape::Hidden);
    flushScreen(console.screen);
    console.screen.display.restore();
}

}  // namespace renumber
