#include "renumber/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "services/console/console.h"
#include "services/console/standard_streams.h"
#include "services/errors/signals.h"
#include "services/terminal/terminal_display.h"
#include "services/terminal/terminal_kind.h"
#include "services/terminal/terminal_session.h"
#include "services/terminal/unseen_display.h"

namespace renumber {

namespace {

bool inputClosedAtStart = false;

}  // namespace
std::span<const char* const> programArguments(int argc, char** argv) {
    return {argv + 1, argc > 1 ? static_cast<std::size_t>(argc - 1) : 0};
}

void prepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            if (fd == STDIN_FILENO) inputClosedAtStart = true;
            // open gives the lowest free descriptor, which is this one. A standard output
            // that was closed is opened for reading only: every write to it fails as on a
            // closed descriptor, and the run says so at its end.
            open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        }
    }
    installSignalHandlers();
}

bool standardInputWasClosed() {
    return inputClosedAtStart;
}

PlatformConsole openPlatformConsole() {
    const bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    const bool outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    const char* term = std::getenv("TERM");
    // A terminal that cannot place its cursor is left exactly as it is, in its own line mode.
    const bool lineMode = (inputIsTerminal || outputIsTerminal) && !terminalAddressesCursor(term ? term : "");
    PlatformConsole platform;
    std::unique_ptr<TerminalSession> session;
    if ((inputIsTerminal || outputIsTerminal) && !lineMode) {
        session = openTerminalSession(inputIsTerminal, outputIsTerminal);
    }
    // A terminal that cannot be used counts as none: both sides then go through the streams.
    const bool real = session != nullptr || lineMode;
    if (session) {
        platform.display = std::make_unique<TerminalDisplay>(*session);
    } else {
        platform.display = std::make_unique<UnseenDisplay>();
    }
    platform.keyboard = std::move(session);
    platform.streams = openStandardStreams();
    ConsoleParts parts{*platform.display, platform.keyboard.get(), *platform.streams};
    parts.lineMode = lineMode;
    platform.console = makeConsole(parts, real && inputIsTerminal, real && outputIsTerminal);
    return platform;
}

}  // namespace renumber
