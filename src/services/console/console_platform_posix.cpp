// The console of this process: the real terminal when standard input or standard output is
// one, otherwise a screen in memory that nobody sees while both streams are redirected.

#include <unistd.h>

#include "services/console/console_state.h"
#include "services/console/memory_terminal.h"
#include "services/console/terminal_posix.h"

namespace renumber {

namespace {

constexpr int unseenWidth = 80;
constexpr int unseenHeight = 25;

}  // namespace

std::unique_ptr<Console, void (*)(Console*)> openPlatformConsole() {
    const bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    const bool outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    std::unique_ptr<Terminal> terminal;
    if (inputIsTerminal || outputIsTerminal) {
        terminal = openUnixTerminal(inputIsTerminal, outputIsTerminal);
    }
    // A terminal that cannot be used counts as none: both sides then go through the streams.
    const bool real = terminal != nullptr;
    if (!real) {
        terminal = std::make_unique<MemoryTerminal>(unseenWidth, unseenHeight);
    }
    return makeConsole(std::move(terminal), openStandardStreams(), real && inputIsTerminal,
                       real && outputIsTerminal);
}

}  // namespace renumber
