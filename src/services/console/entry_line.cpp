#include "services/console/entry_line.h"

#include "services/console/entry_editing.h"
#include "services/errors/run_error.h"
#include "services/errors/signals.h"

namespace renumber {

namespace {

constexpr std::string_view breakText = "*Break*";

// The next key, or nullopt when the input has ended. Everything written so far is sent
// first: the prompt must be seen by whoever is to answer it.
std::optional<EntryKey> awaitKey(Console& console, const EntryLine& line) {
    checkForSignal();
    console.output->flush();
    console.echo->showCursor(line.insertMode ? CursorShape::HalfBlock : CursorShape::Underline);
    return console.input->readKey();
}

void putGroupIn(Console& console, EntryLine& line) {
    if (line.typedGroup.empty()) {
        return;
    }
    const GroupResult result = putTypedGroup(line);
    if (result.refused) {
        soundBell(console);
    } else if (result.change) {
        console.echo->redraw(line.text, *result.change);
    }
    console.echo->placeCursor(line.cursor);
}

void switchKeyLabels(Console& console) {
    console.screen.keyLabelsShown = !console.screen.keyLabelsShown;
    drawBottomRow(console.screen);
}

[[noreturn]] void breakEntry(Console& console, EntryLine& line) {
    line.cursor = line.text.size();
    console.echo->placeCursor(line.cursor);
    console.input->discardTypeAhead();
    console.echo->writeAfter(breakText);
    // A redirected standard output receives an answer only when Enter ends it, so after a
    // break it holds the prompt and "*Break*".
    console.output->transcribe(breakText);
    console.echo->showCursor(CursorShape::Hidden);
    breakRun();
}

[[noreturn]] void endOfInput(Console& console, EntryLine& line) {
    line.cursor = line.text.size();
    console.echo->placeCursor(line.cursor);
    console.echo->showCursor(CursorShape::Hidden);
    raiseRunError(ErrorCode::InputPastEndOfFile);
}

void handleKey(Console& console, EntryLine& line, EntryKey key) {
    if (key.action == EntryAction::Ignore) {
        return;
    }
    if (key.action == EntryAction::Type) {
        if (line.typedGroup.size() >= typedGroupCapacity) {
            putGroupIn(console, line);
        }
        addToTypedGroup(line, static_cast<char>(key.code));
        return;
    }
    putGroupIn(console, line);
    if (endsInsertMode(key.action)) {
        line.insertMode = false;
    }
    switch (key.action) {
        case EntryAction::Finish: line.finished = true; return;
        case EntryAction::Break: breakEntry(console, line);
        case EntryAction::Bell: soundBell(console); return;
        case EntryAction::SwitchKeyLabels: switchKeyLabels(console); return;
        case EntryAction::FunctionKey: return;
        case EntryAction::FitToWindow: console.echo->refit(line.text, line.cursor); return;
        default: break;
    }
    if (const EntryChange change = editEntry(line, key.action)) {
        console.echo->redraw(line.text, *change);
    }
    console.echo->placeCursor(line.cursor);
}

}  // namespace

TextValue readEntry(Console& console, InputEnd atEnd) {
    EntryLine line;
    bool begun = false;  // a key of this answer has been read
    console.echo->begin();
    while (!line.finished) {
        if (!line.typedGroup.empty() && !console.input->keyWaiting()) {
            putGroupIn(console, line);
        }
        const std::optional<EntryKey> key = awaitKey(console, line);
        if (!key) {
            putGroupIn(console, line);
            // A script's last line may lack its line end, and its final Enter may be missing.
            if (!console.input->fromScript() || (!begun && atEnd == InputEnd::Raises)) {
                endOfInput(console, line);
            }
            break;
        }
        begun = true;
        handleKey(console, line, *key);
    }
    console.echo->showCursor(CursorShape::Hidden);
    console.output->transcribe(line.text);
    return TextValue(line.text);
}

}  // namespace renumber
