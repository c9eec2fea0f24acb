#pragma once
// The start of a run: the process made safe, and its console opened on whatever standard
// input and standard output turn out to be.

#include <memory>

namespace renumber {

struct Console;
class Display;
class StandardStreams;
class TerminalSession;

/// Makes the process safe to run: standard input, output and error that were closed are
/// opened on /dev/null (so no model file can take their place; standard output for reading
/// only, so that what the run writes there fails as on the closed descriptor), and the
/// signal handlers are installed. Call first in main.
void prepareProcess();

/// Whether standard input was closed when the process started (prepareProcess has since put
/// /dev/null in its place).
bool standardInputWasClosed();

/// The console of this process and what it is built on.
struct PlatformConsole {
    PlatformConsole();
    PlatformConsole(PlatformConsole&&) noexcept;
    PlatformConsole& operator=(PlatformConsole&&) noexcept;
    ~PlatformConsole();

    std::unique_ptr<TerminalSession> session;  // when standard input or output is a terminal
    std::unique_ptr<Display> display;          // the terminal's screen, or one nobody sees
    std::unique_ptr<StandardStreams> streams;
    std::unique_ptr<Console> console;          // last: it goes first, putting the terminal back
};

/// The console: the real terminal when standard input or standard output is one, otherwise
/// a screen that nobody sees while both streams are redirected. The terminal is put into the
/// state the run needs; restoreConsole, or the console going, undoes it.
PlatformConsole openPlatformConsole();

}  // namespace renumber
