#pragma once
// The start of a run: the process made safe, and its console opened on whatever standard
// input and standard output turn out to be.

#include <memory>
#include <span>

namespace renumber {

struct Console;
class Display;
class Keyboard;
class StandardStreams;

/// The arguments after the program's name, as the bytes the program reads them as: `argv` as it
/// is on POSIX; on Windows the UTF-16 command line in WTF-8, so every name the shell passed
/// comes through unchanged, whatever the code page. Valid while the program runs.
std::span<const char* const> programArguments(int argc, char** argv);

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

    std::unique_ptr<Keyboard> keyboard;        // the terminal session or the console window, when
                                               // standard input or output is one
    std::unique_ptr<Display> display;          // its screen, or one nobody sees
    std::unique_ptr<StandardStreams> streams;
    std::unique_ptr<Console> console;          // last: it goes first, putting the terminal back
};

/// The console: the real terminal when standard input or standard output is one, otherwise
/// a screen that nobody sees while both streams are redirected. The terminal is put into the
/// state the run needs; restoreConsole, or the console going, undoes it.
PlatformConsole openPlatformConsole();

}  // namespace renumber
