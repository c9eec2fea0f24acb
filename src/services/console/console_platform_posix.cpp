// The console of this process: the real terminal when standard input or standard output is
// one, otherwise a screen that nobody sees while both streams are redirected.

#include <unistd.h>

#include "services/console/console_state.h"
#include "services/terminal/terminal_posix.h"

namespace renumber {

namespace {

// The screen of a run whose standard input and output are both redirected. The console keeps
// the screen state itself, so a screen that shows nothing and has no keys is all it needs.
class UnseenTerminal final : public Terminal {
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
    std::optional<Key> readKey() override { return std::nullopt; }
    bool keyWaiting() override { return false; }
    void discardTypeAhead() override {}
    void restore() override {}
};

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
        terminal = std::make_unique<UnseenTerminal>();
    }
    return makeConsole(std::move(terminal), openStandardStreams(), real && inputIsTerminal,
                       real && outputIsTerminal);
}

}  // namespace renumber
