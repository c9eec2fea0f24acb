#pragma once
// The part of a terminal session that signal handlers run: the restore a crash makes, and the
// terminal given back for a stop and taken again on a continue. Everything it needs is
// prepared before each change of the terminal's state, so the handlers only call write,
// tcsetattr and tcgetpgrp.

#include <termios.h>

#include <string_view>

namespace renumber {

/// What the handlers work with; `bytes` (the undo steps) is cut to the room there is.
struct EmergencyTerminal {
    int screenFd = -1;
    int keyboardFd = -1;
    std::string_view bytes;
    const termios* saved = nullptr;  // the settings found at start; nullptr when never changed
    const termios* raw = nullptr;    // the settings the run works with
};

/// Copies `terminal` for the handlers and registers them (crash restore and job control).
void prepareEmergencyRestore(const EmergencyTerminal& terminal) noexcept;
/// Unregisters the handlers and forgets the terminal.
void clearEmergencyRestore() noexcept;

/// The terminal was given back for a stop, or is left alone in the background.
bool terminalGivenBack() noexcept;
/// True once after the terminal was taken again: the shell has written over the screen.
bool takeRedrawWanted() noexcept;
bool redrawWanted() noexcept;
/// This process's group is the terminal's foreground group.
bool terminalInForeground() noexcept;

}  // namespace renumber
