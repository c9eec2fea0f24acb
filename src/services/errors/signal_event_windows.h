#pragma once
// For the Windows code that waits: the event the console control handler sets when a break, a
// closed console, a log-off or a shutdown arrives, so a wait for a key or a byte ends for it.

#include <windows.h>

namespace renumber {

/// Set (manual reset) once a control event has been recorded; never reset while it is pending.
HANDLE signalArrivedEvent() noexcept;

/// Takes a pending Ctrl+C or Ctrl+Break (recorded as SIGINT), which the entry line editor reads
/// as the character 3 while an answer is typed. False when none is pending.
bool takeBreakSignal() noexcept;

/// While set, a Ctrl+C or Ctrl+Break that comes to the control handler is a key the console's
/// keyboard takes at its next wait (as the byte 3 of a terminal in raw mode is), not a signal:
/// pendingSignal and checkForSignal leave it alone. Set while the keys come from the console.
void setBreakIsKey(bool isKey) noexcept;

}  // namespace renumber
