#pragma once
// The real terminal of this process.

#include <memory>
#include <string>

#include "services/terminal/terminal.h"

namespace renumber {

/// Opens the Unix terminal. `keyboard`: standard input is a terminal and keys are read from
/// it (raw mode). `screenOnStandardOutput`: standard output is a terminal and shows the
/// screen; when false but `keyboard` is true, the screen goes to the terminal of standard
/// input. Returns nullptr when neither applies or the terminal cannot be used.
std::unique_ptr<Terminal> openUnixTerminal(bool keyboard, bool screenOnStandardOutput);

/// Where and how openTerminalOn drives a terminal; openUnixTerminal fills it from the process.
struct UnixTerminalSetup {
    int keyboardFd = -1;            // keys are read here (raw mode); -1 for none
    int screenFd = -1;              // the screen is drawn here; -1 for none
    bool ownsScreenFd = false;      // close screenFd when the terminal is destroyed
    std::string term;               // the value of TERM, empty when unset
    bool utf8 = false;              // glyphs go out, and characters come in, as UTF-8
    int cursorQueryTimeoutMs = 200; // how long to wait for the answer to the cursor query
    int escapeTimeoutMs = 40;       // silence that makes a lone ESC the Esc key
};

/// Opens the terminal described by `setup`; nullptr when the keyboard is not a terminal or
/// there is neither keyboard nor screen. The terminal is put back when restore() is called
/// or the object is destroyed; a crash puts it back through the emergency restore.
/// restore() leaves the cursor at the start of the row after the last output (or at the
/// last position given to showCursor when that is in column 1).
std::unique_ptr<Terminal> openTerminalOn(const UnixTerminalSetup& setup);

}  // namespace renumber
