#pragma once
// A session on a real terminal: raw mode, the size and the cursor found at start, the undo
// of every change of the terminal's state (with a restore a crash can run), the bytes sent to
// the screen, and the keys read from the keyboard. What the screen shows is worked out by the
// ScreenRenderer; TerminalDisplay joins the two.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/terminal/cell_position.h"
#include "services/terminal/keyboard.h"
#include "services/terminal/terminal_kind.h"

namespace renumber {

/// Where and how a session drives a terminal; openTerminalSession fills it from the process.
struct TerminalSetup {
    int keyboardFd = -1;            // keys are read here (raw mode); -1 for none
    int screenFd = -1;              // the screen is drawn here; -1 for none
    bool ownsScreenFd = false;      // close screenFd when the session ends
    std::string term;               // the value of TERM, empty when unset
    bool utf8 = false;              // glyphs go out, and characters come in, as UTF-8
    int cursorQueryTimeoutMs = 200; // how long to wait for the answer to the cursor query
    int escapeTimeoutMs = 40;       // silence that makes a lone ESC the Esc key
};

class TerminalSession : public Keyboard {
public:
    /// Columns and rows found at start (80 x 25 when unknown), each 1 to 255, and after a
    /// change of the window's size those read then.
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Where the terminal's cursor stood at start (the bottom row when it could not be asked).
    virtual CellPosition cursorAtStart() const = 0;
    /// How this terminal sets the cursor's shape, and whether it takes UTF-8.
    virtual CursorShapeForm shapeForm() const = 0;
    virtual bool utf8() const = 0;

    /// Keeps `undo` as the undo of a change about to be sent; the undo steps go out newest
    /// first at the end, and at once after a crash.
    virtual void registerUndo(std::string_view undo) = 0;
    /// Every undo step, newest first.
    virtual std::string undoSequence() const = 0;
    /// Sends `bytes` to the screen in one write. A terminating signal that interrupts it
    /// raises RunSignal; the bytes not yet sent go out with restore().
    virtual void send(std::string_view bytes) = 0;
    /// Puts the terminal back: what is still unsent and `closing` (which ends in the undo
    /// steps) go to the screen, then the terminal settings found at start return. Only the
    /// first call does anything; when the session goes unrestored, it sends the undo steps.
    virtual void restore(std::string_view closing) = 0;
    virtual bool restored() const = 0;

    /// True once after the terminal was taken again following a stop (or a continue): the
    /// shell has written over the screen, which must now be drawn whole.
    virtual bool takeRedrawRequest() = 0;
    /// What the key wait runs when the terminal has been taken again while it waits.
    virtual void setRedrawAction(std::function<void()> action) = 0;

    /// Once after each change of the window's size (SIGWINCH), the size read again; readKey
    /// ends with WindowResized for it. Nothing while the terminal is left to the shell.
    virtual std::optional<ScreenSize> takeWindowSize() = 0;
};

/// Starts a session as `setup` describes: nullptr when the keyboard is not a terminal or
/// there is neither keyboard nor screen.
std::unique_ptr<TerminalSession> openTerminalSessionOn(const TerminalSetup& setup);

/// The session on this process's terminal. `keyboard`: standard input is a terminal and keys
/// are read from it (raw mode). `screenOnStandardOutput`: standard output is a terminal and
/// shows the screen; when false but `keyboard` is true, the screen goes to the terminal of
/// standard input. nullptr when neither applies or the terminal cannot be used.
std::unique_ptr<TerminalSession> openTerminalSession(bool keyboard, bool screenOnStandardOutput);

}  // namespace renumber
