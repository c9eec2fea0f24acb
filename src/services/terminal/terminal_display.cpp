/*
 * Collects screen changes in a renderer and passes the resulting bytes to the session. The drawing
 * calls send nothing themselves; flush() does, and the session can also trigger it as its redraw
 * action. Once the session is restored, flush() sends nothing more.
 */
#include "services/terminal/terminal_display.h"

#include <string>

namespace renumber {

namespace {

RendererSetup rendererSetupFor(const TerminalSession& session) {
    return RendererSetup{session.width(), session.height(), session.cursorAtStart(), session.shapeForm(),
                         session.utf8()};
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalSession& session)
    : session_(session), renderer_(rendererSetupFor(session)) {
    renderer_.start();
    session_.setRedrawAction([this] { flush(); });
    try {
        flush();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws.
        restore();  // a signal during the start: what was changed goes back at once
        throw;
    }
}

TerminalDisplay::~TerminalDisplay() {
    restore();
    session_.setRedrawAction(nullptr);
}

void TerminalDisplay::writeCells(int row, int column, std::string_view codes) {
    renderer_.writeCells(row, column, codes);
}

void TerminalDisplay::scrollUp(int top, int bottom) {
    renderer_.scrollUp(top, bottom);
}

void TerminalDisplay::blankRows(int first, int last) {
    renderer_.blankRows(first, last);
}

void TerminalDisplay::showCursor(int row, int column, CursorShape shape) {
    renderer_.showCursor(row, column, shape);
}

void TerminalDisplay::bell() {
    renderer_.bell();
}

// The undo of each change is in the session before the change is sent.
void TerminalDisplay::flush() {
    // A pending redraw must be taken before render(), so that this same flush sends the whole
    // screen.
    if (session_.takeRedrawRequest()) {
        renderer_.redrawWhole();
    }
    const std::string bytes = renderer_.render();
    if (session_.restored()) {
        return;
    }
    for (const std::string& undo : renderer_.takeUndoSteps()) {
        session_.registerUndo(undo);
    }
    session_.send(bytes);
}

void TerminalDisplay::restore() {
    // The check lets an explicit restore() be followed by the destructor's without closing twice.
    if (!session_.restored()) {
        session_.restore(renderer_.closingBytes(session_.undoSequence()));
    }
}

}  // namespace renumber
