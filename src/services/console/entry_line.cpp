#include "services/console/entry_line.h"

#include <algorithm>
#include <string>
#include <vector>

#include "services/console/entry_editing.h"
#include "services/console/screen_output.h"
#include "services/errors/run_error.h"
#include "services/errors/signals.h"

namespace renumber {

namespace {

constexpr std::string_view breakText = "*Break*";
constexpr std::uint8_t carriageReturn = 13;
constexpr std::uint8_t lineFeed = 10;

// Where the answer stands on the screen. rows[k] is the screen row of the k-th row of the
// answer; scrolling moves them up, and a row scrolled off the top is no longer drawn.
struct EntryView {
    bool shown = false;  // nothing is shown when neither side is the console
    int firstColumn = 1;
    std::vector<int> rows;
    std::size_t coveredCells = 0;  // cells the answer covers on the screen now
};

struct AnswerCell {
    std::size_t rowIndex;
    int column;
};

AnswerCell cellOf(const Console& console, const EntryView& view, std::size_t index) {
    const std::size_t width = static_cast<std::size_t>(console.screen.width);
    const std::size_t offset = static_cast<std::size_t>(view.firstColumn - 1) + index;
    return {offset / width, static_cast<int>(offset % width) + 1};
}

// A further row for the answer comes as a line end would make it: below the last one, or
// with the text area scrolled up when that one is its last row (or the bottom row).
void addAnswerRow(Console& console, EntryView& view) {
    const int last = lastTextRow(console.screen);
    const int previous = view.rows.back();
    if (previous < last) {
        view.rows.push_back(previous + 1);
        return;
    }
    scrollTextArea(console);
    for (int& row : view.rows) {
        if (row <= last) {
            --row;
        }
    }
    view.rows.push_back(last);
}

void reachRow(Console& console, EntryView& view, std::size_t rowIndex) {
    while (view.rows.size() <= rowIndex) {
        addAnswerRow(console, view);
    }
}

EntryView startView(Console& console) {
    EntryView view;
    view.shown = console.screen.inputFromConsole || console.screen.outputToConsole;
    if (!view.shown) {
        return view;
    }
    prepareScreenOutput(console);
    if (console.screen.column > console.screen.width) {
        screenEndLine(console);  // a prompt that filled its row: the answer starts below
    }
    view.firstColumn = console.screen.column;
    view.rows.push_back(console.screen.row);
    return view;
}

// The screen cursor goes to the cell of the cursor index, never beyond the last column.
void placeAtCursorIndex(Console& console, EntryView& view, const EntryLine& line) {
    if (!view.shown) {
        return;
    }
    const AnswerCell cell = cellOf(console, view, line.cursor);
    reachRow(console, view, cell.rowIndex);
    console.screen.row = std::max(1, view.rows[cell.rowIndex]);
    console.screen.column = cell.column;
}

// Writes the cells from `first` to the end of the text, and blanks the ones it no longer covers.
void redraw(Console& console, EntryView& view, const EntryLine& line, std::size_t first) {
    if (!view.shown) {
        return;
    }
    const std::size_t end = std::max(line.text.size(), view.coveredCells);
    if (first < end) {
        reachRow(console, view, cellOf(console, view, end - 1).rowIndex);
    }
    std::size_t index = first;
    while (index < end) {
        const AnswerCell cell = cellOf(console, view, index);
        const std::size_t count =
            std::min(end - index, static_cast<std::size_t>(console.screen.width - cell.column + 1));
        std::string codes(count, ' ');
        if (index < line.text.size()) {
            const std::size_t typed = std::min(count, line.text.size() - index);
            codes.replace(0, typed, line.text, index, typed);
        }
        if (view.rows[cell.rowIndex] >= 1) {
            putCells(console, view.rows[cell.rowIndex], cell.column, codes);
        }
        index += count;
    }
    view.coveredCells = line.text.size();
}

bool keyIsWaiting(Console& console) {
    return console.screen.inputFromConsole ? console.terminal->keyWaiting()
                                           : console.streams->byteWaiting();
}

// The next byte of a redirected standard input. 13, 10 and 13 10 each end an answer: the 10
// of a 13 10 is taken with the 13 when it is already there, or skipped as the first byte of
// the next answer when it comes later. Nothing beyond the answer is taken or waited for.
std::optional<std::uint8_t> readAnswerByte(Console& console) {
    std::optional<std::uint8_t> byte = console.streams->readByte();
    if (console.lineFeedMayFollow) {
        console.lineFeedMayFollow = false;
        if (byte == lineFeed) {
            byte = console.streams->readByte();
        }
    }
    if (byte == carriageReturn) {
        console.lineFeedMayFollow = !console.streams->takeWaitingByte(lineFeed);
    }
    return byte;
}

// The next key, or nullopt when the input has ended. Everything written so far is sent
// first: the prompt must be seen by whoever is to answer it.
std::optional<EntryKey> awaitKey(Console& console, const EntryView& view, const EntryLine& line) {
    checkForSignal();
    console.streams->flush();
    if (view.shown) {
        showScreenCursor(console, line.insertMode ? CursorShape::HalfBlock : CursorShape::Underline);
    }
    flushTerminal(console);
    if (console.screen.inputFromConsole) {
        const std::optional<Key> key = console.terminal->readKey();
        return key ? std::optional(entryKeyFor(*key)) : std::nullopt;
    }
    const std::optional<std::uint8_t> byte = readAnswerByte(console);
    return byte ? std::optional(entryKeyForByte(*byte)) : std::nullopt;
}

void hideEntryCursor(Console& console, const EntryView& view) {
    if (view.shown) {
        showScreenCursor(console, CursorShape::Hidden);
    }
    flushTerminal(console);
}

void putGroupIn(Console& console, EntryView& view, EntryLine& line) {
    if (line.typedGroup.empty()) {
        return;
    }
    const GroupResult result = putTypedGroup(line);
    if (result.refused) {
        soundBell(console);
    } else if (result.change) {
        redraw(console, view, line, *result.change);
    }
    placeAtCursorIndex(console, view, line);
}

void switchKeyLabels(Console& console) {
    console.screen.keyLabelsShown = !console.screen.keyLabelsShown;
    drawBottomRow(console);
}

void finishEntry(Console& console, const EntryLine& line) {
    if (!console.screen.outputToConsole) {
        streamWrite(console, line.text);
    }
}

[[noreturn]] void breakEntry(Console& console, EntryView& view, EntryLine& line) {
    line.cursor = line.text.size();
    placeAtCursorIndex(console, view, line);
    discardTypeAhead(console);
    if (view.shown) {
        screenWrite(console, breakText);
    }
    // A redirected standard output receives an answer only when Enter ends it, so after a
    // break it holds the prompt and "*Break*".
    if (!console.screen.outputToConsole) {
        streamWrite(console, breakText);
    }
    hideEntryCursor(console, view);
    breakRun();
}

[[noreturn]] void endOfInput(Console& console, EntryView& view, EntryLine& line,
                             std::source_location where) {
    line.cursor = line.text.size();
    placeAtCursorIndex(console, view, line);
    hideEntryCursor(console, view);
    raiseRunError(ErrorCode::InputPastEndOfFile, where);
}

void handleKey(Console& console, EntryView& view, EntryLine& line, EntryKey key) {
    if (key.action == EntryAction::Ignore) {
        return;
    }
    if (key.action == EntryAction::Type) {
        if (line.typedGroup.size() >= typedGroupCapacity) {
            putGroupIn(console, view, line);
        }
        addToTypedGroup(line, static_cast<char>(key.code));
        return;
    }
    putGroupIn(console, view, line);
    if (endsInsertMode(key.action)) {
        line.insertMode = false;
    }
    switch (key.action) {
        case EntryAction::Finish: line.finished = true; return;
        case EntryAction::Break: breakEntry(console, view, line);
        case EntryAction::Bell: soundBell(console); return;
        case EntryAction::SwitchKeyLabels: switchKeyLabels(console); return;
        case EntryAction::FunctionKey: return;
        default: break;
    }
    if (const EntryChange change = editEntry(line, key.action)) {
        redraw(console, view, line, *change);
    }
    placeAtCursorIndex(console, view, line);
}

}  // namespace

TextValue readEntry(Console& console, std::source_location where) {
    EntryLine line;
    EntryView view = startView(console);
    while (!line.finished) {
        if (!line.typedGroup.empty() && !keyIsWaiting(console)) {
            putGroupIn(console, view, line);
        }
        const std::optional<EntryKey> key = awaitKey(console, view, line);
        if (!key) {
            putGroupIn(console, view, line);
            endOfInput(console, view, line, where);
        }
        handleKey(console, view, line, *key);
    }
    hideEntryCursor(console, view);
    finishEntry(console, line);
    return TextValue(line.text, where);
}

}  // namespace renumber
