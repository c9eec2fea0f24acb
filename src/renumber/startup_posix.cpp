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

namespace renumber {

namespace {

// The screen of a run whose standard input and output are both redirected. The console keeps
// the screen state itself, so a screen that shows nothing is all it needs.
class UnseenDisplay final : public Display {
public:
    int width() const override { return 80; }
    int height() const override { return 25; }
    CellPosition cursorAtStart() const override { return {}; }
    void writeCells(int, int, std::string_view) override {}
    void scrollUp(int, int) override {}
    void blankRows(int, int) override {}
    void showCursor(int, int, CursorShape) override {}
    void bell() override {}
    void flush() override {}
    void restore() override {}
};

bool inputClosedAtStart = false;

}  // namespace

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

PlatformConsole::PlatformConsole() = default;
PlatformConsole::PlatformConsole(PlatformConsole&&) noexcept = default;
PlatformConsole& PlatformConsole::operator=(PlatformConsole&&) noexcept = default;
PlatformConsole::~PlatformConsole() = default;

PlatformConsole openPlatformConsole() {
    const bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    const bool outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    const char* term = std::getenv("TERM");
    // A terminal that cannot place its cursor is left exactly as it is, in its own line mode.
    const bool lineMode = (inputIsTerminal || outputIsTerminal) && !terminalAddressesCursor(term ? term : "");
    PlatformConsole platform;
    if ((inputIsTerminal || outputIsTerminal) && !lineMode) {
        platform.session = openTerminalSession(inputIsTerminal, outputIsTerminal);
    }
    // A terminal that cannot be used counts as none: both sides then go through the streams.
    const bool real = platform.session != nullptr || lineMode;
    if (platform.session) {
        platform.display = std::make_unique<TerminalDisplay>(*platform.session);
    } else {
        platform.display = std::make_unique<UnseenDisplay>();
    }
    platform.streams = openStandardStreams();
    ConsoleParts parts{*platform.display, platform.session.get(), *platform.streams};
    parts.lineMode = lineMode;
    platform.console = makeConsole(parts, real && inputIsTerminal, real && outputIsTerminal);
    return platform;
}

}  // namespace renumber
